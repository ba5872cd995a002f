// The console's cell model: output window, cursor, attribute and the colour text buffer.
// Behaves like the DOS console library: writes wrap at the window's right edge and scroll the
// window at its bottom; '\n' is a line feed only, '\r' a carriage return.
#include "con/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace con {
namespace {

struct State {
  Screen screen;
  Rect win{1, 1, kColumns, kRows};
  int attr = 0x07;
  int pending_scan = -1;  // scan code owed to the next getch()
  Backend* backend = nullptr;
  std::string log;
  State() { clear_all(); }
  void clear_all() {
    for (std::size_t i = 0; i < screen.cells.size(); i += 2) {
      screen.cells[i] = ' ';
      screen.cells[i + 1] = 0x07;
    }
    screen.cursor_x = screen.cursor_y = 1;
  }
  Rect whole() const { return {1, 1, screen.columns, screen.rows}; }
};

State& st() {
  static State s;
  return s;
}

std::uint8_t* cell(int x, int y) {
  Screen& s = st().screen;
  return &s.cells[static_cast<std::size_t>(cell_offset(x, y, s.columns))];
}

void fill_row(int y, int left, int right, int attr) {
  for (int x = left; x <= right; ++x) {
    cell(x, y)[0] = ' ';
    cell(x, y)[1] = static_cast<std::uint8_t>(attr);
  }
}

// Scrolls the rectangle up one row, blanking its bottom row in `attr`.
void scroll_up(const Rect& r, int attr) {
  const std::size_t width = static_cast<std::size_t>(r.right - r.left + 1) * 2;
  for (int y = r.top; y < r.bottom; ++y) std::memmove(cell(r.left, y), cell(r.left, y + 1), width);
  fill_row(r.bottom, r.left, r.right, attr);
}

bool valid_rect(int left, int top, int right, int bottom) {
  const Screen& s = st().screen;
  return left >= 1 && top >= 1 && right <= s.columns && bottom <= s.rows && left <= right &&
         top <= bottom;
}

}  // namespace

void set_backend(Backend* b) { st().backend = b; }
Backend* backend() { return st().backend; }

void print_ending(const ProgramEnd& end) {
  std::FILE* stream = end.stream == ProgramEnd::kStandardOutput ? stdout : stderr;
  std::fputs(end.message.c_str(), stream);
  std::fflush(stream);
}

void reset() {
  State& s = st();
  s.screen.columns = kColumns;
  s.screen.rows = kRows;
  s.screen.cells = CellBytes(kBufferSize);
  s.clear_all();
  s.win = s.whole();
  s.attr = 0x07;
  s.pending_scan = -1;
  s.log.clear();
}

Size screen_size() { return {st().screen.columns, st().screen.rows}; }

void resize_screen(Size size) {
  State& s = st();
  size.columns = size.columns < kColumns ? kColumns : size.columns;
  size.rows = size.rows < kRows ? kRows : size.rows;
  Screen& screen = s.screen;
  if (size.columns == screen.columns && size.rows == screen.rows) return;
  const bool whole_window = s.win.left == 1 && s.win.top == 1 && s.win.right == screen.columns &&
                            s.win.bottom == screen.rows;
  CellBytes cells(static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows) * 2);
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  const int shared_columns = size.columns < screen.columns ? size.columns : screen.columns;
  const int shared_rows = size.rows < screen.rows ? size.rows : screen.rows;
  for (int y = 0; y < shared_rows; ++y)
    std::memcpy(
        &cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.columns) * 2],
        &screen.cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.columns) * 2],
        static_cast<std::size_t>(shared_columns) * 2);
  screen.cells = std::move(cells);
  screen.columns = size.columns;
  screen.rows = size.rows;
  if (whole_window) {
    s.win = s.whole();
  } else {
    if (s.win.right > size.columns) s.win.right = size.columns;
    if (s.win.bottom > size.rows) s.win.bottom = size.rows;
    if (s.win.left > s.win.right || s.win.top > s.win.bottom) s.win = s.whole();
  }
  if (screen.cursor_x > s.win.right) screen.cursor_x = s.win.right;
  if (screen.cursor_y > s.win.bottom) screen.cursor_y = s.win.bottom;
  if (screen.cursor_x < s.win.left) screen.cursor_x = s.win.left;
  if (screen.cursor_y < s.win.top) screen.cursor_y = s.win.top;
}

void window(int left, int top, int right, int bottom) {
  if (!valid_rect(left, top, right, bottom)) return;
  st().win = {left, top, right, bottom};
  st().screen.cursor_x = left;
  st().screen.cursor_y = top;
}

void gotoxy(int x, int y) {
  State& s = st();
  const int ax = s.win.left + x - 1, ay = s.win.top + y - 1;
  if (x < 1 || y < 1 || ax > s.win.right || ay > s.win.bottom) return;
  s.screen.cursor_x = ax;
  s.screen.cursor_y = ay;
}

int wherex() { return st().screen.cursor_x - st().win.left + 1; }
int wherey() { return st().screen.cursor_y - st().win.top + 1; }

void textattr(int attr) { st().attr = attr & 0xFF; }
int current_attr() { return st().attr; }

void clrscr() {
  State& s = st();
  for (int y = s.win.top; y <= s.win.bottom; ++y) fill_row(y, s.win.left, s.win.right, s.attr);
  s.screen.cursor_x = s.win.left;
  s.screen.cursor_y = s.win.top;
}

void putch(int c) {
  State& s = st();
  int& x = s.screen.cursor_x;
  int& y = s.screen.cursor_y;
  const unsigned char ch = static_cast<unsigned char>(c & 0xFF);
  switch (ch) {
    case '\a':
      return;
    case '\b':
      if (x > s.win.left) --x;
      return;
    case '\r':
      x = s.win.left;
      return;
    case '\n':
      break;
    default:
      cell(x, y)[0] = ch;
      cell(x, y)[1] = static_cast<std::uint8_t>(s.attr);
      if (++x <= s.win.right) return;
      x = s.win.left;
      break;
  }
  // Line feed: next row, scrolling the window at its bottom.
  if (y < s.win.bottom)
    ++y;
  else
    scroll_up(s.win, s.attr);
}

void cputs(const char* text) {
  for (; *text; ++text) putch(static_cast<unsigned char>(*text));
}

int cprintf(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return n;
  cputs(buf);
  // vsnprintf counts what the whole text would have been; what reached the screen ends at the
  // cut, or at a NUL a %c put inside it.
  return static_cast<int>(std::strlen(buf));
}

void gettext(int left, int top, int right, int bottom, void* buffer) {
  if (!valid_rect(left, top, right, bottom)) return;
  auto* out = static_cast<std::uint8_t*>(buffer);
  const std::size_t width = static_cast<std::size_t>(right - left + 1) * 2;
  for (int y = top; y <= bottom; ++y, out += width) std::memcpy(out, cell(left, y), width);
}

void puttext(int left, int top, int right, int bottom, const void* buffer) {
  if (!valid_rect(left, top, right, bottom)) return;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  const std::size_t width = static_cast<std::size_t>(right - left + 1) * 2;
  for (int y = top; y <= bottom; ++y, in += width) std::memcpy(cell(left, y), in, width);
}

int getch() {
  State& s = st();
  if (s.pending_scan >= 0) {
    const int scan = s.pending_scan;
    s.pending_scan = -1;
    return scan;
  }
  if (!s.backend) throw NoKeyboard();
  const int key = s.backend->read_key(s.screen);
  if (is_ext(key)) {
    s.pending_scan = key & 0xFF;
    return 0;
  }
  return key;
}

std::uint8_t* text_buffer() { return st().screen.cells.data(); }
const Screen& screen() { return st().screen; }
Rect output_window() { return st().win; }

void stdout_write(const char* text) {
  State& s = st();
  if (!s.backend) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    return;
  }
  s.log += text;
  // Teletype output: the whole screen, the cells keep their attributes.
  const Rect whole = s.whole();
  int& x = s.screen.cursor_x;
  int& y = s.screen.cursor_y;
  for (; *text; ++text) {
    const unsigned char ch = static_cast<unsigned char>(*text);
    bool line_feed = false;
    if (ch == '\n') {  // text mode: a newline is CR LF
      x = 1;
      line_feed = true;
    } else if (ch == '\r') {
      x = 1;
    } else {
      cell(x, y)[0] = ch;
      if (++x > whole.right) {
        x = 1;
        line_feed = true;
      }
    }
    if (line_feed) {
      if (y < whole.bottom)
        ++y;
      else
        scroll_up(whole, cell(1, whole.bottom)[1]);
    }
  }
}

std::string& stdout_log() { return st().log; }

}  // namespace con
