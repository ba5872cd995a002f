// Console services: the 80 x 25 colour text screen the window library draws on.
//
// The screen is a cell model, a character byte (CP866) and an attribute byte per cell, laid out
// like the colour text buffer of a PC: cell (column, row) at byte ((row-1)*80 + column-1)*2.
// It is 80 x 25 unless a program asks for the whole terminal (the viewer does, the calculator
// never): then it has the terminal's size, at least 80 x 25, and rows of screen_size().columns
// cells.
// All drawing goes into the model; a backend shows it when the program waits for a key (the
// terminal backend) or keeps it for a test to read (the memory backend).
//
// The calls keep their DOS console names inside namespace con: `gettext` would clash with the
// C library's message catalogue, and curses has macros called getch, clear, move and refresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace con {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kBufferSize = kColumns * kRows * 2;  // 4000 bytes

// Plain key codes in use.
inline constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
// Scan codes of the extended keys (read as 0, then the scan code), as the PC BIOS gives them.
inline constexpr int kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                     kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
inline constexpr int kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
                     kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
inline constexpr int kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlUp = 0x8D, kCtrlDown = 0x91,
                     kCtrlHome = 0x77, kCtrlEnd = 0x75, kCtrlPgUp = 0x84, kCtrlPgDn = 0x76,
                     kCtrlIns = 0x92, kCtrlDel = 0x93;
// The mouse wheel, one code a notch. The PC keyboard has no such keys, so these are scan codes
// its BIOS never gives (it stops at 0xA6, Alt with the keypad's Enter): no screen that knows
// only the keyboard's codes takes a turn of the wheel for a key of its own.
inline constexpr int kWheelUp = 0xB0, kWheelDown = 0xB1;
// Not a key of the PC: the terminal changed size and the cell model with it (only while the model
// follows the terminal's size), so the screen must be laid out again.
inline constexpr int kResize = 0xF0;

// A key as a backend delivers it: 1..255 for a plain key, ext(scan) for an extended one.
constexpr int ext(int scan) { return 0x100 | scan; }
constexpr bool is_ext(int key) { return key >= 0x100; }

// The size of the cell model in cells.
struct Size {
  int columns, rows;
};

// The bytes of the cells, 2 a cell, of whatever size the screen has; read and written as the
// PC's text buffer is, through a pointer to its first byte.
class CellBytes {
 public:
  CellBytes() : bytes_(kBufferSize) {}
  explicit CellBytes(std::size_t size) : bytes_(size) {}
  operator std::uint8_t*() { return bytes_.data(); }
  operator const std::uint8_t*() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool operator==(const CellBytes&) const = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

// What the console shows: the cells, row by row, and the visible cursor (absolute, 1-based).
struct Screen {
  int columns = kColumns, rows = kRows;
  CellBytes cells;
  int cursor_x = 1, cursor_y = 1;
};

// Where the screen goes and where the keys come from.
class Backend {
 public:
  virtual ~Backend() = default;
  // Shows `screen` and waits for one key (1..255, or ext(scan)).
  virtual int read_key(const Screen& screen) = 0;
  // Hands the terminal to another program, and takes it back.
  virtual void suspend() {}
  virtual void resume() {}
  // Asks the terminal to report the mouse wheel (true) or to stop (false); a backend that
  // cannot does nothing.
  virtual void want_mouse(bool) {}
};

// Installs the backend that getch() reads from; nullptr: none (no screen taken).
void set_backend(Backend* backend);
Backend* backend();

// Thrown where the program cannot go on: the terminal cannot be taken, a terminating signal
// came, the heap has no room for a window. Nothing below the program's entry ends the program:
// the entry catches this, gives the terminal back, writes the message with print_ending() and
// ends with `status`.
struct ProgramEnd {
  enum Stream { kStandardOutput, kStandardError };
  int status;
  std::string message;  // may be empty: nothing is written
  Stream stream = kStandardError;
};
// Writes the message of `end` to its stream, as it is (no newline added), and flushes it.
void print_ending(const ProgramEnd& end);

// getch() with no backend installed: nothing could ever answer the wait, so it is a fault of
// the program (a screen run before the terminal is taken), not a key.
struct NoKeyboard : std::logic_error {
  NoKeyboard() : std::logic_error("a key was awaited with no keyboard: no console backend") {}
};

// Resets the model to the start-up state: 80 x 25 blank cells in attribute 0x07, whole-screen
// window, cursor at (1, 1), attribute 0x07, no pending scan code.
void reset();

// The size of the cell model: 80 x 25, or the terminal's while the model follows it.
Size screen_size();
// Gives the cell model a new size, at least 80 x 25 (a backend that follows the terminal's size
// calls it): the cells both sizes share keep what they hold, new cells are blanks in 0x07, a
// whole-screen output window stays whole (another is cut to the new screen) and the cursor stays
// inside it.
void resize_screen(Size size);

// The DOS console calls. Positions are window-relative unless said otherwise.
void window(int left, int top, int right, int bottom);  // absolute, inclusive
void gotoxy(int x, int y);
int wherex();
int wherey();
void textattr(int attr);
int current_attr();
void clrscr();
void putch(int c);  // the low byte of c
void cputs(const char* s);
// Formats into at most 511 characters (the rest is cut off) and writes them as cputs does.
// Returns the number of characters written, or a negative number when the format failed and
// nothing was written.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copy a rectangle's cell image (absolute, inclusive coordinates) out of / into the screen.
void gettext(int left, int top, int right, int bottom, void* buffer);
void puttext(int left, int top, int right, int bottom, const void* buffer);
// Waits for a key: 1..255, or 0 and then the scan code at the next call. The scan code owed is
// returned without a backend; a wait with no backend installed throws NoKeyboard.
int getch();

// The colour text buffer itself, for single-cell access: rows of screen_size().columns cells.
std::uint8_t* text_buffer();
// Where cell (x, y) (absolute, 1-based) starts in a buffer laid out like the screen: its
// character, then its attribute.
// `columns` is the buffer's width: the calculator's 80, or screen_size().columns for the screen.
constexpr int cell_offset(int x, int y, int columns = kColumns) {
  return ((y - 1) * columns + x - 1) * 2;
}
inline std::uint8_t* cell_at(int x, int y) {
  return text_buffer() + cell_offset(x, y, screen_size().columns);
}
const Screen& screen();

// The output window, in absolute coordinates.
struct Rect {
  int left, top, right, bottom;
};
Rect output_window();

// Standard output of the program. With a backend installed the screen is taken, so the text
// appears on the console as DOS teletype output does (at the cursor, keeping the attributes of
// the cells, a newline going to column 1 of the next row, the whole screen scrolling at the
// bottom) and is also kept in stdout_log() for tests; without one it goes to the real stdout.
void stdout_write(const char* text);
std::string& stdout_log();

}  // namespace con
