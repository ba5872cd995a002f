// Text placement in fixed-width fields and the pick list, on the memory console.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "con/console.h"
#include "con/memory_console.h"
#include "tests/program_globals.h"
#include "win/WIN.h"
#include "win/win_module.h"

namespace {

using con::ext;
using con::MemoryBackend;
using Cells = std::array<std::uint8_t, con::kBufferSize>;

// The array is returned by value, so a snapshot keeps its contents while later calls draw, and two
// snapshots compare with == over characters and attributes alike.
Cells cells() {
  Cells c;
  std::memcpy(c.data(), con::screen().cells, c.size());
  return c;
}

// A screen of text, so that a restored cell can be told from a blank one.
void fill_screen() {
  // Each cell is two bytes, the character and then its attribute, so i / 2 is the cell number.
  // Cell 80, the first of row 2, gets 'c' (80 % 26 = 2) and attribute 4 (1 + 80 % 7). Attributes
  // stay within 1 to 7, so the pattern never contains the highlight's 0x30, which PickBackend
  // searches for.
  for (int i = 0; i < con::kBufferSize; i += 2) {
    con::text_buffer()[i] = static_cast<std::uint8_t>('a' + i / 2 % 26);
    con::text_buffer()[i + 1] = static_cast<std::uint8_t>(0x01 + i / 2 % 7);
  }
}

class Put : public ::testing::Test {
 protected:
  MemoryBackend mem;
};

TEST_F(Put, TheTextIsCutOrPaddedToTheField) {
  struct Case {
    const char* name;
    std::string text;
    int L;
    std::string cells;  // what the field shows
  };
  const std::string s78(78, 'x');
  const Case cases[] = {
      {"padded", "abc", 10, "abc       "},
      {"cut", "abcdefghijklmno", 10, "abcdefghij"},
      {"empty text", "", 4, "    "},
      {"78 characters", s78, 78, s78},
      {"a field wider than 78 is 78 wide", "abc", 100, "abc" + std::string(75, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_screen();
    con::window(2, 3, 80, 10);
    // The position is relative to the output window: (2, 2) in a window starting at (2, 3) is
    // screen cell (3, 4).
    WIN_PUT(2, 2, c.L, 0x30, c.text.c_str());
    // The width comes from the expected string and not from L, so the case with L = 100 checks 78
    // cells. These fill columns 3 to 80, and the index of the following cell, 3 * 80 + 2 + 78 =
    // 320, is that of the first cell of row 5.
    const int width = static_cast<int>(c.cells.size());
    EXPECT_EQ(mem.text_at(3, 4, width), c.cells);
    for (int i = 0; i < width; ++i) ASSERT_EQ(mem.attr_at(3 + i, 4), 0x30) << "cell " << i;
    // The cell after the field keeps what it showed.
    EXPECT_EQ(mem.char_at(3 + width, 4),
              static_cast<unsigned char>('a' + (3 * 80 + 2 + width) % 26));
    EXPECT_EQ(con::current_attr(), 0x30);
  }
  EXPECT_EQ(con::stdout_log(), "");
}

TEST_F(Put, ATextLongerThan78IsRefusedWithNothingWritten) {
  fill_screen();
  con::window(1, 1, 80, 25);
  con::gotoxy(5, 20);
  con::textattr(0x07);
  const Cells before = cells();
  // L is 10, so the field itself would be valid: the refusal depends on the length of the text
  // before any cutting. The attribute still being 0x07 afterwards shows that it comes before the
  // colour is set.
  WIN_PUT(1, 1, 10, 0x30, std::string(79, 'x').c_str());
  EXPECT_EQ(con::stdout_log(), "\nWIN: put:Domain error");
  EXPECT_EQ(con::current_attr(), 0x07);
  // The message itself is shown from the cursor on: only row 21 (after its newline) changes.
  const Cells after = cells();
  for (int i = 0; i < con::kBufferSize; ++i) {
    // Dividing by 2 gives the cell and by 80 its row, so row 21 covers bytes 3200 to 3359.
    const int row = i / 2 / 80 + 1;
    if (row != 21) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(mem.text_at(1, 21, 21), "WIN: put:Domain error");
}

// ---- the pick list -------------------------------------------------------------------------

// Records, at every wait for a key, which item row shows the highlight and where the list is.
class PickBackend : public MemoryBackend {
 public:
  // The search runs row by row and stops accepting cells once row is set, so a wait adds at most
  // one highlight_x, the leftmost cell of the first highlighted row. A wait without a highlight
  // records row -1 and no column, which lets the two vectors differ in length. The key itself
  // comes from the base class.
  int read_key(const con::Screen& screen) override {
    int row = -1;
    for (int y = 1; y <= con::kRows; ++y)
      for (int x = 1; x <= con::kColumns; ++x)
        if (attr_at(x, y) == 0x30 && row < 0) row = y, highlight_x.push_back(x);
    highlight_rows.push_back(row);
    cursor.push_back({screen.cursor_x, screen.cursor_y});
    return MemoryBackend::read_key(screen);
  }
  std::vector<int> highlight_rows, highlight_x;
  std::vector<std::array<int, 2>> cursor;
};

class Pick : public ProgramGlobals {
 protected:
  // With the fly style at 0 a list opens at the position it is given. The background is taken
  // after the fill and before any window, so equality with it means every cell was put back.
  void SetUp() override {
    WIN_FLY_STYLE = 0;
    fill_screen();
    background = cells();
  }
  PickBackend mem;
  Cells background;
};

TEST_F(Pick, UpAndDownMoveTheBarWithoutWrappingAndEnterOrEscTakeTheItem) {
  const int Up = ext(0x48), Down = ext(0x50);
  struct Case {
    const char* name;
    std::vector<int> keys;
    int result, PF;
    std::vector<int> items;  // the highlighted item at each wait
  };
  // 'H' and 'P' have the codes 0x48 and 0x50, equal to the scan codes of Up and Down, which is why
  // the plain letters can move the bar.
  const Case cases[] = {
      {"Enter on the first", {13}, 0, 13, {0}},
      {"Up on the first stays", {Up, 13}, 0, 13, {0, 0}},
      {"Down stops at the last", {Down, Down, Down, 13}, 2, 13, {0, 1, 2, 2}},
      {"Esc gives the index too", {Down, 27}, 1, 27, {0, 1}},
      {"plain H and P move like Up and Down", {'P', 'P', 'H', 13}, 1, 13, {0, 1, 2, 1}},
      {"other keys do nothing", {'x', ext(0x3B), 9, Down, 13}, 1, 13, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One backend serves all the cases, so its records must be emptied or the waits of the
    // previous case would be compared too.
    mem.highlight_rows.clear();
    mem.highlight_x.clear();
    mem.cursor.clear();
    for (int k : c.keys) mem.keys({k});
    int PF = -1;
    // The nullptr ends the variable list of items.
    const int got = WIN_YESNO(&PF, 10, 5, "Pick", "One", "Three", "Fifteen", nullptr);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(PF, c.PF);
    std::vector<int> rows;
    for (int item : c.items) rows.push_back(5 + 1 + item);  // below the top frame line
    EXPECT_EQ(mem.highlight_rows, rows);
    for (int x : mem.highlight_x) EXPECT_EQ(x, 11);
    // The cursor must stand on the first cell of the highlighted item at each wait, not only at
    // the last.
    for (std::size_t i = 0; i < mem.cursor.size(); ++i) {
      EXPECT_EQ(mem.cursor[i][0], 11);
      EXPECT_EQ(mem.cursor[i][1], rows[i]);
    }
    EXPECT_EQ(cells(), background) << "the list's window was not closed";
  }
}

TEST_F(Pick, TheListIsSizedToItsLongestItemOrItsTitle) {
  struct Case {
    const char* name;
    const char* title;
    int MAXL;  // the width of the item rows
  };
  const Case cases[] = {
      {"an item is widest", "Pick", 7},             // "Fifteen"
      {"the title is widest", "A long title", 14},  // its length + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen as it is while the key is awaited.
    struct Snapshot : PickBackend {
      // The list is closed again by the time WIN_YESNO returns, so the screen has to be copied
      // during the wait.
      int read_key(const con::Screen& s) override {
        std::memcpy(shown.data(), s.cells, shown.size());
        return PickBackend::read_key(s);
      }
      Cells shown;
    };
    Snapshot snap;
    // The fill follows the construction of snap and writes the same pattern as SetUp, so
    // background stays valid for the comparison at the end.
    fill_screen();
    snap.keys({13});
    int PF = 0;
    ASSERT_EQ(WIN_YESNO(&PF, 10, 5, c.title, "One", "Three", "Fifteen", nullptr), 0);
    const auto at = [&](int x, int y) { return snap.shown[con::cell_offset(x, y)]; };
    const auto attr = [&](int x, int y) { return snap.shown[con::cell_offset(x, y) + 1]; };
    // For MAXL 7 this is column 18, for MAXL 14 column 25. The bracketed long title takes 14
    // cells, columns 11 to 24, and so ends right before the corner.
    const int right = 10 + c.MAXL + 1;  // the right frame column
    EXPECT_EQ(at(10, 5), 0xDA);
    EXPECT_EQ(at(right, 5), 0xBF);
    EXPECT_EQ(at(right, 9), 0xD9);
    EXPECT_EQ(at(10, 9), 0xC0);
    EXPECT_EQ(attr(10, 5), 0x1F);
    EXPECT_EQ(attr(right + 1, 6), 0x00) << "shadow";
    std::string title = "[" + std::string(c.title) + "]";
    for (std::size_t i = 0; i < title.size(); ++i)
      EXPECT_EQ(at(11 + static_cast<int>(i), 5), title[i]);
    // Every item row is MAXL cells, the first highlighted, between the side lines.
    const char* items[] = {"One", "Three", "Fifteen"};
    for (int i = 0; i < 3; ++i) {
      std::string row(items[i]);
      row.resize(static_cast<std::size_t>(c.MAXL), ' ');
      for (int k = 0; k < c.MAXL; ++k) {
        ASSERT_EQ(at(11 + k, 6 + i), row[static_cast<std::size_t>(k)]) << "item " << i;
        ASSERT_EQ(attr(11 + k, 6 + i), i == 0 ? 0x30 : 0x1B) << "item " << i;
      }
      EXPECT_EQ(at(10, 6 + i), 0xB3);
      EXPECT_EQ(at(right, 6 + i), 0xB3);
    }
    EXPECT_EQ(cells(), background);
  }
}

TEST_F(Pick, AListThatDoesNotFitIsRefused) {
  struct Case {
    const char* name;
    int X, Y;
    bool fits;
  };
  // Items "One", "Three", "Fifteen": MAXL 7, MAXH 3.
  const Case cases[] = {
      {"X + MAXL = 78 fits", 71, 5, true},
      {"X + MAXL = 79 does not", 72, 5, false},
      {"Y + MAXH = 22 fits", 10, 19, true},
      {"Y + MAXH = 23 does not", 10, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con::stdout_log().clear();
    mem.keys({13});
    // The 99 is a marker: a refused list must leave PF untouched.
    int PF = 99;
    const int got = WIN_YESNO(&PF, c.X, c.Y, "Pick", "One", "Three", "Fifteen", nullptr);
    if (c.fits) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(PF, 13);
      EXPECT_EQ(con::stdout_log(), "");
      // At X = 71 the right frame line is in column 79, which leaves column 80 for the shadow.
      EXPECT_EQ(mem.highlight_x.back(), c.X + 1);
    } else {
      EXPECT_EQ(got, -1);
      EXPECT_EQ(PF, 99);
      EXPECT_EQ(con::stdout_log(), "WIN: yesno:Domain error");
      EXPECT_EQ(mem.keys_left(), 1u) << "no key may be read";
      mem.highlight_x.clear();
      // Without this read the Enter would stay queued and be counted in the next case. It adds a
      // row of -1 to the records but no column.
      GETCHH(-1);  // drop the unused Enter
    }
  }
}

TEST_F(Pick, AListWhoseWindowIsRefusedReturnsMinusOne) {
  // Above the screen the bounds test passes, but 77 x 23 items need a save area over 4000 bytes.
  const std::string wide(77, 'w');
  const char* w = wide.c_str();
  int PF = 99;
  // The sums are 1 + 77 = 78 and -1 + 23 = 22, both just within the limits. With its frame the
  // window is 79 x 25, and the shadow makes the save area 80 * 26 * 2 = 4160 bytes. The message
  // therefore comes from opening the window, and the list has to pass that failure on before
  // reading a key.
  const int got = WIN_YESNO(&PF, 1, -1, "T", w, w, w, w, w, w, w, w, w, w, w, w, w, w, w, w, w, w,
                            w, w, w, w, w, nullptr);
  EXPECT_EQ(got, -1);
  EXPECT_EQ(PF, 99);
  EXPECT_EQ(con::stdout_log(), "\nWIN: init2:Domain error");
  EXPECT_EQ(mem.waits, 0);
}

TEST_F(Pick, InFlyModeTheListStaysInTheCornerAndFliesOutOnClosing) {
  WIN_FLY(1);
  mem.keys({ext(0x50), 13});
  int PF = 0;
  EXPECT_EQ(WIN_YESNO(&PF, 30, 10, "Pick", "One", "Two", nullptr), 1);
  // Rows 2 and 3 and column 2 belong to a list whose frame starts at (1, 1), so the requested (30,
  // 10) is not used while keys are awaited.
  EXPECT_EQ(mem.highlight_rows, (std::vector<int>{2, 3}));
  EXPECT_EQ(mem.highlight_x, (std::vector<int>{2, 2}));
  EXPECT_EQ(cells(), background);
}

}  // namespace
