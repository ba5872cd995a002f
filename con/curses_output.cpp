// The drawing comparison's output on curses, and the colour pairs it draws with.
#define NCURSES_NOMACROS
#include <curses.h>
// curses.h is the only terminal header: never term.h.

#include "con/curses_output.h"
#include "record/cp866.h"

namespace con {

Palette set_up_colours() {
  if (!::has_colors()) return Palette::kMono;
  ::start_color();
  const Palette palette = choose_palette(true, COLORS, COLOR_PAIRS);
  // White on black is drawn with pair 0, so pair 0 must be that and not whatever colours the
  // terminal's window has (curses' own assumption, made certain).
  ::assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (const PairColours& p : pairs_of(palette))
    ::init_pair(static_cast<short>(p.pair), static_cast<short>(p.fg), static_cast<short>(p.bg));
  return palette;
}

void CursesOutput::put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) {
  const bool blank = ch == ' ' || ch == 0x00 || ch == 0xFF;
  const CellLook look = look_of(blank ? blank_attr(attr, palette_) : attr, palette_);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  const wchar_t glyph[2] = {static_cast<wchar_t>(cp866::to_unicode(ch)), L'\0'};
  cchar_t cell;
  ::setcchar(&cell, glyph, attrs, static_cast<short>(look.pair), nullptr);
  // The bottom right cell reports an error (the cursor cannot move on) but is written.
  ::mvwadd_wch(stdscr, y, x, &cell);
}

void CursesOutput::end_frame(int x, int y, bool whole) {
  if (whole) ::clearok(curscr, TRUE);  // what the terminal shows is not what curses thinks
  ::wmove(stdscr, y, x);
  ::wrefresh(stdscr);
}

void CursesOutput::show_notice(const std::wstring& text) {
  ::werase(stdscr);
  ::mvwaddnwstr(stdscr, 0, 0, text.c_str(), -1);
  ::clearok(curscr, TRUE);
  ::wrefresh(stdscr);
}

}  // namespace con
