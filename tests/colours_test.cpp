// DOS attributes -> terminal colours on 16-colour, 8-colour and monochrome terminals.
#include "con/colours.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

using con::Palette;

// Terminal colour numbers (ANSI order).
enum { kBlack, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan, kWhite, kBright = 8 };

// What the terminal shows for an attribute: the colours of the pair it is drawn with.
struct Shown {
  int fg, bg;
  bool bold;
  bool operator==(const Shown&) const = default;
};

Shown shown(std::uint8_t attr, Palette palette) {
  std::map<int, std::pair<int, int>> pairs;
  pairs[0] = {kWhite, kBlack};  // the terminal's defaults, as the backend sets them
  for (const con::PairColours& p : con::pairs_of(palette)) {
    EXPECT_EQ(pairs.count(p.pair), 0u) << "pair " << p.pair << " set twice";
    pairs[p.pair] = {p.fg, p.bg};
  }
  const con::CellLook look = con::look_of(attr, palette);
  EXPECT_EQ(pairs.count(look.pair), 1u) << "pair " << look.pair << " never set up";
  return {pairs[look.pair].first, pairs[look.pair].second, look.bold};
}

struct Case {
  std::uint8_t attr;
  Shown sixteen, eight;
};

TEST(Colours, TheAttributesInUseOnSixteenAndEightColours) {
  const Case cases[] = {
      {0x07, {kWhite, kBlack, false}, {kWhite, kBlack, false}},
      {0x00, {kBlack, kBlack, false}, {kBlack, kBlack, false}},
      {0x08, {kBright + kBlack, kBlack, false}, {kBlack, kBlack, true}},
      {0x1A, {kBright + kGreen, kBlue, false}, {kGreen, kBlue, true}},
      {0x1B, {kBright + kCyan, kBlue, false}, {kCyan, kBlue, true}},
      {0x1F, {kBright + kWhite, kBlue, false}, {kWhite, kBlue, true}},
      {0x30, {kBlack, kCyan, false}, {kBlack, kCyan, false}},
      {0x4E, {kBright + kYellow, kRed, false}, {kYellow, kRed, true}},
      {0x4F, {kBright + kWhite, kRed, false}, {kWhite, kRed, true}},
      // DOS blue is 1 and red 4; the terminal has them the other way round.
      {0x41, {kBlue, kRed, false}, {kBlue, kRed, false}},
      {0x14, {kRed, kBlue, false}, {kRed, kBlue, false}},
      {0x6D, {kBright + kMagenta, kYellow, false}, {kMagenta, kYellow, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attr));
    EXPECT_EQ(shown(c.attr, Palette::kSixteen), c.sixteen);
    EXPECT_EQ(shown(c.attr, Palette::kEight), c.eight);
  }
}

TEST(Colours, EveryColourCombinationHasItsOwnPairWithinTheTerminalsLimit) {
  struct Limit {
    Palette palette;
    int colour_pairs;  // the fewest a terminal of that kind has
    std::size_t combinations;
  };
  for (const Limit& l : {Limit{Palette::kSixteen, 129, 128}, Limit{Palette::kEight, 64, 64}}) {
    SCOPED_TRACE(l.colour_pairs);
    std::set<std::pair<int, int>> colours;
    std::set<int> pairs;
    for (int attr = 0; attr < 0x80; ++attr) {
      const con::CellLook look = con::look_of(static_cast<std::uint8_t>(attr), l.palette);
      EXPECT_LT(look.pair, l.colour_pairs);
      const Shown s = shown(static_cast<std::uint8_t>(attr), l.palette);
      colours.insert({s.fg, s.bg});
      pairs.insert(look.pair);
    }
    EXPECT_EQ(colours.size(), l.combinations);
    EXPECT_EQ(pairs.size(), l.combinations);
  }
}

TEST(Colours, BlinkBitKeepsTheColours) {
  for (Palette p : {Palette::kSixteen, Palette::kEight, Palette::kMono}) {
    const con::CellLook plain = con::look_of(0x1F, p), blinking = con::look_of(0x9F, p);
    EXPECT_TRUE(blinking.blink);
    EXPECT_FALSE(plain.blink);
    EXPECT_EQ(blinking.pair, plain.pair);
    EXPECT_EQ(blinking.bold, plain.bold);
  }
}

TEST(Colours, MonochromeShowsDarkOnLightReversed) {
  struct MonoCase {
    std::uint8_t attr;
    bool bold, reverse;
  };
  for (const MonoCase& c : {MonoCase{0x07, false, false},
                            {0x1F, true, false},
                            {0x30, false, true},
                            {0x4E, true, false},
                            {0x70, false, true}}) {
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(c.attr));
    const con::CellLook look = con::look_of(c.attr, Palette::kMono);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
  }
}

TEST(Colours, PaletteFromWhatTheTerminalHas) {
  struct PaletteCase {
    bool has_colours;
    int colours, pairs;
    Palette palette;
  };
  for (const PaletteCase& c : {PaletteCase{true, 256, 65536, Palette::kSixteen},
                               {true, 16, 256, Palette::kSixteen},
                               {true, 16, 64, Palette::kEight},  // too few pairs for 16 x 8
                               {true, 8, 64, Palette::kEight},
                               {true, 8, 32, Palette::kMono},
                               {false, 0, 0, Palette::kMono}}) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.pairs << " pairs");
    EXPECT_EQ(con::choose_palette(c.has_colours, c.colours, c.pairs), c.palette);
  }
}

}  // namespace

namespace {

// A blank on black shows nothing of its foreground: it is drawn as the terminal's own blank
// (pair 0), whatever its foreground or blink. Blanks on a colour keep their attribute.
TEST(Colours, BlanksOnBlackAreTheTerminalsOwnBlank) {
  for (Palette palette : {Palette::kSixteen, Palette::kEight}) {
    SCOPED_TRACE(static_cast<int>(palette));
    for (std::uint8_t attr : {0x00, 0x08, 0x07, 0x8F}) {
      const con::CellLook look = con::look_of(con::blank_attr(attr, palette), palette);
      EXPECT_EQ(look, con::CellLook{}) << "attribute " << int(attr);
    }
    EXPECT_EQ(con::blank_attr(0x1B, palette), 0x1B);
    EXPECT_EQ(con::blank_attr(0x4E, palette), 0x4E);
  }
  // Without colours the foreground decides reverse video, so the attribute stays whole.
  EXPECT_EQ(con::blank_attr(0x70, Palette::kMono), 0x70);
}

}  // namespace
