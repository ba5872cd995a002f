// The terminal backend's drawing comparison: the console's cell model against what the
// terminal shows, so a frame sends only the cells that changed, and the frame goes out in one
// piece. Where rows or parts of a row moved by one (a window moved one cell with Ctrl+arrows, a
// text scrolled one line), it lets the terminal shift what it shows instead of sending every
// cell again. What a cell looks like on the terminal and how it is sent is the output's
// business; the comparison runs the same on a real terminal and on a test's fake output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "con/console.h"

namespace con {

// Where a frame goes. Positions are 0-based: column x of 0..columns-1, row y of 0..rows-1.
class CellOutput {
 public:
  virtual ~CellOutput() = default;
  // Cell (x, y) is to show the CP866 character `ch` in the DOS attribute `attr`.
  virtual void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) = 0;
  // The frame is complete: the cursor goes to (x, y) and everything put is sent. `whole`: what
  // the terminal shows was not known, so the frame replaced all of it.
  virtual void end_frame(int x, int y, bool whole) = 0;

  // The cell (ch, attr) as the terminal shows it, as ch | attr << 8: cells that look alike (a
  // blank shows only its background) give the same value, which put_cell shows as they are.
  virtual int shown_as(std::uint8_t ch, std::uint8_t attr) const { return ch | attr << 8; }
  // A whole frame begins: erases the terminal and returns true, or returns false when it cannot
  // (then every cell is put).
  virtual bool erase_all() { return false; }
  // Whether the cell (ch, attr) looks like a cell the terminal erased, as erase_all and the
  // shifts below leave it.
  virtual bool looks_erased(std::uint8_t, std::uint8_t) const { return false; }
  // Whether erase_to_end can be used; it erases row y from column x to its end.
  virtual bool can_erase_to_end() const { return false; }
  virtual void erase_to_end(int, int) {}
  // Whether the shifts below can be used for a screen of `columns` x `rows`.
  virtual bool can_shift(int /*columns*/, int /*rows*/) const { return false; }
  // Row y from column x to its end moves one cell right, its last cell lost, and (x, y) is
  // erased; or moves one cell left from column x + 1, cell (x, y) lost and the last erased.
  virtual void insert_cell(int, int) {}
  virtual void delete_cell(int, int) {}
  // Rows y to the last move one row down, the last lost, and row y is erased; or rows y + 1 to
  // the last move one row up, row y lost and the last erased.
  virtual void insert_row(int) {}
  virtual void delete_row(int) {}
};

// What the terminal shows, as far as this program drew it.
class ShownScreen {
 public:
  // The terminal's content is not known (a new screen, another program ran, a new size): the
  // next frame replaces all of it.
  void forget() { known_ = false; }

  // Sends the cells of `screen` that differ from what is shown (all of them while nothing is
  // known), shifting rows and cells where that is cheaper, and ends the frame, when a cell or
  // the cursor changed; returns whether it did.
  bool draw(const Screen& screen, CellOutput& out);

 private:
  Screen shown_{};
  bool known_ = false;
};

// A terminfo string without its padding marks ("$<5>", "$<2*/>"), which only a real tputs
// understands; every other byte as it is.
std::string without_padding(std::string_view s);

}  // namespace con
