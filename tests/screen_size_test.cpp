// The console's cell model at sizes other than 80 x 25: a whole terminal as the viewer has it,
// resized between two keys, on the memory backend.
#include <gtest/gtest.h>

#include <string>

#include "con/console.h"
#include "con/memory_console.h"

namespace {

using con::MemoryBackend;

TEST(ScreenSize, TheModelIs80By25UnlessABackendGivesItAnotherSize) {
  {
    MemoryBackend mem;
    EXPECT_EQ(con::screen_size().columns, 80);
    EXPECT_EQ(con::screen_size().rows, 25);
  }
  MemoryBackend big({100, 40});
  EXPECT_EQ(con::screen_size().columns, 100);
  EXPECT_EQ(con::screen_size().rows, 40);
  const con::Rect w = con::output_window();
  EXPECT_EQ(w.right, 100);
  EXPECT_EQ(w.bottom, 40);
  // The bottom right cell, and the text buffer's rows of 100 cells.
  con::text_buffer()[(39 * 100 + 99) * 2] = 'z';
  EXPECT_EQ(big.char_at(100, 40), 'z');
  con::gotoxy(99, 40);
  con::putch('y');
  EXPECT_EQ(con::text_buffer()[(39 * 100 + 98) * 2], 'y');
  con::gotoxy(1, 2);
  con::cputs("row two");
  EXPECT_EQ(con::text_buffer()[100 * 2], 'r');
  EXPECT_EQ(big.text_at(1, 2, 7), "row two");
  // A newline on the last row scrolls the whole 100 x 40 screen.
  con::gotoxy(1, 40);
  con::cputs("last\n");
  EXPECT_EQ(big.text_at(1, 39, 4), "last");
  EXPECT_EQ(big.text_at(99, 39, 2), "yz");
  EXPECT_EQ(big.char_at(1, 40), ' ');
}

TEST(ScreenSize, AResizeKeepsTheSharedCellsAndTheWholeWindowWhole) {
  struct Case {
    const char* name;
    con::Size to, expected;
    bool window_whole;  // a whole-screen output window, or (5, 5, 90, 30)
    con::Rect window;   // the output window afterwards
  };
  const Case cases[] = {
      {"larger", {120, 50}, {120, 50}, true, {1, 1, 120, 50}},
      {"smaller", {90, 30}, {90, 30}, true, {1, 1, 90, 30}},
      {"below the least size", {60, 20}, {80, 25}, true, {1, 1, 80, 25}},
      {"a part window cut to the screen", {85, 28}, {85, 28}, false, {5, 5, 85, 28}},
      {"a part window that fits stays", {120, 50}, {120, 50}, false, {5, 5, 90, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBackend mem({100, 40});
    con::gotoxy(3, 4);
    con::cputs("kept");
    con::gotoxy(95, 35);
    con::cputs("far");
    if (!c.window_whole) con::window(5, 5, 90, 30);
    con::gotoxy(c.window_whole ? 99 : 80, c.window_whole ? 39 : 25);  // the cursor near the end

    con::resize_screen(c.to);
    EXPECT_EQ(con::screen_size().columns, c.expected.columns);
    EXPECT_EQ(con::screen_size().rows, c.expected.rows);
    EXPECT_EQ(mem.text_at(3, 4, 4), "kept");
    if (c.expected.columns >= 97 && c.expected.rows >= 35) {
      EXPECT_EQ(mem.text_at(95, 35, 3), "far");
    }
    const con::Rect w = con::output_window();
    EXPECT_EQ(w.left, c.window.left);
    EXPECT_EQ(w.top, c.window.top);
    EXPECT_EQ(w.right, c.window.right);
    EXPECT_EQ(w.bottom, c.window.bottom);
    // The cursor inside the window, and new cells blank in light grey.
    EXPECT_LE(mem.cursor_x(), w.right);
    EXPECT_LE(mem.cursor_y(), w.bottom);
    EXPECT_EQ(mem.char_at(c.expected.columns, c.expected.rows), ' ');
    EXPECT_EQ(mem.attr_at(c.expected.columns, c.expected.rows), 0x07);
  }
}

TEST(ScreenSize, AScriptedResizeComesAsAKeyWithTheModelAlreadyResized) {
  MemoryBackend mem({100, 40});
  mem.keys({'a'});
  mem.resize({120, 50});
  mem.keys({con::kEsc});
  EXPECT_EQ(con::getch(), 'a');
  EXPECT_EQ(con::screen_size().columns, 100);
  EXPECT_EQ(con::getch(), 0);
  EXPECT_EQ(con::screen_size().columns, 120);  // laid out again for the size it now has
  EXPECT_EQ(con::screen_size().rows, 50);
  EXPECT_EQ(con::getch(), con::kResize);
  EXPECT_EQ(con::getch(), con::kEsc);
}

TEST(ScreenSize, ResettingReturnsTo80By25) {
  MemoryBackend mem({100, 40});
  con::reset();
  EXPECT_EQ(con::screen_size().columns, 80);
  EXPECT_EQ(con::screen_size().rows, 25);
  EXPECT_EQ(con::screen().cells.size(), static_cast<std::size_t>(con::kBufferSize));
}

}  // namespace
