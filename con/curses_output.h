// The drawing comparison's output on curses: each cell a wide character in its colour pair with
// bold, blink or reverse as the palette shows the attribute; a frame is one refresh. Only the
// con/curses_*.cpp files include <curses.h>; this header does not.
#pragma once

#include <cstdint>
#include <string>

#include "con/colours.h"
#include "con/terminal_drawing.h"

namespace con {

// Sets up the colour pairs the terminal can show and returns the palette they make.
Palette set_up_colours();

class CursesOutput final : public CellOutput {
 public:
  void set_palette(Palette palette) { palette_ = palette; }
  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) override;
  void end_frame(int x, int y, bool whole) override;
  // Replaces whatever the terminal shows with `text` in its top row (the size notice).
  void show_notice(const std::wstring& text);

 private:
  Palette palette_ = Palette::kMono;
};

}  // namespace con
