// The drawing comparison, and terminfo strings made fit to write without tputs.
#include "con/terminal_drawing.h"

namespace con {

bool ShownScreen::draw(const Screen& screen, CellOutput& out) {
  const bool whole = !known_;
  bool changed = whole || screen.cursor_x != shown_.cursor_x || screen.cursor_y != shown_.cursor_y;
  for (int i = 0; i < kBufferSize; i += 2) {
    if (!whole && screen.cells[i] == shown_.cells[i] && screen.cells[i + 1] == shown_.cells[i + 1])
      continue;
    const int cell = i / 2;
    out.put_cell(cell % kColumns, cell / kColumns, screen.cells[i], screen.cells[i + 1]);
    changed = true;
  }
  if (!changed) return false;
  shown_ = screen;
  known_ = true;
  out.end_frame(screen.cursor_x - 1, screen.cursor_y - 1, whole);
  return true;
}

std::string without_padding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace con
