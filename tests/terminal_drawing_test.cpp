// The terminal backend's parts that know no curses: the drawing comparison on a fake output, the
// padding removal of terminfo strings, the undo list, and the signal set-up helper.
#include "con/terminal_drawing.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <cstring>
#include <string>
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
