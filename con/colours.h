// How a DOS attribute byte is shown on a terminal: colour pair, bold, blink, reverse.
//
// A DOS attribute has the foreground in bits 0-3 (bit 3 bright), the background in bits 4-6 and
// blink in bit 7. DOS numbers its colours blue = 1, green = 2, red = 4; the terminal's colour
// numbers (ANSI, as curses uses them) have red = 1, green = 2, blue = 4, so bits 0 and 2 swap.
// Pure arithmetic: the terminal backend asks curses what the terminal has and draws with it.
#pragma once

#include <cstdint>
#include <vector>

namespace con {

// What the terminal can show.
enum class Palette {
  kMono,     // no colours: bright as bold, dark text on a lighter background as reverse video
  kEight,    // 8 colours: the bright foregrounds as bold on the dark ones
  kSixteen,  // 16 colours or more: every foreground its own colour
};

Palette choose_palette(bool has_colours, int colours, int colour_pairs);

// DOS colour 0..15 -> the terminal's colour number 0..15.
constexpr int ansi_colour(int dos) {
  return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2) | (dos & 8);
}

// How one attribute is drawn. `pair` is a curses colour pair number (0 in mono).
struct CellLook {
  int pair = 0;
  bool bold = false, blink = false, reverse = false;
  bool operator==(const CellLook&) const = default;
};

CellLook look_of(std::uint8_t attr, Palette palette);

// The attribute a blank cell is drawn with. A blank on black shows nothing of its foreground,
// so in colour it becomes the terminal's own blank (light grey on black, no blink), which the
// terminal can clear to instead of being sent spaces. Other blanks keep their attribute, so a
// run of text and blanks in a window stays in one colour pair. On a monochrome terminal the
// foreground decides reverse video: kept as it is.
std::uint8_t blank_attr(std::uint8_t attr, Palette palette);

// The colour pairs a palette draws with, to be set up once: pair -> (foreground, background).
// Pair 0, which curses does not let a program set, is white on black.
struct PairColours {
  int pair, fg, bg;
};
std::vector<PairColours> pairs_of(Palette palette);

}  // namespace con
