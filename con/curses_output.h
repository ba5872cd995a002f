// The drawing comparison's output on a real terminal: each cell a character in the colours,
// bold, blink or reverse video that the palette shows its attribute with, sent with the strings
// of the terminal's own terminfo entry (read through curses, which itself never writes to the
// terminal). A frame is assembled in one buffer and written with one call; what the terminal's
// cursor and attributes are is remembered between frames, so a frame sends only what changes
// them. Only the con/curses_*.cpp files include <curses.h>; this header does not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "con/colours.h"
#include "con/terminal_drawing.h"

namespace con {

// A string capability of the terminal (curses must have loaded its entry) without its padding,
// or empty when the terminal lacks it.
std::string terminal_string(const char* name);

// The palette the terminal's colours allow (curses must have loaded its entry).
Palette terminal_palette();

class TerminalOutput final : public CellOutput {
 public:
  // Reads the strings it draws with from the terminal's entry (curses must have loaded it).
  void learn_terminal(Palette palette);
  // The terminal's size; the shifts are used only on a screen that covers all of it.
  void set_terminal_size(int columns, int rows);
  // Whether the terminal's driver sends a newline as CR LF (the output modes OPOST and ONLCR).
  void set_newline_returns(bool returns) { newline_returns_ = returns; }

  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) override;
  void end_frame(int x, int y, bool whole) override;
  bool erase_all() override;
  int shown_as(std::uint8_t ch, std::uint8_t attr) const override;
  bool looks_erased(std::uint8_t ch, std::uint8_t attr) const override;
  bool can_erase_to_end() const override { return !el_.empty(); }
  void erase_to_end(int x, int y) override;
  bool can_shift(int columns, int rows) const override;
  void insert_cell(int x, int y) override;
  void delete_cell(int x, int y) override;
  void insert_row(int y) override;
  void delete_row(int y) override;

  // Replaces whatever the terminal shows with `text` in its top row (the size notice).
  void show_notice(const std::wstring& text);
  // Bytes to send as they are (modes switched on and off), at the next flush.
  void send(std::string_view bytes) { out_ += bytes; }
  // Puts the terminal's attributes back to its own (before another program or the shell gets
  // it), when they may not be.
  void reset_attributes();
  // Another program had the terminal: where its cursor is and what attributes it has is not
  // known.
  void forget_state();
  // Writes everything assembled so far.
  void flush();

 private:
  void move_to(int x, int y);
  void send_blanks();
  void set_look(const CellLook& look);
  void use_erased_look() { set_look(erased_look_); }
  void append_utf8(char32_t cp);

  Palette palette_ = Palette::kMono;
  CellLook erased_look_;
  int pair_fg_[256] = {}, pair_bg_[256] = {};
  std::string cup_, home_, hpa_, clear_, el_, ech_, sgr0_, bold_, blink_, rev_, setaf_, setab_,
      csr_;
  std::string ich_, ich1_, dch_, dch1_, il_, il1_, dl_, dl1_;
  bool last_cell_scrolls_ = false;  // writing the bottom right cell scrolls the screen
  bool erases_in_colour_ = false;   // erased cells take the background colour set (bce)
  bool newline_returns_ = true;
  std::uint8_t glyph_width_[256] = {};
  int columns_ = 0, rows_ = 0;

  std::string out_;
  int at_x_ = -1, at_y_ = -1;  // the terminal's cursor; -1: not known
  CellLook look_;
  int fg_ = -1, bg_ = -1;  // the colours set; -1: the terminal's own or not known
  bool look_known_ = false;
  // Blanks put but not yet sent, from (blanks_x_, at_y_) in the look set: a long run of them
  // goes out as one erase.
  int blanks_ = 0, blanks_x_ = 0;
};

}  // namespace con
