// The mouse wheel as two key codes: the reports of the X10 and SGR forms, with and without
// modifiers, against the buttons and motion, which stay no key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "con/console.h"
#include "con/key_decoder.h"

namespace {

using con::ext;

constexpr int kUp = ext(con::kWheelUp), kDown = ext(con::kWheelDown);

// Everything is fed at time 0, then drained twice: at 0 for the keys that are already complete,
// and at 25, the number the decoder was built with, for anything it held back. A result of 0 from
// next ends each drain, so 0 never appears among the keys.
std::vector<int> decode(const std::string& bytes) {
  con::KeyDecoder d(25);
  d.feed(bytes, 0);
  std::vector<int> keys;
  while (int k = d.next(0)) keys.push_back(k);
  while (int k = d.next(25)) keys.push_back(k);
  return keys;
}

TEST(WheelKeys, ReportsOfTheWheelBecomeItsKeysAndNothingElseDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      // X10: ESC [ M, then 32 + button, 32 + column, 32 + row.
      {"X10 wheel up", "\x1B[M`!!x", {kUp, 'x'}},
      {"X10 wheel down", "\x1B[Ma!!x", {kDown, 'x'}},
      {"X10 wheel up with Ctrl", "\x1B[Mp!!", {kUp}},               // 64 + 16
      {"X10 wheel down with Shift and Alt", "\x1B[Mm!!", {kDown}},  // 65 + 4 + 8
      {"X10 wheel far right and down", "\x1B[Ma\xFF\xFF", {kDown}},
      {"X10 left button press and release", "\x1B[M !!\x1B[M#!!x", {'x'}},
      {"X10 button 3 of the wheel's group (66) is no key", "\x1B[Mb!!x", {'x'}},
      {"X10 motion with a button held", "\x1B[M@!!x", {'x'}},  // 32 + 32
      // SGR 1006: ESC [ < button ; column ; row, M pressed, m released.
      {"SGR wheel up", "\x1B[<64;10;5Mx", {kUp, 'x'}},
      {"SGR wheel down", "\x1B[<65;10;5M", {kDown}},
      {"SGR wheel down with Ctrl", "\x1B[<81;1;1M", {kDown}},
      {"SGR wheel at a column beyond 223", "\x1B[<64;300;120M", {kUp}},
      {"SGR wheel released is no second notch", "\x1B[<64;1;1m", {}},
      {"SGR left button", "\x1B[<0;1;1M\x1B[<0;1;1mx", {'x'}},
      {"SGR motion", "\x1B[<35;4;4Mx", {'x'}},
      {"SGR without numbers", "\x1B[<Mx", {'x'}},
      {"three notches", "\x1B[<65;1;1M\x1B[<65;1;1M\x1B[Ma!!", {kDown, kDown, kDown}},
  };
  // The trailing 'x' in many cases shows that a report is consumed to its exact end: a byte left
  // over would appear as an extra key before it, and one taken too many would lose it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

TEST(WheelKeys, AReportSplitAnywhereIsOneNotch) {
  for (const std::string bytes : {"\x1B[Ma!!", "\x1B[<65;10;5M"}) {
    // Both pieces are non-empty at every cut, so the 6-byte X10 report is split in 5 ways.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      // The leading escape byte is dropped to keep the trace printable.
      SCOPED_TRACE(bytes.substr(1) + ", cut after byte " + std::to_string(cut));
      con::KeyDecoder d(25);
      std::vector<int> keys;
      // The first piece is polled at 10 and the rest arrives at 20, both below 25. With the cut
      // after byte 1 the decoder holds a lone escape byte, which must not come out as a key; keys
      // gathers both polls, so an early one would fail the comparison.
      d.feed(bytes.substr(0, cut), 0);
      while (int k = d.next(10)) keys.push_back(k);
      d.feed(bytes.substr(cut), 20);
      while (int k = d.next(20)) keys.push_back(k);
      EXPECT_EQ(keys, std::vector<int>{kDown});
    }
  }
}

}  // namespace
