// The terminal backend's parts that know no curses: the drawing comparison on a fake output (and
// on a fake terminal that shifts and erases as a real one does), the padding removal of terminfo
// strings, the undo list, and the signal set-up helper.
#include "con/terminal_drawing.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "con/console.h"
#include "con/terminal_signals.h"
#include "con/undo_list.h"

namespace {

// Records what the comparison sends.
struct FakeOutput : con::CellOutput {
  struct Put {
    int x, y;
    std::uint8_t ch, attr;
  };
  struct Frame {
    int x, y;
    bool whole;
    std::size_t puts_before;  // how many cells had been put when the frame ended
  };
  std::vector<Put> puts;
  std::vector<Frame> frames;
  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) override {
    puts.push_back({x, y, ch, attr});
  }
  void end_frame(int x, int y, bool whole) override {
    frames.push_back({x, y, whole, puts.size()});
  }
  void clear() {
    puts.clear();
    frames.clear();
  }
};

con::Screen blank_screen() {
  con::Screen s;
  for (int i = 0; i < con::kBufferSize; i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 0x07;
  }
  return s;
}

std::uint8_t* cell(con::Screen& s, int x, int y) { return &s.cells[(y * con::kColumns + x) * 2]; }

class Drawing : public ::testing::Test {
 protected:
  con::Screen screen = blank_screen();
  con::ShownScreen shown;
  FakeOutput out;
};

TEST_F(Drawing, TheFirstFrameSendsEveryCellInOrderAndReplacesTheWholeScreen) {
  cell(screen, 79, 24)[0] = 'z';
  screen.cursor_x = 5;
  screen.cursor_y = 3;
  EXPECT_TRUE(shown.draw(screen, out));
  ASSERT_EQ(out.puts.size(), static_cast<std::size_t>(con::kColumns * con::kRows));
  EXPECT_EQ(out.puts[1].x, 1);
  EXPECT_EQ(out.puts[1].y, 0);
  EXPECT_EQ(out.puts[80].x, 0);
  EXPECT_EQ(out.puts[80].y, 1);
  EXPECT_EQ(out.puts.back().ch, 'z');
  EXPECT_EQ(out.puts.back().attr, 0x07);
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_TRUE(out.frames[0].whole);
  EXPECT_EQ(out.frames[0].x, 4);  // the model's cursor is 1-based, the output's 0-based
  EXPECT_EQ(out.frames[0].y, 2);
  EXPECT_EQ(out.frames[0].puts_before, out.puts.size());
}

TEST_F(Drawing, AnUnchangedScreenSendsNothing) {
  shown.draw(screen, out);
  out.clear();
  EXPECT_FALSE(shown.draw(screen, out));
  EXPECT_TRUE(out.puts.empty());
  EXPECT_TRUE(out.frames.empty());
}

TEST_F(Drawing, OnlyTheChangedCellsGoOutInOneFrame) {
  shown.draw(screen, out);
  out.clear();
  cell(screen, 10, 2)[0] = 0x80;  // a character changed
  cell(screen, 3, 20)[1] = 0x1B;  // an attribute changed
  EXPECT_TRUE(shown.draw(screen, out));
  ASSERT_EQ(out.puts.size(), 2u);
  EXPECT_EQ(out.puts[0].x, 10);
  EXPECT_EQ(out.puts[0].y, 2);
  EXPECT_EQ(out.puts[0].ch, 0x80);
  EXPECT_EQ(out.puts[1].x, 3);
  EXPECT_EQ(out.puts[1].y, 20);
  EXPECT_EQ(out.puts[1].attr, 0x1B);
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_FALSE(out.frames[0].whole);
  // What was sent is now what the terminal shows.
  out.clear();
  EXPECT_FALSE(shown.draw(screen, out));
}

TEST_F(Drawing, ACursorMovedAloneEndsAFrameWithoutCells) {
  shown.draw(screen, out);
  out.clear();
  screen.cursor_x = 80;
  screen.cursor_y = 25;
  EXPECT_TRUE(shown.draw(screen, out));
  EXPECT_TRUE(out.puts.empty());
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0].x, 79);
  EXPECT_EQ(out.frames[0].y, 24);
  EXPECT_FALSE(out.frames[0].whole);
}

TEST_F(Drawing, AfterForgettingEveryCellGoesOutAgain) {
  shown.draw(screen, out);
  out.clear();
  shown.forget();
  EXPECT_TRUE(shown.draw(screen, out));
  EXPECT_EQ(out.puts.size(), static_cast<std::size_t>(con::kColumns * con::kRows));
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_TRUE(out.frames[0].whole);
}

// A terminal as the comparison sees it: cells that can be put, shifted and erased, and a record
// of what was done to them. Erased cells show as blanks in light grey on black.
struct FakeTerminal : con::CellOutput {
  static constexpr int kErased = -1;
  int columns, rows;
  bool shifts = true, erases = true;
  bool blanks_alike = false;  // blanks of any attribute on black look the same
  std::vector<int> cells;
  std::vector<std::string> ops;  // the shifts and erases, in order
  int puts = 0;

  FakeTerminal(int c = con::kColumns, int r = con::kRows)
      : columns(c), rows(r), cells(static_cast<std::size_t>(c * r), kErased) {}
  int& at(int x, int y) { return cells[static_cast<std::size_t>(y * columns + x)]; }
  int shows(int x, int y) {
    const int v = at(x, y);
    return v == kErased ? ' ' | 0x07 << 8 : v;
  }

  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) override {
    at(x, y) = ch | attr << 8;
    ++puts;
  }
  void end_frame(int, int, bool) override {}
  int shown_as(std::uint8_t ch, std::uint8_t attr) const override {
    if (blanks_alike && ch == ' ' && (attr & 0x70) == 0) attr = 0x07;
    return ch | attr << 8;
  }
  bool erase_all() override {
    if (!erases) return false;
    std::fill(cells.begin(), cells.end(), kErased);
    ops.push_back("erase all");
    return true;
  }
  bool looks_erased(std::uint8_t ch, std::uint8_t attr) const override {
    return ch == ' ' && attr == 0x07;
  }
  bool can_erase_to_end() const override { return erases; }
  void erase_to_end(int x, int y) override {
    for (int i = x; i < columns; ++i) at(i, y) = kErased;
    ops.push_back("erase row " + std::to_string(y) + " from " + std::to_string(x));
  }
  bool can_shift(int c, int r) const override { return shifts && c == columns && r == rows; }
  void insert_cell(int x, int y) override {
    for (int i = columns - 1; i > x; --i) at(i, y) = at(i - 1, y);
    at(x, y) = kErased;
    ops.push_back("insert cell " + std::to_string(x) + "," + std::to_string(y));
  }
  void delete_cell(int x, int y) override {
    for (int i = x; i < columns - 1; ++i) at(i, y) = at(i + 1, y);
    at(columns - 1, y) = kErased;
    ops.push_back("delete cell " + std::to_string(x) + "," + std::to_string(y));
  }
  void insert_row(int y) override {
    for (int r = rows - 1; r > y; --r)
      for (int x = 0; x < columns; ++x) at(x, r) = at(x, r - 1);
    for (int x = 0; x < columns; ++x) at(x, y) = kErased;
    ops.push_back("insert row " + std::to_string(y));
  }
  void delete_row(int y) override {
    for (int r = y; r < rows - 1; ++r)
      for (int x = 0; x < columns; ++x) at(x, r) = at(x, r + 1);
    for (int x = 0; x < columns; ++x) at(x, rows - 1) = kErased;
    ops.push_back("delete row " + std::to_string(y));
  }

  // The first cell where the terminal does not show `screen`, or "" when it shows all of it.
  std::string differs_from(const con::Screen& screen) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        const std::size_t i = static_cast<std::size_t>((y * columns + x) * 2);
        const int want = shown_as(screen.cells[i], screen.cells[i + 1]);
        const int have = shows(x, y) == (' ' | 0x07 << 8) ? shown_as(' ', 0x07) : shows(x, y);
        if (have != want)
          return "cell " + std::to_string(x) + "," + std::to_string(y) + " shows " +
                 std::to_string(have) + ", not " + std::to_string(want);
      }
    return "";
  }
};

// A screen of blanks with a window of `width` x `height` cells at (x, y), 0-based, its text
// moving with it, and a status line on the last row that stays where it is; `side_text`: a
// text that stays too, right of the window on its rows.
con::Screen window_screen(int x, int y, int width, int height, bool side_text = true) {
  con::Screen s = blank_screen();
  for (int r = y; r < y + height; ++r)
    for (int c = x; c < x + width; ++c) {
      cell(s, c, r)[0] = static_cast<std::uint8_t>('a' + ((r - y) * 7 + c - x) % 26);
      cell(s, c, r)[1] = 0x1F;
    }
  for (int r = 2; side_text && r < 20; ++r)
    for (int c = 60; c < 66; ++c) {
      cell(s, c, r)[0] = static_cast<std::uint8_t>('0' + r % 10);
      cell(s, c, r)[1] = 0x30;
    }
  for (int c = 0; c < 10; ++c) {
    cell(s, c, 24)[0] = static_cast<std::uint8_t>('A' + c);
    cell(s, c, 24)[1] = 0x30;
  }
  return s;
}

// "insert cell 20,5" -> {"insert cell", 20, 5}; rows have no second number.
struct Op {
  std::string what;
  int at = -1, row = -1;
};
Op parse(const std::string& op) {
  Op o;
  const std::size_t digit = op.find_first_of("0123456789");
  o.what = op.substr(0, digit - 1);
  const std::size_t comma = op.find(',', digit);
  o.at = std::stoi(op.substr(digit));
  if (comma != std::string::npos) o.row = std::stoi(op.substr(comma + 1));
  return o;
}

TEST(DrawingShifts, AWindowMovedOneCellIsShiftedNotSentAgain) {
  struct Case {
    const char* name;
    int dx, dy;
    const char* shift;  // at the window's edge it moves away from
    int shift_at;
    const char* undo;  // between the moved part's end and what stays (before or after it)
    int undo_from, undo_to;
  };
  // The window covers columns 20..39 and rows 5..14; beside it a text stays at columns 60..65
  // (only while it moves sideways: rows cannot move without it), and the status line stays.
  const Case cases[] = {
      {"right", 1, 0, "insert cell", 20, "delete cell", 40, 59},
      {"left", -1, 0, "delete cell", 19, "insert cell", 39, 59},
      {"down", 0, 1, "insert row", 5, "delete row", 15, 23},
      {"up", 0, -1, "delete row", 4, "insert row", 14, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool sideways = c.dx != 0;
    FakeTerminal term;
    con::ShownScreen shown;
    const con::Screen before = window_screen(20, 5, 20, 10, sideways);
    shown.draw(before, term);
    ASSERT_EQ(term.differs_from(before), "");
    term.ops.clear();
    term.puts = 0;

    const con::Screen after = window_screen(20 + c.dx, 5 + c.dy, 20, 10, sideways);
    EXPECT_TRUE(shown.draw(after, term));
    EXPECT_EQ(term.differs_from(after), "");
    // What a shift brings in is the blank the window leaves behind: nothing more to send.
    EXPECT_EQ(term.puts, 0);
    // Sideways once per row of the window, up or down once.
    ASSERT_EQ(term.ops.size(), sideways ? 20u : 2u);
    for (std::size_t i = 0; i < term.ops.size(); i += 2) {
      Op shift = parse(term.ops[i]), undo = parse(term.ops[i + 1]);
      if (shift.what != c.shift) std::swap(shift, undo);
      SCOPED_TRACE(term.ops[i] + "; " + term.ops[i + 1]);
      EXPECT_EQ(shift.what, c.shift);
      EXPECT_EQ(shift.at, c.shift_at);
      EXPECT_EQ(undo.what, c.undo);
      EXPECT_GE(undo.at, c.undo_from);
      EXPECT_LE(undo.at, c.undo_to);
      if (sideways) {
        EXPECT_EQ(shift.row, 5 + static_cast<int>(i / 2));
        EXPECT_EQ(undo.row, shift.row);
      }
    }
  }
}

TEST(DrawingShifts, ATextScrolledOneLineUnderAStatusLineIsShiftedAboveIt) {
  FakeTerminal term;
  con::ShownScreen shown;
  auto page = [](int first) {
    con::Screen s = blank_screen();
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 30; ++x)
        cell(s, x, y)[0] = static_cast<std::uint8_t>('!' + (first + y + x) % 90);
    for (int x = 0; x < con::kColumns; ++x) cell(s, x, 24)[1] = 0x30;
    cell(s, 5, 24)[0] = static_cast<std::uint8_t>('0' + first);  // the status line names the line
    return s;
  };
  shown.draw(page(1), term);
  term.ops.clear();
  term.puts = 0;
  const con::Screen next = page(2);
  EXPECT_TRUE(shown.draw(next, term));
  EXPECT_EQ(term.differs_from(next), "");
  EXPECT_EQ(term.ops, (std::vector<std::string>{"delete row 0", "insert row 23"}));
  EXPECT_EQ(term.puts, 30 + 1);  // the new line and the status line's number
}

TEST(DrawingShifts, WithoutShiftsOrWhereTheyDoNotPayOnlyCellsAreSent) {
  struct Case {
    const char* name;
    bool shifts;
    int dx;
  };
  for (const Case& c :
       {Case{"a terminal that cannot shift", false, 1}, Case{"one cell changed", true, 0}}) {
    SCOPED_TRACE(c.name);
    FakeTerminal term;
    term.shifts = c.shifts;
    con::ShownScreen shown;
    shown.draw(window_screen(20, 5, 20, 10), term);
    term.ops.clear();
    con::Screen after = window_screen(20 + c.dx, 5, 20, 10);
    cell(after, 25, 7)[0] = '#';
    EXPECT_TRUE(shown.draw(after, term));
    EXPECT_EQ(term.differs_from(after), "");
    EXPECT_TRUE(term.ops.empty()) << term.ops.front();
  }
}

TEST(DrawingShifts, AShiftIsUsedOnlyWhereTheScreenCoversTheWholeTerminal) {
  // The calculator's 80 x 25 in a larger terminal: a shift would push its cells out into the
  // part it does not draw.
  FakeTerminal term(100, 40);
  EXPECT_FALSE(term.can_shift(con::kColumns, con::kRows));
  con::ShownScreen shown;
  shown.draw(window_screen(20, 5, 20, 10), term);
  term.ops.clear();
  const con::Screen after = window_screen(21, 5, 20, 10);
  EXPECT_TRUE(shown.draw(after, term));
  for (const std::string& op : term.ops) EXPECT_EQ(op.rfind("erase row", 0), 0u) << op;
}

TEST(DrawingShifts, WhateverChangesTheTerminalEndsShowingTheScreen) {
  // Windows moved by one cell, rows scrolled, cells changed at random, on a terminal that shifts
  // and erases: after every frame it shows exactly the screen, whatever plan was taken.
  FakeTerminal term;
  term.blanks_alike = true;
  con::ShownScreen shown;
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  int x = 10, y = 5;
  for (int frame = 0; frame < 300; ++frame) {
    SCOPED_TRACE(frame);
    switch (next(4)) {
      case 0:
        x = std::clamp(x + (next(2) ? 1 : -1), 0, 50);
        break;
      case 1:
        y = std::clamp(y + (next(2) ? 1 : -1), 0, 12);
        break;
      default:
        break;
    }
    con::Screen s = window_screen(x, y, 25, 10, next(2) == 0);
    for (int n = next(6); n > 0; --n) {
      std::uint8_t* c = cell(s, next(con::kColumns), next(con::kRows));
      c[0] = static_cast<std::uint8_t>(next(3) ? ' ' : 'A' + next(26));
      c[1] = static_cast<std::uint8_t>(next(3) ? 0x07 : next(256));
    }
    shown.draw(s, term);
    ASSERT_EQ(term.differs_from(s), "");
  }
}

TEST(DrawingErasing, AWholeFrameErasesAndSendsOnlyWhatIsNotBlank) {
  FakeTerminal term;
  con::ShownScreen shown;
  const con::Screen s = window_screen(20, 5, 20, 10);
  EXPECT_TRUE(shown.draw(s, term));
  EXPECT_EQ(term.ops, (std::vector<std::string>{"erase all"}));
  EXPECT_EQ(term.puts, 20 * 10 + 18 * 6 + 10);
  EXPECT_EQ(term.differs_from(s), "");
}

TEST(DrawingErasing, ALongBlankEndOfARowIsErasedInOneGoAShortOneSent) {
  FakeTerminal term;
  term.shifts = false;
  con::ShownScreen shown;
  con::Screen s = blank_screen();
  for (int x = 0; x < con::kColumns; ++x) {
    cell(s, x, 3)[0] = 'x';
    cell(s, x, 4)[0] = 'y';
  }
  shown.draw(s, term);
  term.ops.clear();
  term.puts = 0;
  for (int x = 10; x < con::kColumns; ++x) cell(s, x, 3)[0] = ' ';  // 70 cells blanked
  cell(s, 79, 4)[0] = ' ';                                          // one cell blanked
  EXPECT_TRUE(shown.draw(s, term));
  EXPECT_EQ(term.differs_from(s), "");
  EXPECT_EQ(term.ops, (std::vector<std::string>{"erase row 3 from 10"}));
  EXPECT_EQ(term.puts, 1);
}

TEST(DrawingErasing, CellsThatLookAlikeAreNotSentAgain) {
  FakeTerminal term;
  term.blanks_alike = true;
  con::ShownScreen shown;
  con::Screen s = blank_screen();
  cell(s, 3, 3)[1] = 0x08;  // a dark grey blank
  shown.draw(s, term);
  term.puts = 0;
  cell(s, 3, 3)[1] = 0x00;  // black on black: on the terminal the same blank
  EXPECT_FALSE(shown.draw(s, term));
  EXPECT_EQ(term.puts, 0);
  cell(s, 3, 3)[1] = 0x10;  // on blue: another look
  EXPECT_TRUE(shown.draw(s, term));
  EXPECT_EQ(term.puts, 1);
}

TEST(DrawingSizes, AScreenOfAnotherSizeIsDrawnWhole) {
  FakeTerminal term(100, 40);
  con::ShownScreen shown;
  con::Screen s = blank_screen();
  shown.draw(s, term);
  term.ops.clear();
  con::Screen big;
  big.columns = 100;
  big.rows = 40;
  big.cells = con::CellBytes(100 * 40 * 2);
  for (std::size_t i = 0; i < big.cells.size(); i += 2) {
    big.cells[i] = ' ';
    big.cells[i + 1] = 0x07;
  }
  big.cells[(39 * 100 + 99) * 2] = 'z';
  EXPECT_TRUE(shown.draw(big, term));
  EXPECT_EQ(term.ops, (std::vector<std::string>{"erase all"}));
  EXPECT_EQ(term.puts, 1);
  EXPECT_EQ(term.at(99, 39), 'z' | 0x07 << 8);
}

TEST(WithoutPadding, PaddingMarksGoAndEverythingElseStays) {
  struct Case {
    const char* name;
    std::string in, want;
  };
  const Case cases[] = {
      {"no padding", "\x1B[H\x1B[2J", "\x1B[H\x1B[2J"},
      {"a delay at the end", "\x1B[H\x1B[2J$<50>", "\x1B[H\x1B[2J"},
      {"proportional and mandatory", "$<2*/>\x1B[K", "\x1B[K"},
      {"several", "a$<1>b$<2.5>c", "abc"},
      {"a dollar alone", "$5", "$5"},
      {"a mark never closed", "x$<5", "x$<5"},
      {"a dollar at the end", "x$", "x$"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(con::without_padding(c.in), c.want);
  }
}

TEST(UndoList, RunsTheLastPushedFirstAndOnlyOnce) {
  std::string done;
  con::UndoList undo;
  undo.push([&] { done += "modes "; });
  undo.push([&] { done += "keypad "; });
  undo.push([&] { done += "screen "; });
  EXPECT_FALSE(undo.empty());
  undo.run();
  EXPECT_EQ(done, "screen keypad modes ");
  EXPECT_TRUE(undo.empty());
  undo.run();
  EXPECT_EQ(done, "screen keypad modes ");
}

volatile std::sig_atomic_t g_caught = 0;
void catch_signal(int sig) { g_caught = sig; }

TEST(SignalAction, InstallsWithAnEmptyMaskAndPutsTheOldOneBack) {
  const struct sigaction first = con::set_signal_action(SIGUSR2, catch_signal, SA_RESTART);
  struct sigaction now = {};
  ::sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, catch_signal);
  EXPECT_TRUE(now.sa_flags & SA_RESTART);
  EXPECT_EQ(sigismember(&now.sa_mask, SIGINT), 0);
  g_caught = 0;
  std::raise(SIGUSR2);
  EXPECT_EQ(g_caught, SIGUSR2);

  const struct sigaction mine = con::set_signal_action(SIGUSR2, SIG_IGN);
  EXPECT_EQ(mine.sa_handler, catch_signal);
  ::sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);

  con::restore_signal_action(SIGUSR2, first);
  ::sigaction(SIGUSR2, nullptr, &now);
  EXPECT_EQ(now.sa_handler, first.sa_handler);
}

}  // namespace
