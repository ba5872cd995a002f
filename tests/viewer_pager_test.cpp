// The pager's keys as less has them, its search, counts and help, on the memory backend; its
// layout on a screen larger than 80 x 25; the wheel reports it asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "con/memory_console.h"
#include "record/cp866.h"
#include "tests/work_folder.h"
#include "viewer/file_bytes.h"
#include "viewer/line_index.h"
#include "viewer/pager.h"

namespace {

using con::ext;
using con::MemoryBackend;

// Screen cells hold CP866, one byte to a cell, so expected text goes through here before it is
// compared with a row or measured in columns. In UTF-8 a Cyrillic letter takes two bytes, and
// every length would be off.
std::string cp(const char8_t* s) { return cp866::from_utf8(std::u8string_view(s)); }
// The way back, used for failure messages and traces only, so that the terminal running the tests
// shows readable Cyrillic.
std::string utf8(const std::string& cp866_text) { return cp866::to_utf8(cp866_text); }

// A key script: plain keys as the characters of a CP866 text, extended keys as codes.
struct Keys {
  std::vector<int> codes;
  // Neither this constructor nor the two below are explicit, so a case table can write its keys as
  // a braced list or as plain text. Codes above 255 and extended keys need the list.
  Keys(std::initializer_list<int> c) : codes(c) {}
  Keys(const char* text) {
    // Going through unsigned char keeps bytes from 0x80 up as codes 128 to 255; a signed char
    // would turn them into negative numbers. The text ends at its first NUL, so a zero code can
    // only come from a list.
    for (const unsigned char c : std::string(text)) codes.push_back(c);
  }
  Keys(const char8_t* text) {
    // Converted first, so that a letter is one key press: "/плотность\r" becomes 11 codes, the
    // slash, nine letters and Enter.
    for (const unsigned char c : cp(text)) codes.push_back(c);
  }
};

class Pager : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read as soon as the name is returned. Binary mode writes the line ends exactly as
    // given.
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
  }

  // `count` lines "L<n> Расход газа, строка <n>" with CR LF ends, and the lines of `special`
  // (line number -> text) in their places.
  std::string report(int count, const std::vector<std::pair<int, std::string>>& special = {}) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
      std::string text =
          "L" + std::to_string(i) + cp(u8" Расход газа, строка ") + std::to_string(i);
      // A special text takes the place of what follows the number, never of the "L<n> " itself, so
      // line_in_row can read these lines too. If a number is given twice, the later entry wins.
      for (const auto& [n, t] : special)
        if (n == i) text = "L" + std::to_string(i) + " " + t;
      bytes += text + "\r\n";
    }
    return write("vema.dat", bytes);
  }

  // Runs the viewer with the keys and no more: it stops at the wait for the next key, where the
  // screen shows what the keys did.
  static void run_until_waiting(const std::string& path, const Keys& keys) {
    // The backend lives only for this call, yet the tests read the screen after it returns: the
    // cells are reached through static functions of MemoryBackend.
    MemoryBackend mem;
    for (int k : keys.codes) mem.keys({k});
    // The exception is the expected end: the viewer asked for one key more than the script holds.
    // A key that wrongly leaves the viewer makes run return without throwing, and the case fails
    // here.
    EXPECT_THROW(viewer::run(path), con::ScriptExhausted);
  }

  static std::string row(int y) { return MemoryBackend::text_at(1, y, con::kColumns); }
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
  // is erased and the result is empty.
  static std::string trimmed(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
  static std::string status() { return trimmed(row(con::kRows)); }
  // The report line shown in row y ("L17 ..." -> 17), 0 for a row that is not one.
  static int line_in_row(int y) { return row(y)[0] == 'L' ? std::atoi(row(y).c_str() + 1) : 0; }

  WorkFolder folder_{"orifice-pager"};
};

TEST_F(Pager, LessKeysMoveFromWhereTheyAre) {
  // With 200 lines and 24 text rows the last page starts at 200 - 24 + 1 = 177, which is where
  // every move past the end has to stop. Half a page is 12 lines (1 to 13) and a wheel notch is 3
  // (1 to 4). In "5dd" the 5 stays as the step: 1, 6, 11. In "100g20b" the count replaces the
  // page: 100 - 20 = 80.
  const std::string path = report(200);
  struct Case {
    const char* name;
    Keys keys;
    int first;          // report line in row 1
    const char8_t* at;  // the position on the status line
  } cases[] = {
      {"j", "j", 2, u8"строки 2-25 из 200"},
      {"e", "e", 2, u8"строки 2-25 из 200"},
      {"Enter goes down as in less", {con::kEnter}, 2, u8"строки 2-25 из 200"},
      {"k at the top", "k", 1, u8"строки 1-24 из 200"},
      {"j j k", "jjk", 2, u8"строки 2-25 из 200"},
      {"y", "jjy", 2, u8"строки 2-25 из 200"},
      {"Space", " ", 25, u8"строки 25-48 из 200"},
      {"f", "f", 25, u8"строки 25-48 из 200"},
      {"Ctrl+F", {6}, 25, u8"строки 25-48 из 200"},
      {"Ctrl+V", {0x16}, 25, u8"строки 25-48 из 200"},
      {"Space Space b", "  b", 25, u8"строки 25-48 из 200"},
      {"Ctrl+B", {' ', 2}, 1, u8"строки 1-24 из 200"},
      {"b at the top", "b", 1, u8"строки 1-24 из 200"},
      {"d: half a page", "d", 13, u8"строки 13-36 из 200"},
      {"Ctrl+D", {4, 4}, 25, u8"строки 25-48 из 200"},
      {"d u", "du", 1, u8"строки 1-24 из 200"},
      {"Ctrl+U", {4, 4, 0x15}, 13, u8"строки 13-36 из 200"},
      {"G: the last page", "G", 177, u8"строки 177-200 из 200"},
      {">", ">", 177, u8"строки 177-200 из 200"},
      {"G j stays", "Gj", 177, u8"строки 177-200 из 200"},
      {"G g", "Gg", 1, u8"строки 1-24 из 200"},
      {"G <", "G<", 1, u8"строки 1-24 из 200"},
      {"G k", "Gk", 176, u8"строки 176-199 из 200"},
      {"End PgUp", {ext(con::kEnd), ext(con::kPgUp)}, 153, u8"строки 153-176 из 200"},
      {"wheel down a notch", {ext(con::kWheelDown)}, 4, u8"строки 4-27 из 200"},
      {"wheel down two, up one",
       {ext(con::kWheelDown), ext(con::kWheelDown), ext(con::kWheelUp)},
       4,
       u8"строки 4-27 из 200"},
      {"wheel up at the top", {ext(con::kWheelUp)}, 1, u8"строки 1-24 из 200"},
      // Counts.
      {"5j", "5j", 6, u8"строки 6-29 из 200"},
      {"5 Down", {'5', ext(con::kDown)}, 6, u8"строки 6-29 из 200"},
      {"12j 3k", "12j3k", 10, u8"строки 10-33 из 200"},
      {"10 Space: lines, not pages", "10 ", 11, u8"строки 11-34 из 200"},
      {"40g goes to line 40", "40g", 40, u8"строки 40-63 из 200"},
      {"40G goes to line 40 too", "40G", 40, u8"строки 40-63 из 200"},
      {"40< as g", "40<", 40, u8"строки 40-63 из 200"},
      {"0g is the first line", "0g", 1, u8"строки 1-24 из 200"},
      {"500g stops at the last page", "500g", 177, u8"строки 177-200 из 200"},
      {"190g stops at the last page", "190g", 177, u8"строки 177-200 из 200"},
      {"5d sets the step of d and u", "5dd", 11, u8"строки 11-34 из 200"},
      {"5d then u", "5ddu", 6, u8"строки 6-29 из 200"},
      {"100 b", "100g20b", 80, u8"строки 80-103 из 200"},
      {"a count is used once", "3jj", 5, u8"строки 5-28 из 200"},
      {"Backspace takes back a digit", {'4', '2', con::kBackspace, 'j'}, 5, u8"строки 5-28 из 200"},
      {"Esc takes back the count and stays", {'4', '2', con::kEsc, 'j'}, 2, u8"строки 2-25 из 200"},
      {"a count and an unused key", "7xj", 2, u8"строки 2-25 из 200"},
  };
  // Each case runs the viewer anew from the first line, so its expected numbers depend on its own
  // keys alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_until_waiting(path, c.keys);
    EXPECT_EQ(line_in_row(1), c.first);
    // Row 1 alone would not show a screen that was only partly redrawn, so every text row has to
    // follow on from it: with 177 in row 1, row 24 must hold 200.
    for (int y = 2; y <= viewer::kTextRows; ++y) ASSERT_EQ(line_in_row(y), c.first + y - 1) << y;
    EXPECT_NE(status().find(cp(c.at)), std::string::npos) << utf8(status());
  }
}

TEST_F(Pager, TheCountShowsOnTheStatusLineWhileItIsTyped) {
  // The file is longer than a screen, so a digit that moved the text by mistake would change the
  // range on the status line.
  const std::string path = report(66);
  struct Case {
    const char* name;
    Keys keys;
    const char8_t* shown;  // the end of the status line; nullptr: no count shown
  } cases[] = {
      {"one digit", "4", u8"число: 4"},
      {"three digits", "123", u8"число: 123"},
      {"a digit taken back", {'1', '2', con::kBackspace}, u8"число: 1"},
      {"all digits taken back", {'1', con::kBackspace}, nullptr},
      {"Esc", {'1', '2', con::kEsc}, nullptr},
      {"used by a key", "2j", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_until_waiting(path, c.keys);
    const std::string s = status();
    if (c.shown) {
      // Compared at the very end of the line, not searched for: after "12" and Backspace, a search
      // for "число: 1" would also accept an unchanged "число: 12".
      EXPECT_EQ(s.substr(s.size() - cp(c.shown).size()), cp(c.shown)) << utf8(s);
      EXPECT_NE(s.find(cp(u8"строки 1-24 из 66")), std::string::npos) << utf8(s);
    } else {
      EXPECT_EQ(s.find(cp(u8"число")), std::string::npos) << utf8(s);
      // With the count gone, the key hints are back on the line.
      EXPECT_NE(s.find(cp(u8"Esc q F10: выход")), std::string::npos) << utf8(s);
    }
  }
}

TEST_F(Pager, QAndEscLeaveButNotWithinACountOrTheHelp) {
  const std::string path = report(66);
  struct Case {
    const char* name;
    std::vector<int> keys;
  } cases[] = {
      {"q", {'q'}},
      {"Q", {'Q'}},
      {"F10", {ext(con::kF10)}},
      {"Esc", {con::kEsc}},
      {"q after a count", {'5', 'q'}},
      {"Esc after the count's Esc", {'5', con::kEsc, con::kEsc}},
      {"q after the help", {'h', 'q', 'q'}},
      {"Esc after a cancelled search", {'/', 'x', con::kEsc, con::kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not run_until_waiting, which expects the viewer to be still waiting: here it has to return
    // by itself.
    MemoryBackend mem;
    for (int k : c.keys) mem.keys({k});
    int status = -1;
    // A last key that does not leave makes the viewer wait on an empty script, and the exception
    // is reported here. The status then stays -1 and fails the next check as well.
    EXPECT_NO_THROW(status = viewer::run(path));
    EXPECT_EQ(status, 0);
    // Nothing may be left over, which proves that the last key did the leaving and none before it.
    // In the case of '5', Esc, Esc the first Esc must only drop the count; had it left the viewer,
    // one key would remain.
    EXPECT_EQ(mem.keys_left(), 0u);
  }
}

// ---- Search ------------------------------------------------------------------------------

class PagerSearch : public Pager {
 protected:
  void SetUp() override {
    path_ = report(200, {{10, cp(u8"Плотность среды")},
                         {30, cp(u8"плотность в рабочих условиях")},
                         {31, cp(u8"ПЛОТНОСТЬ, кг/м3; плотность")},
                         {120, cp(u8"Плотность\tпосле\tсужения")},
                         {190, cp(u8"последняя плотность")}});
  }
  std::string path_;
};

TEST_F(PagerSearch, SlashQuestionNAndNMoveToTheLinesFound) {
  struct Case {
    const char* name;
    Keys keys;
    int first;               // report line in row 1
    bool not_found = false;  // "Не найдено" on the status line
  } cases[] = {
      // No capital letter: either case matches.
      {"/ finds the first line", u8"/плотность\r", 10},
      {"n finds the next", u8"/плотность\rn", 30},
      {"n n", u8"/плотность\rnn", 31},
      {"n past the TAB line", u8"/плотность\rnnn", 120},
      {"the last page holds the line found", u8"/плотность\rnnnn", 177},
      {"n after the last", u8"/плотность\rnnnnn", 177, true},
      {"N goes back", u8"/плотность\rnnN", 30},
      {"3n", u8"/плотность\r3n", 120},
      {"2/", u8"2/плотность\r", 30},
      // A capital letter: the case matters.
      {"capital", u8"/Плотность\r", 10},
      {"capital n", u8"/Плотность\rn", 120},
      {"all capitals", u8"/ПЛОТНОСТЬ\r", 31},
      {"Latin lower matches the capital", "/l3 \r", 3},
      {"a capital the file lacks", u8"/РАСХОД\r", 1, true},
      // Backward from the bottom of the screen.
      {"? from the last page", u8"G?плотность\r", 177},
      {"? n goes on backward", u8"G?плотность\rn", 120},
      {"? N goes forward", u8"G?плотность\rnN", 177},
      {"? n n", u8"G?плотность\rnn", 31},
      {"? takes in the screen", u8"?плотность\r", 10},
      {"? before the first", u8"?плотность\rn", 10, true},
      // The text as typed.
      {"Backspace edits", {'/', 0xAF, 0xAB, 'x', con::kBackspace, 0xAE, 0xE2, con::kEnter}, 10},
      {"an empty text repeats the last", u8"/плотность\r/\r", 10},
      {"an empty text after n", u8"/плотность\rn/\r", 30},
      {"Esc cancels", u8"/плотность\x1b", 1},
      {"Backspace on nothing cancels", {'/', con::kBackspace, 'j'}, 2},
      {"not found stays", u8"20g/газа, строка 999\r", 20, true},
      {"n without a search", "n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_until_waiting(path_, c.keys);
    EXPECT_EQ(line_in_row(1), c.first);
    const bool said = status().find(cp(u8"Не найдено")) != std::string::npos;
    // Compared both ways, so a message that shows after a successful or cancelled search fails
    // too.
    EXPECT_EQ(said, c.not_found) << utf8(status());
  }
}

TEST_F(PagerSearch, ATextWithoutCapitalsMatchesEveryCyrillicCasePair) {
  // Each Cyrillic letter of CP866 in both cases, one case to a line: a lower case letter finds
  // both, an upper case one only itself.
  std::string upper, lower;
  // The two strings are built so that the same index holds the two cases of one letter. The
  // capitals are one run of 32 codes, while the small letters are split into 0xA0-0xAF and
  // 0xE0-0xEF; the four extra pairs alternate from 0xF0, capital first.
  for (int b = 0x80; b <= 0x9F; ++b) upper += static_cast<char>(b);
  for (int b : {0xF0, 0xF2, 0xF4, 0xF6}) upper += static_cast<char>(b);
  for (int b = 0xA0; b <= 0xAF; ++b) lower += static_cast<char>(b);
  for (int b = 0xE0; b <= 0xEF; ++b) lower += static_cast<char>(b);
  for (int b : {0xF1, 0xF3, 0xF5, 0xF7}) lower += static_cast<char>(b);
  // The loop below uses one index for both strings, so unequal lengths would read past the end of
  // one.
  ASSERT_EQ(upper.size(), lower.size());
  const std::string path = write("cyr.dat", "x" + upper + "x\n" + "y" + lower + "y\n");
  for (std::size_t i = 0; i < upper.size(); ++i) {
    SCOPED_TRACE(utf8(upper.substr(i, 1) + lower.substr(i, 1)));
    // Column 1 holds the leading x or y, so the letter of index 0 stands in column 2. The capital
    // is in row 1 and its small letter in row 2, in the same column.
    const int x = 2 + static_cast<int>(i);
    run_until_waiting(path, Keys(("/" + lower.substr(i, 1) + "\r").c_str()));
    EXPECT_EQ(MemoryBackend::attr_at(x, 1), viewer::kMatchAttr);
    EXPECT_EQ(MemoryBackend::attr_at(x, 2), viewer::kMatchAttr);
    // The neighbour must stay plain: the match is one cell wide and no other letter counts as
    // equal. For the last letter the neighbour is the closing x.
    EXPECT_EQ(MemoryBackend::attr_at(x + 1, 1), viewer::kTextAttr);
    run_until_waiting(path, Keys(("/" + upper.substr(i, 1) + "\r").c_str()));
    EXPECT_EQ(MemoryBackend::attr_at(x, 1), viewer::kMatchAttr);
    // The small letter in row 2 stays unmarked, since a capital in the search text makes the case
    // matter.
    EXPECT_EQ(MemoryBackend::attr_at(x, 2), viewer::kTextAttr);
  }
}

TEST_F(PagerSearch, WhatIsFoundIsMarkedOnEveryRowShown) {
  run_until_waiting(path_, Keys(u8"/плотность\rn"));
  // Line 30 heads the screen, 31 follows with two matches, in either case.
  ASSERT_EQ(line_in_row(1), 30);
  // The row's cells as '.' for text and 'M' for a match, without the text after the last.
  const auto marked = [](int y) {
    // A row without a match comes out as an empty string, by the same wrap of npos to 0 as in
    // trimmed. Any attribute other than the two expected ones fails at once instead of passing for
    // text.
    std::string cells;
    for (int x = 1; x <= con::kColumns; ++x) {
      const unsigned char a = MemoryBackend::attr_at(x, y);
      EXPECT_TRUE(a == viewer::kTextAttr || a == viewer::kMatchAttr) << x << "," << y;
      cells += a == viewer::kMatchAttr ? 'M' : '.';
    }
    return cells.erase(cells.find_last_not_of('.') + 1);
  };
  // "L30 плотность в ..." and "L31 ПЛОТНОСТЬ, кг/м3; плотность".
  EXPECT_EQ(marked(1), "....MMMMMMMMM");
  // The nine dots in the middle are the cells of ", кг/м3; " between the two matches.
  EXPECT_EQ(marked(2), "....MMMMMMMMM.........MMMMMMMMM");
  EXPECT_EQ(marked(3), "");
  EXPECT_NE(viewer::kMatchAttr, viewer::kTextAttr);
  EXPECT_NE(viewer::kMatchAttr, viewer::kStatusAttr);

  // Through TABs the marks follow the columns; scrolled sideways, a match cut by the left edge
  // keeps the part that shows.
  run_until_waiting(path_, Keys(u8"/после\r"));
  ASSERT_EQ(line_in_row(1), 120);
  // "L120 Плотность\tпосле\tсужения": the TAB after column 14 reaches column 16.
  EXPECT_EQ(trimmed(row(1)), cp(u8"L120 Плотность  после   сужения"));
  // "L120 " and "Плотность" fill 14 cells and the TAB runs to 16, so the match takes columns 17 to
  // 21. Marks counted in bytes of the file would start one column too early.
  EXPECT_EQ(marked(1), std::string(16, '.') + "MMMMM");
  EXPECT_EQ(marked(2), "");
}

TEST_F(Pager, AMatchCutByTheLeftEdgeKeepsItsVisiblePart) {
  // 20 + 6 + 80 = 106 columns leave room to scroll by 26, so three steps of 8 reach 24 without
  // being cut short. The file has two lines and cannot scroll down, so the line found stays in row
  // 2.
  const std::string wide = std::string(20, '-') + "needle" + std::string(80, '-');
  const std::string path = write("wide.dat", "short\n" + wide + "\n");
  run_until_waiting(path, {'/', 'n', 'e', 'e', 'd', 'l', 'e', con::kEnter, ext(con::kRight),
                           ext(con::kRight), ext(con::kRight)});
  // Column 25 in screen column 1: "needle" in columns 21-26 shows its "le".
  EXPECT_EQ(row(2), wide.substr(24, 80));
  for (int x = 1; x <= con::kColumns; ++x)
    ASSERT_EQ(MemoryBackend::attr_at(x, 2), x <= 2 ? viewer::kMatchAttr : viewer::kTextAttr) << x;
}

TEST_F(PagerSearch, ThePromptShowsWhatIsTyped) {
  // There is no Enter in the script, so it runs out inside the prompt and the screen shows the
  // text half typed.
  run_until_waiting(path_, Keys(u8"/плот"));
  EXPECT_EQ(status(), cp(u8"/плот"));
  // The slash and four letters fill columns 1 to 5, and the cursor waits in the next one.
  EXPECT_EQ(MemoryBackend::cursor_x(), 6);
  EXPECT_EQ(MemoryBackend::cursor_y(), con::kRows);
  for (int x = 1; x <= con::kColumns; ++x)
    ASSERT_EQ(MemoryBackend::attr_at(x, con::kRows), viewer::kStatusAttr) << x;
  run_until_waiting(path_, Keys(u8"?"));
  EXPECT_EQ(status(), "?");
}

TEST_F(PagerSearch, NotFoundIsSaidUntilTheNextKey) {
  run_until_waiting(path_, Keys(u8"/вязкость\r"));
  const std::string said = status();
  EXPECT_EQ(said.substr(said.size() - cp(u8"Не найдено").size()), cp(u8"Не найдено")) << utf8(said);
  EXPECT_NE(said.find(cp(u8"строки 1-24 из 200")), std::string::npos) << utf8(said);
  run_until_waiting(path_, Keys(u8"/вязкость\rj"));
  EXPECT_EQ(status().find(cp(u8"Не найдено")), std::string::npos) << utf8(status());
  EXPECT_EQ(line_in_row(1), 2);
  // A new run knows no earlier search, so n has a message of its own here, although the run before
  // it looked for a text.
  run_until_waiting(path_, Keys("n"));
  EXPECT_NE(status().find(cp(u8"Нечего искать")), std::string::npos) << utf8(status());
}

// ---- Help --------------------------------------------------------------------------------

TEST_F(Pager, HShowsTheKeysInRussianAndAnyKeyReturns) {
  const std::string path = report(66);
  for (const char* key : {"h", "H"}) {
    SCOPED_TRACE(key);
    run_until_waiting(path, Keys((std::string("5j") + key).c_str()));
    std::string screen;
    for (int y = 1; y < con::kRows; ++y) screen += trimmed(row(y)) + "\n";
    for (const char8_t* text :
         {u8"Клавиши просмотра", u8"Вниз, j, e, Enter", u8"на строку вперёд", u8"/текст Enter",
          u8"искать текст дальше по файлу", u8"q, Q, Esc, F10", u8"выход", u8"40g - к строке 40"})
      EXPECT_NE(screen.find(cp(text)), std::string::npos) << utf8(cp(text)) << "\n" << utf8(screen);
    EXPECT_EQ(screen.find("L6 "), std::string::npos) << "the help covers the text";
    EXPECT_NE(status().find(cp(u8"справка")), std::string::npos) << utf8(status());
    EXPECT_NE(status().find(cp(u8"любая клавиша: назад")), std::string::npos) << utf8(status());
  }
  struct Case {
    const char* name;
    Keys keys;
  } returns[] = {{"j", "5jhj"},
                 {"q", "5jhq"},
                 {"Esc", {'5', 'j', 'h', con::kEsc}},
                 {"Space", "5jh "},
                 {"the wheel", {'5', 'j', 'h', ext(con::kWheelDown)}}};
  for (const Case& c : returns) {
    SCOPED_TRACE(c.name);
    // Each of these keys would show if it were acted on: j would move to 7, Space to 30, the wheel
    // to 9, and q or Esc would end the run, which run_until_waiting reports.
    run_until_waiting(path, c.keys);
    EXPECT_EQ(line_in_row(1), 6) << "the key only returns";
    EXPECT_NE(status().find(cp(u8"строки 6-29 из 66")), std::string::npos) << utf8(status());
  }
}

// ---- Any size ----------------------------------------------------------------------------

class PagerOnALargeScreen : public Pager {
 protected:
  // Lines "L1 ..." to "L<count>"; line 5 is 150 columns wide.
  void open(int count) {
    pager_.reset();
    index_.reset();
    bytes_.reset();
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
      std::string text = "L" + std::to_string(i) + " text";
      // Pads the line with '=' and keeps its "L5 text" start, so frame_line still reads 5 from it.
      if (i == 5) text.resize(150, '=');
      bytes += text + "\n";
    }
    write("big.dat", bytes);
    std::string reason;
    bytes_ = viewer::FileBytes::open("big.dat", reason);
    ASSERT_TRUE(bytes_) << reason;
    index_ = std::make_unique<viewer::LineIndex>(*bytes_);
    pager_ = std::make_unique<viewer::Pager>(" big.dat", *index_);
  }
  void press(const Keys& keys, con::Size size) {
    // The size is given before each key, because page steps and the last page depend on it, and
    // once more before drawing. With an empty script only the layout and the drawing are left,
    // which is how a test changes the size without a key.
    for (int k : keys.codes) {
      pager_->layout(size);
      pager_->press(k);
    }
    pager_->layout(size);
    pager_->draw(frame_);
  }
  std::string frame_row(int y) const { return frame_.text_at(1, y, frame_.columns); }
  int frame_line(int y) const {
    const std::string r = frame_row(y);
    return r[0] == 'L' ? std::atoi(r.c_str() + 1) : 0;
  }

  // The order of these three matters: members are destroyed from the last to the first, so the
  // pager goes before the index and the index before the bytes.
  std::unique_ptr<viewer::FileBytes> bytes_;
  std::unique_ptr<viewer::LineIndex> index_;
  std::unique_ptr<viewer::Pager> pager_;
  viewer::Frame frame_;
};

TEST_F(PagerOnALargeScreen, TextFillsEveryRowButTheLastAndTheStatusTheWholeWidth) {
  // 40 rows leave 39 for text. The last page starts at 200 - 39 + 1 = 162, a page back from it is
  // 123, and half a page is 39 / 2 = 19 lines, rounded down.
  const con::Size big{100, 40};
  struct Case {
    const char* name;
    Keys keys;
    int first;
    const char8_t* at;
  } cases[] = {
      {"start", "", 1, u8"строки 1-39 из 200"},
      {"Space is 39 lines", " ", 40, u8"строки 40-78 из 200"},
      {"d is 19 lines", "d", 20, u8"строки 20-58 из 200"},
      {"G", "G", 162, u8"строки 162-200 из 200"},
      {"G b", "Gb", 123, u8"строки 123-161 из 200"},
      {"190g", "190g", 162, u8"строки 162-200 из 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(200);
    press(c.keys, big);
    ASSERT_EQ(frame_.columns, 100);
    ASSERT_EQ(frame_.rows, 40);
    for (int y = 1; y <= 39; ++y) {
      ASSERT_EQ(frame_line(y), c.first + y - 1) << y;
      ASSERT_EQ(frame_.attr_at(1, y), viewer::kTextAttr) << y;
    }
    const std::string status = frame_row(40);
    EXPECT_NE(status.find(cp(c.at)), std::string::npos) << utf8(status);
    // The hints are 29 characters with their closing blank and must end in column 100, so they
    // follow the right edge of the wider screen.
    EXPECT_EQ(status.substr(100 - 29), cp(u8"h: справка  Esc q F10: выход "));
    for (int x = 1; x <= 100; ++x) ASSERT_EQ(frame_.attr_at(x, 40), viewer::kStatusAttr) << x;
  }
}

TEST_F(PagerOnALargeScreen, SidewaysUsesTheWidth) {
  open(10);
  press({ext(con::kRight), ext(con::kRight), ext(con::kRight), ext(con::kRight), ext(con::kRight),
         ext(con::kRight), ext(con::kRight)},
        {100, 40});
  // 150 columns on a screen of 100: column 51 in screen column 1, at most.
  EXPECT_EQ(pager_->left(), 50);
  // "L5 text" takes only the first seven columns, so from column 51 on the line is all '='.
  EXPECT_EQ(frame_row(5), std::string(100, '='));
  EXPECT_NE(frame_row(40).find(cp(u8"колонки 51-150 из 150")), std::string::npos)
      << utf8(frame_row(40));

  // Back on 80 x 25 the same file reaches further sideways, and the screen shows 24 rows.
  press({ext(con::kRight), ext(con::kRight), ext(con::kRight), ext(con::kRight)}, {80, 25});
  // Four more steps of 8 from 50 would give 82, and the limit for 80 columns is 150 - 80 = 70.
  EXPECT_EQ(pager_->left(), 70);
  EXPECT_EQ(frame_.columns, 80);
  EXPECT_NE(frame_row(25).find(cp(u8"колонки 71-150 из 150")), std::string::npos)
      << utf8(frame_row(25));
  EXPECT_NE(frame_row(25).find(cp(u8"строки 1-10 из 10")), std::string::npos);
}

TEST_F(PagerOnALargeScreen, ASmallerScreenKeepsTheLastPageFull) {
  open(60);
  press("G", {100, 40});
  EXPECT_EQ(pager_->top(), 60 - 39);
  // Larger again: the top line moves up so that the last page stays full.
  press("", {120, 50});
  EXPECT_EQ(pager_->top(), 60 - 49);
  EXPECT_EQ(frame_line(49), 60);
  press("", {80, 25});
  EXPECT_EQ(pager_->top(), 60 - 49);  // smaller: the top line stays
  EXPECT_EQ(frame_line(1), 12);
}

TEST_F(PagerOnALargeScreen, TheHelpFitsTheSmallestScreenAndAnyLarger) {
  for (const con::Size size : {con::Size{80, 25}, con::Size{100, 40}}) {
    SCOPED_TRACE(size.columns);
    open(10);
    press("h", size);
    // Ends up as the last row with text above the status line. It has to lie in rows 21 to 24 on
    // both screens, so the help has the same room on the larger one as on the smallest.
    int last = 0;
    for (int y = 1; y < size.rows; ++y)
      if (trimmed(frame_row(y)) != "") last = y;
    EXPECT_GT(last, 20);
    EXPECT_LT(last, 25);
    EXPECT_NE(trimmed(frame_row(last)).find(cp(u8"Нажмите любую клавишу.")), std::string::npos);
    // No help row may be wider than 80 columns even where there are 100, or its end would be lost
    // on the smallest screen. The status row is left out, as it fills the whole width.
    for (int y = 1; y < size.rows; ++y) ASSERT_LE(trimmed(frame_row(y)).size(), 80u) << y;
  }
}

// ---- The wheel ---------------------------------------------------------------------------

struct WheelWatcher : MemoryBackend {
  // Notes each request in order instead of acting on it, so a test sees a missing, repeated or
  // misplaced one.
  void want_mouse(bool on) override { asked.push_back(on); }
  std::vector<bool> asked;
};

TEST_F(Pager, TheWheelIsReportedWhileThePagerRunsAndNotAfter) {
  const std::string path = report(66);
  {
    WheelWatcher mem;
    mem.keys({ext(con::kWheelDown), 'q'});
    EXPECT_EQ(viewer::run(path), 0);
    EXPECT_EQ(mem.asked, (std::vector<bool>{true, false}));
  }
  {
    WheelWatcher mem;  // ended by something else than a key that leaves
    mem.keys({ext(con::kWheelDown)});
    EXPECT_THROW(viewer::run(path), con::ScriptExhausted);
    // The exception passed through run, and the reports were still switched off on the way out.
    EXPECT_EQ(mem.asked, (std::vector<bool>{true, false}));
  }
}

}  // namespace
