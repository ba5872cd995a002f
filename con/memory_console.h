// The memory backend: the console for tests. Keys are scripted in advance; every cell and the
// cursor can be read. Reading past the end of the script throws ScriptExhausted, so a test that
// would wait for a key fails instead of hanging. It can stand for a terminal of any size, and
// for one that is resized between two keys.
#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "con/console.h"

namespace con {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waited for a key the script does not have") {}
};

class MemoryBackend : public Backend {
 public:
  // Resets the console model and installs this backend; the destructor uninstalls it.
  MemoryBackend();
  // The same, with a cell model of `size` (at least 80 x 25), as a whole terminal of that size.
  explicit MemoryBackend(Size size);
  ~MemoryBackend() override;
  MemoryBackend(const MemoryBackend&) = delete;
  MemoryBackend& operator=(const MemoryBackend&) = delete;

  // Appends keys: 1..255 plain, ext(scan) extended.
  void keys(std::initializer_list<int> codes);
  // Appends the CP866 bytes of a text as plain keys.
  void type(const std::string& cp866_text);
  std::size_t keys_left() const { return script_.size(); }
  // Appends a resize of the terminal to `size`: that wait resizes the cell model and returns
  // ext(kResize), as the terminal backend does when it follows the terminal's size.
  void resize(Size size);

  int read_key(const Screen& screen) override;
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }

  int waits = 0;  // number of read_key calls
  int suspends = 0, resumes = 0;
  int mouse_wanted = -1;  // the last want_mouse: -1 never called, 0 off, 1 on
  void want_mouse(bool on) override { mouse_wanted = on ? 1 : 0; }

  // Reading the screen. Columns and rows are absolute, 1-based.
  static unsigned char char_at(int x, int y);
  static unsigned char attr_at(int x, int y);
  // `width` cells of row y from column x, as CP866 bytes / as UTF-8.
  static std::string text_at(int x, int y, int width);
  static std::string utf8_at(int x, int y, int width);
  static int cursor_x() { return screen().cursor_x; }
  static int cursor_y() { return screen().cursor_y; }

 private:
  std::deque<int> script_;
  std::deque<Size> resizes_;  // the sizes of the ext(kResize) entries of the script, in order
};

}  // namespace con
