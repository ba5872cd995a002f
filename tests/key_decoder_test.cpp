// Key decoding: the bytes terminals send -> DOS key codes, with the time injected.
#include "win/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/console.h"

namespace {

using con::ext;
using con::KeyDecoder;

constexpr int kDelay = 25;

// Feeds `bytes` at time 0 and takes every key: first those that are whole at once, then
// (only if `timeout`) what the Esc delay completes.
std::vector<int> decode(const std::string& bytes, bool timeout = true,
                        KeyDecoder d = KeyDecoder(kDelay)) {
  d.feed(bytes, 0);
  std::vector<int> keys;
  while (int k = d.next(0)) keys.push_back(k);
  if (timeout)
    while (int k = d.next(kDelay)) keys.push_back(k);
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, CursorAndEditingKeysOfEveryTerminal) {
  check({
      {"xterm normal cursor keys",
       "\x1B[A\x1B[B\x1B[C\x1B[D",
       {ext(con::kUp), ext(con::kDown), ext(con::kRight), ext(con::kLeft)}},
      {"xterm application cursor keys",
       "\x1BOA\x1BOB\x1BOC\x1BOD",
       {ext(con::kUp), ext(con::kDown), ext(con::kRight), ext(con::kLeft)}},
      {"xterm / vte Home End",
       "\x1B[H\x1B[F\x1BOH\x1BOF",
       {ext(con::kHome), ext(con::kEnd), ext(con::kHome), ext(con::kEnd)}},
      {"tmux, screen, Linux console Home End", "\x1B[1~\x1B[4~", {ext(con::kHome), ext(con::kEnd)}},
      {"rxvt Home End", "\x1B[7~\x1B[8~", {ext(con::kHome), ext(con::kEnd)}},
      {"Ins Del PgUp PgDn",
       "\x1B[2~\x1B[3~\x1B[5~\x1B[6~",
       {ext(con::kIns), ext(con::kDel), ext(con::kPgUp), ext(con::kPgDn)}},
      {"numeric keypad in application mode",
       "\x1BOM\x1BOp\x1BOy\x1BOn\x1BOk",
       {con::kEnter, '0', '9', '.', '+'}},
  });
}

TEST(KeyDecoder, CtrlArrowsInTheirFourForms) {
  const std::vector<int> ctrl_arrows = {ext(con::kCtrlUp), ext(con::kCtrlDown),
                                        ext(con::kCtrlRight), ext(con::kCtrlLeft)};
  check({
      {"xterm, vte, tmux: CSI 1;5", "\x1B[1;5A\x1B[1;5B\x1B[1;5C\x1B[1;5D", ctrl_arrows},
      {"older xterm: CSI 5", "\x1B[5A\x1B[5B\x1B[5C\x1B[5D", ctrl_arrows},
      {"older xterm: SS3 5", "\x1BO5A\x1BO5B\x1BO5C\x1BO5D", ctrl_arrows},
      {"rxvt: SS3 a..d", "\x1BOa\x1BOb\x1BOc\x1BOd", ctrl_arrows},
  });
}

TEST(KeyDecoder, ModifiersGiveThePcCodesOrNothingChanged) {
  check({
      {"Shift leaves the grey keys alone",
       "\x1B[1;2A\x1B[a\x1B[2$",
       {ext(con::kUp), ext(con::kUp), ext(con::kIns)}},
      {"Ctrl+Home, Ctrl+PgDn, Ctrl+Del",
       "\x1B[1;5H\x1B[6;5~\x1B[3^",
       {ext(0x77), ext(0x76), ext(0x93)}},
      {"Alt+Up, Meta+Left", "\x1B[1;3A\x1B[1;9D", {ext(0x98), ext(0x9B)}},
      {"Shift+F1, Ctrl+F5, Alt+F12",
       "\x1B[1;2P\x1B[15;5~\x1B[24;3~",
       {ext(0x54), ext(0x62), ext(0x8C)}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  std::vector<int> f1_to_f12;
  for (int scan = con::kF1; scan <= con::kF10; ++scan) f1_to_f12.push_back(ext(scan));
  f1_to_f12.push_back(ext(0x85));
  f1_to_f12.push_back(ext(0x86));
  check({
      {"xterm, vte, tmux",
       "\x1BOP\x1BOQ\x1BOR\x1BOS\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~\x1B[23~\x1B[24~",
       f1_to_f12},
      {"rxvt and VT220 F1..F4",
       "\x1B[11~\x1B[12~\x1B[13~\x1B[14~",
       {ext(con::kF1), ext(0x3C), ext(0x3D), ext(0x3E)}},
      {"Linux console F1..F5",
       "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E",
       {ext(con::kF1), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
  });
}

TEST(KeyDecoder, PlainKeysAndTheirDosCodes) {
  check({
      {"Backspace as DEL or BS", "\x7F\x08", {con::kBackspace, con::kBackspace}},
      {"Enter as CR or LF", "\r\n", {con::kEnter, con::kEnter}},
      {"Tab, digits, Ctrl+A", "\t1.5\x01", {con::kTab, '1', '.', '5', 1}},
      {"NUL has no code in use", std::string("a\0b", 3), {'a', 'b'}},
  });
}

TEST(KeyDecoder, Utf8LettersBecomeCp866AndOthersAreDropped) {
  check({
      {"Cyrillic", "Газ ёЁ", {0x83, 0xA0, 0xA7, ' ', 0xF1, 0xF0}},
      {"box drawing and No sign", "║№", {0xBA, 0xFC}},
      {"a letter CP866 lacks", "a€é😀b", {'a', 'b'}},
      {"a stray continuation byte", "\x80z", {'z'}},
      {"a lead byte cut off by ASCII", "\xD0z", {'z'}},
      {"an over-long ASCII", "\xE0\x81\x81z", {'z'}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  check({
      {"focus report", "\x1B[Ix", {'x'}},
      {"private parameters", "\x1B[?1;2cx", {'x'}},
      {"unknown tilde number", "\x1B[99~x", {'x'}},
      {"keypad centre", "\x1B[Ex\x1BOEy", {'x', 'y'}},
      {"bracketed paste marks", "\x1B[200~ab\x1B[201~", {'a', 'b'}},
      {"a sequence cut by a new one", "\x1B[1;\x1B[A", {ext(con::kUp)}},
      {"Linux console bracket, unknown", "\x1B[[Zq", {'q'}},
  });
}

TEST(KeyDecoder, LoneEscWaitsForTheEscDelay) {
  KeyDecoder d(kDelay);
  d.feed("\x1B", 100);
  EXPECT_EQ(d.next(100), 0) << "could be the start of a sequence";
  EXPECT_EQ(d.wait_ms(110), 15);
  EXPECT_EQ(d.next(124), 0);
  EXPECT_EQ(d.next(125), con::kEsc);
  EXPECT_EQ(d.wait_ms(125), -1);
  EXPECT_TRUE(d.empty());
}

TEST(KeyDecoder, SplitSequenceArrivingInTimeIsOneKey) {
  KeyDecoder d(kDelay);
  const std::string bytes = "\x1B[1;5A";
  long long t = 0;
  for (char ch : bytes) {
    EXPECT_EQ(d.next(t), 0);
    d.feed(std::string(1, ch), t);
    t += 10;  // every piece within the delay of the one before
  }
  EXPECT_EQ(d.next(t - 10), ext(con::kCtrlUp));
  EXPECT_EQ(d.wait_ms(t), -1);

  d.feed("\xD0", 500);  // half a Cyrillic letter
  EXPECT_EQ(d.next(500), 0);
  d.feed("\xA6", 510);
  EXPECT_EQ(d.next(510), 0x96);  // Ц
}

TEST(KeyDecoder, EscWithWhatFollowsInTheSameRead) {
  check({
      {"Esc then Up", "\x1B\x1B[A", {con::kEsc, ext(con::kUp)}},
      {"Esc twice", "\x1B\x1B", {con::kEsc, con::kEsc}},
      {"Esc then a letter (Alt+x)", "\x1Bx", {con::kEsc, 'x'}},
  });
  // Without the delay passing, the second Esc still waits.
  EXPECT_EQ(decode("\x1B\x1B", false), std::vector<int>{con::kEsc});
}

TEST(KeyDecoder, SequenceCutShortIsDroppedWhenTheDelayPasses) {
  KeyDecoder d(kDelay);
  d.feed("\x1B[1;", 0);
  EXPECT_EQ(d.next(24), 0);
  EXPECT_EQ(d.next(25), 0);
  EXPECT_TRUE(d.empty()) << "the broken sequence is gone, not typed into a field";
  d.feed("z", 40);
  EXPECT_EQ(d.next(40), 'z');
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  KeyDecoder d(kDelay);
  d.add_sequence("\x1B[7~", ext(con::kF1 + 6));  // a terminal whose F7 sends what rxvt's Home does
  d.add_sequence("\x1BOw", ext(con::kHome));
  d.add_sequence("\x1BOwx", ext(con::kEnd));  // a longer one that shares the start
  EXPECT_EQ(decode("\x1B[7~", true, d), std::vector<int>{ext(con::kF1 + 6)});
  EXPECT_EQ(decode("\x1BOwx", true, d), std::vector<int>{ext(con::kEnd)});
  EXPECT_EQ(decode("\x1BOw", false, d), std::vector<int>{}) << "could still become the longer one";
  EXPECT_EQ(decode("\x1BOw", true, d), std::vector<int>{ext(con::kHome)});
  EXPECT_EQ(decode("\x1B[A", true, d), std::vector<int>{ext(con::kUp)})
      << "built-in forms still work";
}

TEST(KeyDecoder, EscDelayFromTheEnvironment) {
  struct DelayCase {
    const char* value;
    int ms;
  };
  for (const DelayCase& c : {DelayCase{nullptr, 25},
                             {"", 25},
                             {"100", 100},
                             {"0", 0},
                             {"-5", 25},
                             {"fast", 25},
                             {"10ms", 25},
                             {"99999999", 10000}}) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(con::esc_delay_from(c.value), c.ms);
  }
}

}  // namespace
