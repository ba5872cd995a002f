// The viewer's screen and keys.
#include "viewer/pager.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "viewer/document.h"
#include "record/cp866.h"

namespace viewer {
namespace {

// One row of the screen, written cell by cell into the text buffer: cputs would scroll the
// screen on reaching the bottom-right cell of the status line.
void put_row(int y, std::string_view text, int attr) {
  std::uint8_t* cell = con::text_buffer() + (y - 1) * con::kColumns * 2;
  for (int x = 0; x < con::kColumns; ++x) {
    const std::size_t i = static_cast<std::size_t>(x);
    cell[2 * i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
    cell[2 * i + 1] = static_cast<std::uint8_t>(attr);
  }
}

// The status line: the name and the position on the left, the keys that leave on the right
// while there is room. A name too long for the line loses its beginning rather than the
// position hiding behind it. Its texts are CP866, like every text on the screen.
void put_status(std::string name, const std::string& where, std::string_view hint) {
  static constexpr std::size_t kWidth = con::kColumns;
  if (name.size() + where.size() > kWidth) {
    const std::size_t keep = kWidth > where.size() + 2 ? kWidth - where.size() - 2 : 0;
    name = " <" + name.substr(name.size() - keep);
  }
  std::string row = name + where;
  if (row.size() + 2 + hint.size() + 1 <= kWidth) {  // two blanks apart, one at the end
    row.resize(kWidth - hint.size() - 1, ' ');
    row += hint;
    row += ' ';
  }
  put_row(con::kRows, row, kStatusAttr);
}

const std::string_view kLeaveKeys = u8"Esc q F10: выход"_866;

// A key as one code: 1..255 for a plain key, con::ext(scan) for an extended one, so that a
// plain 'D' (0x44) is never taken for F10 (scan code 0x44).
int read_key() {
  const int c = con::getch();
  return c == 0 ? con::ext(con::getch()) : c;
}

// The name as the status line shows it: the argument comes in the terminal's UTF-8, the cells
// hold CP866.
std::string shown_name(const std::string& path) { return " " + cp866::from_utf8(path); }

struct Pager {
  std::string name;
  std::vector<std::string> lines;
  int top = 0;   // index of the line in row 1
  int left = 0;  // index of the column in screen column 1
  int widest = 0;

  int count() const { return static_cast<int>(lines.size()); }
  int last_top() const { return std::max(0, count() - kTextRows); }
  int last_left() const { return std::max(0, widest - con::kColumns); }

  void draw() const {
    for (int row = 0; row < kTextRows; ++row) {
      std::string_view text;
      if (top + row < count()) {
        text = lines[static_cast<std::size_t>(top + row)];
        text.remove_prefix(std::min(text.size(), static_cast<std::size_t>(left)));
      }
      put_row(row + 1, text, kTextAttr);
    }
    std::string where = "  ";
    if (count() == 0) {
      where += u8"пусто"_866;
    } else {
      where += u8"строки "_866 + std::to_string(top + 1) + "-" +
               std::to_string(std::min(top + kTextRows, count())) + u8" из "_866 +
               std::to_string(count());
    }
    if (last_left() > 0)
      where += u8"  колонки "_866 + std::to_string(left + 1) + "-" +
               std::to_string(left + con::kColumns) + u8" из "_866 + std::to_string(widest);
    put_status(name, where, kLeaveKeys);
    con::gotoxy(1, con::kRows);
  }

  // Applies one key; false when the key leaves the viewer.
  bool press(int key) {
    switch (key) {
      case con::kEsc:
      case 'q':
      case 'Q':
      case 0xA9:  // 'й' and 'Й' (CP866): the q key with the Russian layout active
      case 0x89:
      case con::ext(con::kF10):
        return false;
      case con::ext(con::kUp):
        --top;
        break;
      case con::ext(con::kDown):
        ++top;
        break;
      case con::ext(con::kPgUp):
        top -= kTextRows;
        break;
      case con::ext(con::kPgDn):
        top += kTextRows;
        break;
      case con::ext(con::kHome):
        top = 0;
        left = 0;
        break;
      case con::ext(con::kEnd):
        top = last_top();
        break;
      case con::ext(con::kLeft):
        left -= kSideStep;
        break;
      case con::ext(con::kRight):
        left += kSideStep;
        break;
      default:
        break;
    }
    top = std::clamp(top, 0, last_top());
    left = std::clamp(left, 0, last_left());
    return true;
  }
};

int show_failure(const std::string& path, const std::string& reason) {
  for (int y = 1; y < con::kRows; ++y) put_row(y, {}, kTextAttr);
  // The name and the reason on rows of their own, so that a long name does not hide why.
  put_row(2, u8" Не удалось показать файл"_866, kTextAttr);
  put_row(3, " " + cp866::from_utf8(path), kTextAttr);
  put_row(4, " " + cp866::from_utf8(reason), kTextAttr);
  put_row(6, u8" Нажмите любую клавишу."_866, kTextAttr);
  put_status(shown_name(path), u8"  не показан"_866, u8"любая клавиша: выход"_866);
  con::gotoxy(1, con::kRows);
  read_key();
  return 1;
}

}  // namespace

int run(const std::string& path) {
  std::string bytes, reason;
  if (!read_file(path, bytes, reason)) return show_failure(path, reason);
  Pager pager{shown_name(path), screen_lines(bytes)};
  for (const std::string& line : pager.lines)
    pager.widest = std::max(pager.widest, static_cast<int>(line.size()));
  do pager.draw();
  while (pager.press(read_key()));
  return 0;
}

}  // namespace viewer
