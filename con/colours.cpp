// DOS attributes -> terminal colours. Bit 7 (blink) is shown as blink, as a DOS screen does by
// default; the program itself never sets it.
#include "con/colours.h"

namespace con {
namespace {

// White on black, the commonest look, is pair 0, the look an erased cell has. On eight colours
// this is also a necessity: 64 combinations, and a terminal of 64 colour pairs counts pair 0 among
// them, so only pairs 1..63 can be other combinations. Black on black takes the place that white
// on black would have had.
constexpr int kWhiteOnBlack = 0x07;

int sixteen_colour_pair(int attr) {
  const int a = attr & 0x7F;
  return a == kWhiteOnBlack ? 0 : a == 0 ? 1 + kWhiteOnBlack : 1 + a;
}

int eight_colour_pair(int fg, int bg) {
  const int n = bg * 8 + fg;  // terminal colour numbers: white is 7, black 0
  return n == 7 ? 0 : n == 0 ? 7 : n;
}

// Rough lightness of a DOS colour (blue darkest, then red, green), for telling apart on a
// monochrome terminal what is dark on light.
int lightness(int dos) { return ((dos & 1) | (dos & 4) >> 1 | (dos & 2) << 1) + (dos & 8); }

}  // namespace

Palette choose_palette(bool has_colours, int colours, int colour_pairs) {
  if (!has_colours || colours < 8) return Palette::kMono;
  if (colours >= 16 && colour_pairs >= 129) return Palette::kSixteen;
  if (colour_pairs >= 64) return Palette::kEight;
  return Palette::kMono;
}

CellLook look_of(std::uint8_t attr, Palette palette) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  switch (palette) {
    case Palette::kSixteen:
      look.pair = sixteen_colour_pair(attr);
      break;
    case Palette::kEight:
      look.pair = eight_colour_pair(ansi_colour(fg & 7), ansi_colour(bg));
      look.bold = (fg & 8) != 0;
      break;
    case Palette::kMono:
      look.bold = (fg & 8) != 0;
      look.reverse = lightness(bg) > lightness(fg);
      break;
  }
  return look;
}

std::uint8_t blank_attr(std::uint8_t attr, Palette palette) {
  if (palette == Palette::kMono || (attr & 0x70) != 0) return attr;
  return 0x07;
}

std::vector<PairColours> pairs_of(Palette palette) {
  std::vector<PairColours> pairs;
  if (palette == Palette::kSixteen) {
    for (int a = 0; a < 0x80; ++a)
      if (const int pair = sixteen_colour_pair(a); pair != 0)
        pairs.push_back({pair, ansi_colour(a & 0x0F), ansi_colour(a >> 4)});
  } else if (palette == Palette::kEight) {
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (const int pair = eight_colour_pair(fg, bg); pair != 0) pairs.push_back({pair, fg, bg});
  }
  return pairs;
}

}  // namespace con
