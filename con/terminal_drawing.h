// The terminal backend's drawing comparison: the console's cell model against what the
// terminal shows, so a frame sends only the cells that changed, and the frame goes out in one
// piece. What a cell looks like on the terminal and how it is sent is the output's business;
// the comparison runs the same on curses and on a test's fake output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "con/console.h"

namespace con {

// Where a frame goes. Positions are 0-based: column x of 0..79, row y of 0..24.
class CellOutput {
 public:
  virtual ~CellOutput() = default;
  // Cell (x, y) is to show the CP866 character `ch` in the DOS attribute `attr`.
  virtual void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) = 0;
  // The frame is complete: the cursor goes to (x, y) and everything put is sent. `whole`: what
  // the terminal shows is not known, so the frame replaces all of it.
  virtual void end_frame(int x, int y, bool whole) = 0;
};

// What the terminal shows, as far as this program drew it.
class ShownScreen {
 public:
  // The terminal's content is not known (a new screen, another program ran, a new size): the
  // next frame puts every cell.
  void forget() { known_ = false; }

  // Puts the cells of `screen` that differ from what is shown (all of them while nothing is
  // known) and ends the frame, when a cell or the cursor changed; returns whether it did.
  bool draw(const Screen& screen, CellOutput& out);

 private:
  Screen shown_{};
  bool known_ = false;
};

// A terminfo string without its padding marks ("$<5>", "$<2*/>"), which only a real tputs
// understands; every other byte as it is.
std::string without_padding(std::string_view s);

}  // namespace con
