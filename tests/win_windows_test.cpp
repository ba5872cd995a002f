// Window records, moving, activating and hiding, on the memory console: every cell a window
// touches is checked against a screen whose cells all differ, so a cell restored from the
// wrong place shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "con/console.h"
#include "con/memory_console.h"
#include "record/cp866.h"
#include "tests/program_globals.h"
#include "win/WIN.h"
#include "win/win_module.h"

namespace {

using con::MemoryBackend;
using Cells = std::array<std::uint8_t, con::kBufferSize>;

// The character tells the column, the attribute the row.
unsigned char pattern_char(int x) { return static_cast<unsigned char>(0x30 + x); }
unsigned char pattern_attr(int y) { return static_cast<unsigned char>(0x40 + y); }

Cells cells() {
  Cells c;
  std::memcpy(c.data(), con::screen().cells, c.size());
  return c;
}

// The first cell where two screens differ, for a readable failure.
std::string first_difference(const Cells& got, const Cells& want) {
  for (int i = 0; i < con::kBufferSize; ++i)
    if (got[i] != want[i]) {
      const int cell = i / 2;
      char buf[96];
      std::snprintf(buf, sizeof buf, "cell (%d, %d) %s: got 0x%02X, want 0x%02X",
                    cell % con::kColumns + 1, cell / con::kColumns + 1,
                    i % 2 ? "attribute" : "character", got[i], want[i]);
      return buf;
    }
  return "";
}

bool all_zero(const TWCB& w) {
  return w.X1 == 0 && w.Y1 == 0 && w.X == 0 && w.Y == 0 && w.L == 0 && w.H == 0 && w.R == 0 &&
         w.B == 0 && w.HD == 0 && w.SIZE == 0 && w.P == nullptr;
}

// Where a window stands, kept to compare with after a call (a window record is not copied).
struct Place {
  int X, Y, R, B;
};
Place place_of(const TWCB& w) { return {w.X, w.Y, w.R, w.B}; }

bool same_rect(const con::Rect& a, const con::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void frame(TWCB* w) { WIN_BORDER(w, 0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3, 0x1F); }

int allocations = 0;
std::size_t last_request = 0;
void* counting_malloc(std::size_t n) {
  ++allocations;
  last_request = n;
  return std::malloc(n);
}

class Windows : public ProgramGlobals {
 protected:
  void SetUp() override {
    WIN_FLY_STYLE = 0;
    allocations = 0;
    win_module::allocate_save_area = &counting_malloc;
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kColumns; ++x) {
        std::uint8_t* c = con::cell_at(x, y);
        c[0] = pattern_char(x);
        c[1] = pattern_attr(y);
      }
    background = cells();
  }

  MemoryBackend mem;
  Cells background;
};

// ---- opening and closing -------------------------------------------------------------------

TEST_F(Windows, OpeningDrawsBodyAndShadowAndClosingRestoresEveryCell) {
  struct Case {
    int X, Y, L, H, C;
  };
  const Case cases[] = {
      {10, 5, 20, 6, 0x1B},  // an ordinary box
      {1, 1, 79, 24, 0x1F},  // the largest: the shadow fills column 80 and row 25
      {1, 1, 1, 1, 0x4E},    // one cell
      {70, 20, 10, 5, 0x30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.X << "," << c.Y << " " << c.L << "x" << c.H);
    TWCB w = WIN_INIT(c.X, c.Y, c.L, c.H, c.C);
    ASSERT_EQ(w.X, c.X);
    EXPECT_EQ(w.X1, c.X);
    EXPECT_EQ(w.Y, c.Y);
    EXPECT_EQ(w.Y1, c.Y);
    EXPECT_EQ(w.R, c.X + c.L);
    EXPECT_EQ(w.B, c.Y + c.H);
    EXPECT_EQ(w.HD, 0);
    EXPECT_EQ(w.SIZE, (c.L + 1) * (c.H + 1) * 2);
    EXPECT_EQ(last_request, static_cast<std::size_t>(w.SIZE));
    EXPECT_TRUE(same_rect(con::output_window(), {w.X, w.Y, w.R, w.B}));
    EXPECT_EQ(con::current_attr(), c.C);
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kColumns; ++x) {
        const bool body = x >= w.X && x < w.R && y >= w.Y && y < w.B;
        const bool shadow = !body && x > w.X && x <= w.R && y > w.Y && y <= w.B;
        unsigned char want_c = pattern_char(x), want_a = pattern_attr(y);
        if (body) want_c = ' ', want_a = static_cast<unsigned char>(c.C);
        if (shadow) want_c = ' ', want_a = 0x00;
        ASSERT_EQ(mem.char_at(x, y), want_c) << "cell " << x << "," << y;
        ASSERT_EQ(mem.attr_at(x, y), want_a) << "cell " << x << "," << y;
      }
    WIN_CLOSE(&w);
    EXPECT_EQ(first_difference(cells(), background), "");
  }
  EXPECT_EQ(con::stdout_log(), "");
}

TEST_F(Windows, StackedWindowsClosedInReverseOrderRestoreTheScreen) {
  TWCB form = WIN_INIT(5, 2, 70, 22, 0x1B);
  frame(&form);
  WIN_TITUL("Form");
  WIN_PUT(3, 4, 20, 0x1B, "value");
  const Cells with_form = cells();
  TWCB box = WIN_INIT(20, 10, 48, 5, 0x4E);
  frame(&box);
  WIN_PUT(2, 3, 46, 0x4E, "message");
  ASSERT_NE(first_difference(cells(), with_form), "");
  WIN_CLOSE(&box);
  EXPECT_EQ(first_difference(cells(), with_form), "");
  WIN_CLOSE(&form);
  EXPECT_EQ(first_difference(cells(), background), "");
}

TEST_F(Windows, RefusedPlacesAndSizesGiveANullWindowAndAMessage) {
  struct Case {
    const char* name;
    int X, Y, L, H;
    const char* message;
  };
  const Case cases[] = {
      {"one column too wide", 2, 1, 79, 3, "\nWIN: init1:Domain error"},
      {"one row too high", 1, 2, 10, 24, "\nWIN: init1:Domain error"},
      {"left of the screen, too big to save", 0, 0, 80, 25, "\nWIN: init2:Domain error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con::stdout_log().clear();
    con::window(3, 3, 40, 10);
    con::textattr(0x2A);
    TWCB w = WIN_INIT(c.X, c.Y, c.L, c.H, 0x1B);
    EXPECT_TRUE(all_zero(w));
    EXPECT_EQ(con::stdout_log(), c.message);
    EXPECT_EQ(allocations, 0);
    // The message goes to the screen as teletype text, which keeps the attributes: an
    // attribute that changed would be a window drawn after all.
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kColumns; ++x)
        ASSERT_EQ(mem.attr_at(x, y), pattern_attr(y)) << "cell " << x << "," << y;
    EXPECT_TRUE(same_rect(con::output_window(), {3, 3, 40, 10}));
    EXPECT_EQ(con::current_attr(), 0x2A);
    // A null window is passed over by the other calls: no cell changes, and the frame call
    // only sets its attribute.
    WIN_MOVE(&w, 5, 5);
    WIN_CLOSE(&w);
    WIN_BORDER(&w, 0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3, 0x1F);
    EXPECT_TRUE(all_zero(w));
    EXPECT_EQ(con::current_attr(), 0x1F);
    EXPECT_TRUE(same_rect(con::output_window(), {3, 3, 40, 10}));
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kColumns; ++x)
        ASSERT_EQ(mem.attr_at(x, y), pattern_attr(y)) << "cell " << x << "," << y;
  }
}

TEST_F(Windows, AnExhaustedHeapEndsTheProgramThroughItsEntryWithTheMessage) {
  win_module::allocate_save_area = [](std::size_t) -> void* { return nullptr; };
  try {
    WIN_INIT(10, 5, 20, 6, 0x1B);
    ADD_FAILURE() << "a window opened with no memory for its save area";
  } catch (const con::ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.stream, con::ProgramEnd::kStandardOutput);
    // What the entry writes once it has given the terminal back.
    testing::internal::CaptureStdout();
    con::print_ending(end);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nWIN:Not enout memory for next window! Aborted.\n");
  }
  // Nothing was drawn, and the backend is still there for the entry to give back.
  EXPECT_EQ(first_difference(cells(), background), "");
  EXPECT_EQ(con::backend(), &mem);
}

TEST_F(Windows, ASecondCloseDoesNothingAndAClosedWindowNoLongerActs) {
  TWCB w = WIN_INIT(10, 5, 20, 6, 0x1B);
  frame(&w);
  WIN_CLOSE(&w);
  EXPECT_EQ(w.P, nullptr);
  ASSERT_EQ(first_difference(cells(), background), "");
  // Something else is drawn where the window was; none of these may put the old cells back.
  TWCB other = WIN_INIT(12, 6, 20, 6, 0x4E);
  const Cells drawn = cells();
  WIN_CLOSE(&w);
  WIN_MOVE(&w, 20, 10);
  WIN_HIDE(&w);
  WIN_ACT(&w);
  EXPECT_EQ(first_difference(cells(), drawn), "");
  EXPECT_EQ(allocations, 2);
  WIN_CLOSE(&other);
  EXPECT_EQ(first_difference(cells(), background), "");
}

TEST_F(Windows, AWindowIsMovedNeverCopiedAndItsSaveAreaGoesWithIt) {
  static_assert(!std::is_copy_constructible_v<TWCB> && !std::is_copy_assignable_v<TWCB>);
  TWCB w = WIN_INIT(10, 5, 20, 6, 0x1B);
  char* const area = w.P;
  TWCB moved = std::move(w);
  EXPECT_EQ(moved.P, area);
  EXPECT_EQ(moved.X, 10);
  EXPECT_EQ(w.P, nullptr);
  WIN_CLOSE(&w);  // the moved-from record owns nothing: this draws nothing
  EXPECT_NE(first_difference(cells(), background), "");
  WIN_CLOSE(&moved);
  EXPECT_EQ(first_difference(cells(), background), "");
}

// ---- frame and title -----------------------------------------------------------------------

TEST_F(Windows, TheFrameRunsClockwiseOnTheOutermostBodyCells) {
  struct Case {
    int X, Y, L, H;
    bool drawn;
  };
  const Case cases[] = {
      {1, 1, 79, 10, false},  // wider than any frame: only the attribute is set
      {1, 1, 78, 24, true},   // the largest framed body
      {10, 5, 2, 6, true},    // no top or bottom edge between the corners
      {10, 5, 7, 2, true},    // no side edges
      {30, 8, 12, 5, true},
  };
  // A different character for every argument, one of them sign-extended like a char constant.
  const int C1 = 0xFFDA, H1 = 't', C2 = '2', V2 = 'r', C3 = '3', H2 = 'b', C4 = '4', V1 = 'l';
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.L << "x" << c.H);
    TWCB w = WIN_INIT(c.X, c.Y, c.L, c.H, 0x1B);
    WIN_BORDER(&w, C1, H1, C2, V2, C3, H2, C4, V1, 0x1F);
    EXPECT_EQ(con::current_attr(), 0x1F);
    for (int j = 1; j <= c.H; ++j)
      for (int i = 1; i <= c.L; ++i) {
        int want = ' ';
        if (c.drawn) {
          const bool top = j == 1, bottom = j == c.H, left = i == 1, right = i == c.L;
          if (top && left)
            want = 0xDA;
          else if (top && right)
            want = C2;
          else if (bottom && right)
            want = C3;
          else if (bottom && left)
            want = C4;
          else if (top)
            want = H1;
          else if (bottom)
            want = H2;
          else if (left)
            want = V1;
          else if (right)
            want = V2;
        }
        const int x = c.X + i - 1, y = c.Y + j - 1;
        ASSERT_EQ(mem.char_at(x, y), want) << "body cell " << i << "," << j;
        ASSERT_EQ(mem.attr_at(x, y), want == ' ' ? 0x1B : 0x1F) << "body cell " << i << "," << j;
      }
    // The left edge is written last, upwards, so the cursor ends right of its top cell.
    if (c.drawn) {
      EXPECT_EQ(con::wherex(), 2);
      EXPECT_EQ(con::wherey(), 2);
    }
    WIN_CLOSE(&w);
    ASSERT_EQ(first_difference(cells(), background), "");
  }
}

TEST_F(Windows, TheTitleOverwritesTheTopLineRightOfTheCorner) {
  TWCB w = WIN_INIT(10, 5, 20, 6, 0x1B);
  frame(&w);
  WIN_TITUL(u8"Газ"_866);
  EXPECT_EQ(mem.utf8_at(10, 5, 20), "┌[Газ]─────────────┐");
  EXPECT_EQ(mem.attr_at(11, 5), 0x1F);
  EXPECT_EQ(mem.attr_at(15, 5), 0x1F);
  WIN_CLOSE(&w);
}

// ---- fly mode ------------------------------------------------------------------------------

TEST_F(Windows, FlyModeOpensInTheCornerFliesHomeAndLeavesByTheBottomRight) {
  WIN_FLY(1);
  TWCB w = WIN_INIT(30, 10, 20, 6, 0x1B);
  EXPECT_EQ(w.X, 1);
  EXPECT_EQ(w.Y, 1);
  EXPECT_EQ(w.R, 21);
  EXPECT_EQ(w.B, 7);
  EXPECT_EQ(w.X1, 30);
  EXPECT_EQ(w.Y1, 10);
  EXPECT_EQ(mem.attr_at(1, 1), 0x1B);
  EXPECT_EQ(mem.attr_at(30, 10), pattern_attr(10));
  frame(&w);
  WIN_PUT(3, 3, 5, 0x1B, "inner");
  WIN_DOFLY(&w);
  EXPECT_EQ(w.X, 30);
  EXPECT_EQ(w.Y, 10);
  EXPECT_EQ(w.R, 50);
  EXPECT_EQ(w.B, 16);
  EXPECT_TRUE(same_rect(con::output_window(), {30, 10, 50, 16}));
  // The contents travelled, and the corner it came from shows the background again.
  EXPECT_EQ(mem.char_at(30, 10), 0xDA);
  EXPECT_EQ(mem.text_at(32, 12, 5), "inner");
  EXPECT_EQ(mem.char_at(1, 1), pattern_char(1));
  EXPECT_EQ(mem.attr_at(1, 1), pattern_attr(1));

  // What the window shows at home is what a window opened there without flying shows.
  const Cells flown = cells();
  WIN_CLOSE(&w);
  EXPECT_EQ(w.X, 80 - 20);
  EXPECT_EQ(w.Y, 25 - 6);
  EXPECT_TRUE(same_rect(con::output_window(), {60, 19, 80, 25}));
  EXPECT_EQ(first_difference(cells(), background), "");

  WIN_FLY(0);
  TWCB direct = WIN_INIT(30, 10, 20, 6, 0x1B);
  frame(&direct);
  WIN_PUT(3, 3, 5, 0x1B, "inner");
  EXPECT_EQ(first_difference(flown, cells()), "");
  WIN_CLOSE(&direct);
}

TEST_F(Windows, WithoutFlyModeDoflyChangesNothingAndCloseRestoresInPlace) {
  WIN_FLY(2);  // only bit 0 counts
  TWCB w = WIN_INIT(30, 10, 20, 6, 0x1B);
  EXPECT_EQ(w.X, 30);
  frame(&w);
  const Cells drawn = cells();
  const Place before = place_of(w);
  WIN_DOFLY(&w);
  EXPECT_EQ(first_difference(cells(), drawn), "");
  EXPECT_EQ(w.X, before.X);
  EXPECT_EQ(w.Y, before.Y);
  WIN_CLOSE(&w);
  EXPECT_EQ(w.X, 30);
  EXPECT_EQ(w.Y, 10);
  EXPECT_EQ(first_difference(cells(), background), "");
}

// ---- moving --------------------------------------------------------------------------------

class Moving : public Windows {
 protected:
  TWCB open_box(int x, int y) {
    TWCB w = WIN_INIT(x, y, 20, 6, 0x1B);
    frame(&w);
    WIN_TITUL("Box");
    WIN_PUT(2, 3, 18, 0x1B, "contents of a box");
    return w;
  }
};

TEST_F(Moving, AMoveInPlaceChangesNothing) {
  TWCB w = open_box(10, 5);
  const Cells drawn = cells();
  const std::vector<char> saved(w.P, w.P + w.SIZE);
  WIN_MOVE(&w, 10, 5);
  EXPECT_EQ(first_difference(cells(), drawn), "");
  EXPECT_EQ(std::vector<char>(w.P, w.P + w.SIZE), saved);
  EXPECT_EQ(w.X, 10);
  EXPECT_EQ(w.R, 30);
  EXPECT_TRUE(same_rect(con::output_window(), {10, 5, 30, 11}));
  WIN_CLOSE(&w);
  EXPECT_EQ(first_difference(cells(), background), "");
}

TEST_F(Moving, MovesOffTheScreenAreRefusedWithNothingChanged) {
  struct Case {
    const char* name;
    int x, y, NX, NY;
  };
  const Case cases[] = {
      {"left of column 1", 1, 5, 0, 5},
      {"above row 1", 10, 1, 10, 0},
      {"shadow past column 80", 60, 5, 61, 5},
      {"shadow past row 25", 10, 19, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWCB w = open_box(c.x, c.y);
    con::window(2, 2, 4, 4);  // some other output window, which must stay
    const Cells drawn = cells();
    const Place before = place_of(w);
    const std::vector<char> saved(w.P, w.P + w.SIZE);
    WIN_MOVE(&w, c.NX, c.NY);
    EXPECT_EQ(first_difference(cells(), drawn), "");
    EXPECT_EQ(std::vector<char>(w.P, w.P + w.SIZE), saved);
    EXPECT_EQ(w.X, before.X);
    EXPECT_EQ(w.Y, before.Y);
    EXPECT_EQ(w.R, before.R);
    EXPECT_EQ(w.B, before.B);
    EXPECT_TRUE(same_rect(con::output_window(), {2, 2, 4, 4}));
    WIN_CLOSE(&w);
    ASSERT_EQ(first_difference(cells(), background), "");
  }
}

TEST_F(Moving, AOneCellMoveCarriesTheWindowAndUncoversTheBackground) {
  struct Case {
    const char* name;
    int dx, dy;
  };
  const Case cases[] = {
      {"right", 1, 0}, {"left", -1, 0}, {"down", 0, 1}, {"up", 0, -1}, {"diagonal", 2, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWCB w = open_box(10, 8);
    WIN_MOVE(&w, 10 + c.dx, 8 + c.dy);
    ASSERT_EQ(w.X, 10 + c.dx);
    ASSERT_EQ(w.Y, 8 + c.dy);
    EXPECT_EQ(w.R, w.X + 20);
    EXPECT_EQ(w.B, w.Y + 6);
    EXPECT_TRUE(same_rect(con::output_window(), {w.X, w.Y, w.R, w.B}));
    const Cells moved = cells();

    // Every cell outside the new rectangle, the uncovered strip included, is background, and
    // so are the two corners that belong to neither body nor shadow.
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kColumns; ++x) {
        const bool inside = x >= w.X && x <= w.R && y >= w.Y && y <= w.B;
        const bool corner = (x == w.R && y == w.Y) || (x == w.X && y == w.B);
        if (inside && !corner) continue;
        ASSERT_EQ(mem.char_at(x, y), pattern_char(x)) << "cell " << x << "," << y;
        ASSERT_EQ(mem.attr_at(x, y), pattern_attr(y)) << "cell " << x << "," << y;
      }
    // Inside, the screen is what a window opened at the new place would show.
    WIN_CLOSE(&w);
    ASSERT_EQ(first_difference(cells(), background), "") << "the save area followed the move";
    TWCB there = open_box(10 + c.dx, 8 + c.dy);
    EXPECT_EQ(first_difference(moved, cells()), "");
    WIN_CLOSE(&there);
  }
}

TEST_F(Moving, CtrlArrowStepsStopAtTheScreenEdge) {
  TWCB w = open_box(3, 3);
  for (int i = 0; i < 10; ++i) WIN_MOVE(&w, w.X - 1, w.Y - 1);
  EXPECT_EQ(w.X, 1);
  EXPECT_EQ(w.Y, 1);
  for (int i = 0; i < 100; ++i) WIN_MOVE(&w, w.X + 1, w.Y);
  for (int i = 0; i < 100; ++i) WIN_MOVE(&w, w.X, w.Y + 1);
  EXPECT_EQ(w.R, 80);
  EXPECT_EQ(w.B, 25);
  WIN_CLOSE(&w);
  EXPECT_EQ(first_difference(cells(), background), "");
}

// ---- hiding and activating -----------------------------------------------------------------

TEST_F(Moving, HidingExchangesScreenAndSaveAreaAndTwiceIsTheIdentity) {
  TWCB w = open_box(10, 5);
  const Cells drawn = cells();
  const std::vector<char> saved(w.P, w.P + w.SIZE);
  WIN_HIDE(&w);
  EXPECT_EQ(first_difference(cells(), background), "");
  EXPECT_TRUE(same_rect(con::output_window(), {1, 1, 80, 25}));
  EXPECT_EQ(w.HD, 0);
  EXPECT_EQ(mem.char_at(10, 5), pattern_char(10));
  EXPECT_EQ(static_cast<unsigned char>(w.P[0]), 0xDA);  // the save area holds the window now
  WIN_HIDE(&w);
  EXPECT_EQ(first_difference(cells(), drawn), "");
  EXPECT_EQ(std::vector<char>(w.P, w.P + w.SIZE), saved);
  EXPECT_EQ(w.HD, 0);
  WIN_CLOSE(&w);
  EXPECT_EQ(first_difference(cells(), background), "");
}

TEST_F(Moving, ActivatingSelectsTheWindowAndBringsItBackOnlyWhenMarkedHidden) {
  TWCB w = open_box(10, 5);
  const Cells drawn = cells();
  const std::vector<char> saved(w.P, w.P + w.SIZE);
  con::window(1, 1, 80, 25);
  WIN_ACT(&w);
  EXPECT_EQ(first_difference(cells(), drawn), "");
  EXPECT_EQ(std::vector<char>(w.P, w.P + w.SIZE), saved);
  EXPECT_TRUE(same_rect(con::output_window(), {10, 5, 30, 11}));

  WIN_HIDE(&w);
  w.HD = 1;  // nothing in the library sets the mark; a caller that hides keeps it
  WIN_ACT(&w);
  EXPECT_EQ(first_difference(cells(), drawn), "");
  EXPECT_EQ(std::vector<char>(w.P, w.P + w.SIZE), saved);
  EXPECT_EQ(w.HD, 1);
  EXPECT_TRUE(same_rect(con::output_window(), {10, 5, 30, 11}));
  WIN_CLOSE(&w);
  EXPECT_EQ(first_difference(cells(), background), "");
}

}  // namespace
