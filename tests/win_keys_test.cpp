// The key reader's push-back store and the line editor, on the memory console.
#include <gtest/gtest.h>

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

// The push-back store starts empty and is emptied after each test.
class Keys : public ProgramGlobals {
 protected:
  MemoryBackend mem;
};

TEST_F(Keys, PushedCodesComeBackLastFirstBeforeTheKeyboard) {
  mem.keys({'x', ext(con::kUp)});
  // Backspace in the editor pushes Delete, 0, Left, 0: the reads then give Left, then Delete.
  for (int code : {0x53, 0, 0x4B, 0}) EXPECT_EQ(GETCHH(code), code);
  std::vector<int> read;
  for (int i = 0; i < 4; ++i) read.push_back(GETCHH(-1));
  EXPECT_EQ(read, (std::vector<int>{0, 0x4B, 0, 0x53}));
  EXPECT_EQ(mem.waits, 0);
  // With the store empty the reads reach the keyboard, an extended key as 0 and its scan code.
  EXPECT_EQ(GETCHH(-1), 'x');
  EXPECT_EQ(GETCHH(-1), 0);
  EXPECT_EQ(GETCHH(-1), con::kUp);
  EXPECT_EQ(mem.waits, 2);
}

TEST_F(Keys, AWholeKeyIsAPlainCodeOrTheScanCodeAfterItsZero) {
  mem.keys({'P', ext(con::kDown), con::kEsc});
  GETCHH(con::kF1);  // a pushed-back extended key, as the form's Enter pushes Down
  GETCHH(0);
  struct Case {
    const char* name;
    int code;
    bool extended;
  };
  const Case cases[] = {
      {"pushed back", con::kF1, true},
      {"a letter whose code is Down's scan code", 'P', false},
      {"an extended key from the keyboard", con::kDown, true},
      {"a plain control key", con::kEsc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WholeKey key = read_whole_key();
    EXPECT_EQ(key.code, c.code);
    EXPECT_EQ(key.extended, c.extended);
  }
  EXPECT_EQ(mem.keys_left(), 0u);
}

TEST_F(Keys, TheStoreHoldsFortyCodesAndRefusesTheNext) {
  for (int i = 1; i <= 40; ++i) ASSERT_EQ(GETCHH(i), i);
  EXPECT_EQ(GETCHH(41), -1);
  for (int i = 40; i >= 1; --i) ASSERT_EQ(GETCHH(-1), i);
  EXPECT_EQ(mem.waits, 0);
  mem.keys({13});
  EXPECT_EQ(GETCHH(-1), 13);
  EXPECT_EQ(mem.waits, 1);
}

TEST_F(Keys, CodesLeftInTheStoreReachTheNextReader) {
  GETCHH(0x50);
  GETCHH(0);
  char text[13] = "1           ";
  int PF = -1;
  WIN_GET(&PF, 1, 1, 12, 0x1B, text, 0x50, 0);
  EXPECT_EQ(PF, 0x50);
  EXPECT_EQ(mem.waits, 0);
}

// ---- the line editor -----------------------------------------------------------------------

enum class Ending { Form, None };

struct EditCase {
  const char* name;
  std::string start;  // the text in the buffer before editing
  std::vector<int> keys;
  std::string text;  // the buffer up to its first NUL afterwards
  int code;          // *PF
  int pos;           // cursor index in the field when the ending key came
  Ending ending = Ending::Form;
};

class Editor : public Keys {
 protected:
  // The field sits at (5, 3) of a window whose body starts at column 10, row 5.
  static constexpr int kWinX = 10, kWinY = 5, kFieldX = 5, kFieldY = 3, kL = 12;

  void run(const EditCase& c) {
    SCOPED_TRACE(c.name);
    TWCB w = WIN_INIT(kWinX, kWinY, 40, 8, 0x1F);
    char buf[64];
    std::memset(buf, 'Z', sizeof buf);  // bytes past the text must not show through
    std::memcpy(buf, c.start.c_str(), c.start.size() + 1);
    for (int k : c.keys) mem.keys({k});
    int PF = -1;
    if (c.ending == Ending::Form)
      WIN_GET(&PF, kFieldX, kFieldY, kL, 0x1B, buf, 0x3B, 0x48, 0x50, 13, 0x8D, 0x91, 0x73, 0x74,
              0);
    else
      WIN_GET(&PF, kFieldX, kFieldY, kL, 0x1B, buf, 0);
    EXPECT_EQ(std::string(buf), c.text);
    EXPECT_EQ(buf[kL], '\0');
    EXPECT_EQ(PF, c.code);
    const int field_left = kWinX + kFieldX - 1, row = kWinY + kFieldY - 1;
    EXPECT_EQ(mem.cursor_x() - field_left, c.pos);
    EXPECT_EQ(mem.cursor_y(), row);
    EXPECT_EQ(mem.keys_left(), 0u) << "the editing ended before the last key";
    // The cells show the text; what lies past it keeps what the window was cleared to.
    std::string shown = c.text.substr(0, kL);
    shown.resize(kL, ' ');
    EXPECT_EQ(mem.text_at(field_left, row, kL), shown);
    EXPECT_EQ(mem.char_at(field_left + kL, row), ' ') << "written past the field";
    if (!c.text.empty()) {
      EXPECT_EQ(mem.attr_at(field_left, row), 0x1B);
    }
    WIN_CLOSE(&w);
  }
};

TEST_F(Editor, EditsTheFieldAsTheKeysSay) {
  const int Bs = 8, Esc = 27, Left = ext(0x4B), Right = ext(0x4D), Ins = ext(0x52), Del = ext(0x53),
            Down = ext(0x50);
  const std::string value = "12.5        ";  // "%-12g" of 12.5
  const EditCase cases[] = {
      {"Backspace in the first cell deletes under the cursor",
       value,
       {Bs, 13},
       "2.5         ",
       13,
       0},
      {"Backspace deletes left of the cursor",
       value,
       {Right, Right, Bs, 13},
       "1.5         ",
       13,
       1},
      {"Delete at index 1 keeps twelve characters", value, {Right, Del, 13}, "1.5         ", 13, 1},
      {"overwrite replaces the character under the cursor",
       value,
       {'7', 13},
       "72.5        ",
       13,
       1},
      {"insert in a full field loses the last cell",
       "123456789012",
       {Ins, 'x', 13},
       "x12345678901",
       13,
       1},
      {"insert in the middle of a short text", "12", {Right, Ins, 'x', 13}, "1x2", 13, 2},
      {"Insert twice is overwrite again", "12", {Ins, Ins, 'x', 13}, "x2", 13, 1},
      {"typing at the end of the text extends it", "12", {Right, Right, '3', 13}, "123", 13, 3},
      {"typing in the last cell stays there",
       value,
       {Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, 'a', 'b', 13},
       "12.5       b",
       13,
       11},
      {"Right stops at the last cell past a short text",
       "12",
       {Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right, Right,
        13},
       "12",
       13,
       11},
      {"a character beyond the end stays outside the text",
       "12",
       {Right, Right, Right, Right, 'x', 13},
       "12",
       13,
       5},
      {"a Delete left of it joins it to the text",
       "12",
       {Right, Right, Right, Right, 'x', Left, Left, Left, Del, 13},
       "12 x        ",
       13,
       2},
      {"typing on the end of the text drops what lies beyond it",
       "12",
       {Right, Right, Right, 'x', Left, Left, 'y', 13},
       "12y",
       13,
       3},
      {"Left stops at the first cell", "ab", {Left, Left, 'x', 13}, "xb", 13, 1},
      {"plain ';', 'H' and 'P' are text, not F1, Up or Down",
       "",
       {';', 'H', 'P', 's', 13},
       ";HPs",
       13,
       4},
      {"an extended listed key ends the editing", "1", {ext(0x3B)}, "1", 0x3B, 0},
      {"Ctrl+Right ends with its scan code", "1", {Right, ext(0x74)}, "1", 0x74, 1},
      {"Down ends with its scan code", value, {'3', Down}, "32.5        ", 0x50, 1},
      {"Tab is ignored when not listed", "1", {9, 'x', 13}, "x", 13, 1},
      {"Esc ends with the changes kept", value, {'9', Esc}, "92.5        ", 27, 1},
      {"a text longer than the field is cut to it",
       "1234567890123456",
       {13},
       "123456789012",
       13,
       0},
      {"Esc ends even with no listed keys",
       "12.5",
       {'9', Down, 9, 13, ext(0x3B), Esc},
       "92.5",
       27,
       1,
       Ending::None},
  };
  for (const EditCase& c : cases) run(c);
}

// The cursor stands on the cell the next key acts on at every read, not only at the end.
TEST_F(Keys, TheCursorFollowsTheEditAtEveryRead) {
  struct CursorLog : MemoryBackend {
    int read_key(const con::Screen& screen) override {
      columns.push_back(screen.cursor_x);
      return MemoryBackend::read_key(screen);
    }
    std::vector<int> columns;
  } log;
  log.keys({'1', '2', ext(con::kLeft), con::kEsc});
  TWCB w = WIN_INIT(10, 5, 40, 8, 0x1F);
  char text[13] = "            ";
  int PF = -1;
  WIN_GET(&PF, 5, 3, 12, 0x1B, text, 0);
  const int left = 10 + 5 - 1;
  EXPECT_EQ(log.columns, (std::vector<int>{left, left + 1, left + 2, left + 1}));
  WIN_CLOSE(&w);
}

// Backspace ends the editing when the caller lists its plain code 8, before it would delete.
TEST_F(Keys, ListedBackspaceEndsTheEditing) {
  mem.keys({'a', con::kBackspace});
  TWCB w = WIN_INIT(10, 5, 40, 8, 0x1F);
  char text[13] = "12          ";
  int PF = -1;
  WIN_GET(&PF, 5, 3, 12, 0x1B, text, 8, 0);
  EXPECT_EQ(PF, 8);
  EXPECT_EQ(std::string(text), "a2          ");
  EXPECT_EQ(mem.keys_left(), 0u);
  WIN_CLOSE(&w);
}

}  // namespace
