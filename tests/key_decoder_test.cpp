// Key decoding: the bytes terminals send -> DOS key codes, with the time injected.
#include "con/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "con/console.h"

namespace {

using con::ext;
using con::KeyDecoder;

// In milliseconds. Bytes fed at 0 have waited exactly long enough at time kDelay, so decode() can
// ask for that very moment and get what the wait completes.
constexpr int kDelay = 25;
// CSI as one 8-bit control, raw and as UTF-8 writes U+009B.
const std::string kCsi8 = "\x9B", kCsi8Utf8 = "\xC2\x9B";

// Feeds `bytes` at time 0 and takes every key: first those that are whole at once, then
// (only if `timeout`) what the Esc delay completes.
std::vector<int> decode(const std::string& bytes, bool timeout = true,
                        KeyDecoder d = KeyDecoder(kDelay)) {
  // The decoder comes in by value, so a caller may pass one set up with its own sequences and
  // reuse it: the bytes go into this copy only.
  d.feed(bytes, 0);
  std::vector<int> keys;
  while (int k = d.next(0)) keys.push_back(k);
  // Without the timeout, bytes still waiting vanish with the copy, so an empty result can also
  // mean that a key is undecided.
  if (timeout)
    while (int k = d.next(kDelay)) keys.push_back(k);
  return keys;
}

// One input and the complete list of keys it must give, in order. Many inputs end in a plain
// letter such as 'x': it comes out only if the sequence before it was taken to its exact end,
// neither a byte short nor a byte over. A std::string built from a literal stops at the first NUL,
// so an input with a NUL in it has to state its length.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The expectation sits in this shared helper, so a failure needs the name to show which input
    // it was about.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

// What a terminal sends for Alt with each of `keys`: ESC before each.
std::string alt(std::string_view keys) {
  // Joining at run time also avoids a trap of literals: in "\x1Ba" the 'a' is a hex digit and
  // would become part of the escape.
  std::string bytes;
  for (char ch : keys) {
    bytes += '\x1B';
    bytes += ch;
  }
  return bytes;
}

TEST(KeyDecoder, CursorAndEditingKeysOfEveryTerminal) {
  // The keypad finals are the character's own code plus 0x40: 'p' (0x70) gives '0' (0x30), 'n'
  // (0x6E) gives '.' (0x2E), 'k' (0x6B) gives '+' (0x2B) and 'M' (0x4D) gives CR (0x0D).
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
  // In the order of the finals A, B, C, D: up, down, right, left. Right comes before left, as in
  // the inputs below.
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
  // The modifier parameter is 1 plus a bit mask (Shift 1, Alt 2, Ctrl 4, Meta 8), so 2 is Shift, 3
  // Alt, 5 Ctrl and 9 Meta, which counts as Alt here. rxvt marks the modifier in the final byte
  // instead: '$' for Shift, '^' for Ctrl. Shift changes nothing on the arrows and Ins but does
  // give function keys a code of their own.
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
  // F1 to F10 have consecutive scan codes, 0x3B to 0x44. F11 and F12 do not continue that run, so
  // they are appended by hand.
  for (int scan = con::kF1; scan <= con::kF10; ++scan) f1_to_f12.push_back(ext(scan));
  f1_to_f12.push_back(ext(0x85));
  f1_to_f12.push_back(ext(0x86));
  // The tilde numbers have gaps (no 16 or 22), so they can't be turned into a key by plain
  // subtraction. In the Linux console form the second '[' would pass for a final byte; the decoder
  // has to take one more byte, or the letter after it would be typed.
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
  // Only an LF directly after a CR is swallowed, and only one. In "\r\r\n" the LF belongs to the
  // second CR, giving two Enters; in "\r\n\n" the second LF is an Enter again. NUL must give
  // nothing, since 0 from next() means that there is no key.
  check({
      {"Backspace as DEL or BS", "\x7F\x08", {con::kBackspace, con::kBackspace}},
      {"Enter as CR", "\r", {con::kEnter}},
      {"Enter as LF", "\n", {con::kEnter}},
      {"CR LF (telnet, a pasted line) is one Enter", "\r\n", {con::kEnter}},
      {"LF CR is two", "\n\r", {con::kEnter, con::kEnter}},
      {"CR, then CR LF", "\r\r\n", {con::kEnter, con::kEnter}},
      {"CR LF, then LF", "\r\n\n", {con::kEnter, con::kEnter}},
      {"Tab, digits, Ctrl+A", "\t1.5\x01", {con::kTab, '1', '.', '5', 1}},
      {"NUL has no code in use", std::string("a\0b", 3), {'a', 'b'}},
  });
}

TEST(KeyDecoder, Utf8LettersBecomeCp866AndOthersAreDropped) {
  // Г is U+0413 and becomes 0x83, while ё and Ё lie outside the alphabet's runs. The over-long E0
  // 81 81 would add up to 0x41, 'A', and has to be refused rather than typed. In the last case D0
  // interrupts a three-byte character: the broken start is dropped, but D0 must still open the
  // next one, so D0 90 (А) gives 0x80.
  check({
      {"Cyrillic", "Газ ёЁ", {0x83, 0xA0, 0xA7, ' ', 0xF1, 0xF0}},
      {"box drawing and No sign", "║№", {0xBA, 0xFC}},
      {"a letter CP866 lacks", "a€é😀b", {'a', 'b'}},
      {"a stray continuation byte", "\x80z", {'z'}},
      {"a lead byte cut off by ASCII", "\xD0z", {'z'}},
      {"an over-long ASCII", "\xE0\x81\x81z", {'z'}},
      {"an over-long NUL", "\xC0\x80z", {'z'}},
      {"a byte no character begins with", "\xF8z", {'z'}},
      {"a character cut off by another", "\xE0\x80\xD0\x90", {0x80}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  // Dropping stops at the sequence's own end: text between paste marks still arrives as ordinary
  // keys, and an ESC inside an unfinished sequence abandons it and starts a new one.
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
  // The wait ends at 100 + 25 = 125, which is 15 ms after 110. The end is inclusive: nothing at
  // 124, Esc at 125. With nothing pending, wait_ms gives -1.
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
  // The six bytes arrive at 0, 10, up to 50, longer in total than the delay of 25. The key
  // survives because the wait is counted from the latest bytes, not from the first ESC.
  for (char ch : bytes) {
    EXPECT_EQ(d.next(t), 0);
    d.feed(std::string(1, ch), t);
    t += 10;  // every piece within the delay of the one before
  }
  // The loop leaves t at 60, so t - 10 is the moment the final 'A' came in: the key is ready at
  // once, with no wait.
  EXPECT_EQ(d.next(t - 10), ext(con::kCtrlUp));
  EXPECT_EQ(d.wait_ms(t), -1);

  d.feed("\xD0", 500);  // half a Cyrillic letter
  EXPECT_EQ(d.next(500), 0);
  d.feed("\xA6", 510);
  EXPECT_EQ(d.next(510), 0x96);  // Ц
}

TEST(KeyDecoder, EscAloneOrBeforeAnotherEscStaysEsc) {
  // The last ESC is the one that can join with what follows; those before it are Esc keys. In the
  // cut-short case the first ESC comes out as a key, while the second goes with its unfinished
  // sequence.
  check({
      {"Esc twice", "\x1B\x1B", {con::kEsc, con::kEsc}},
      {"Esc three times", "\x1B\x1B\x1B", {con::kEsc, con::kEsc, con::kEsc}},
      {"Esc, then Alt+x", "\x1B\x1Bx", {con::kEsc, ext(0x2D)}},
      {"Esc, then a sequence cut short", "\x1B\x1B[1;", {con::kEsc}},
  });
  // Without the delay passing, both wait: the second could open a key's sequence.
  EXPECT_EQ(decode("\x1B\x1B", false), std::vector<int>{});
}

TEST(KeyDecoder, AltWithALetterOrDigitGivesThePcAltCode) {
  // The codes follow the key's place on the keyboard, not the alphabet: 'q' is 0x10 and 'p' 0x19,
  // then 'a' starts at 0x1E and 'z' at 0x2C. Among the digits '0' comes after '9', at 0x81. Case
  // makes no difference. O and P come out only once the delay has passed with nothing after them.
  check({
      {"top letter row",
       alt("qwertyuiop"),
       {ext(0x10), ext(0x11), ext(0x12), ext(0x13), ext(0x14), ext(0x15), ext(0x16), ext(0x17),
        ext(0x18), ext(0x19)}},
      {"middle letter row",
       alt("asdfghjkl"),
       {ext(0x1E), ext(0x1F), ext(0x20), ext(0x21), ext(0x22), ext(0x23), ext(0x24), ext(0x25),
        ext(0x26)}},
      {"bottom letter row",
       alt("zxcvbnm"),
       {ext(0x2C), ext(0x2D), ext(0x2E), ext(0x2F), ext(0x30), ext(0x31), ext(0x32)}},
      {"digits",
       alt("1234567890"),
       {ext(0x78), ext(0x79), ext(0x7A), ext(0x7B), ext(0x7C), ext(0x7D), ext(0x7E), ext(0x7F),
        ext(0x80), ext(0x81)}},
      {"with Shift held", alt("VBQM"), {ext(0x2F), ext(0x30), ext(0x10), ext(0x32)}},
      {"then a plain key in the same read", "\x1Bvx", {ext(0x2F), 'x'}},
      {"Alt+Shift+O, which also opens an SS3 sequence", "\x1BO", {ext(0x18)}},
      {"Alt+Shift+P, which also opens a DCS string", "\x1BP", {ext(0x19)}},
  });
}

TEST(KeyDecoder, AltWithAnyOtherCharacterIsOneKeyThatDoesNothing) {
  // The ESC and the whole character after it go together. If only one byte were taken, the LF of
  // CR LF would come out as Enter, and if the ESC were released by itself, it would act as an Esc
  // key.
  check({
      {"a sign", "\x1B.x", {'x'}},
      {"space", "\x1B x", {'x'}},
      {"Enter as CR", "\x1B\rx", {'x'}},
      {"Enter as CR LF", "\x1B\r\nx", {'x'}},
      {"a Cyrillic letter", "\x1B\xD0\x96x", {'x'}},  // Ж
      {"Backspace", "\x1B\x7Fx", {'x'}},
      {"Tab", "\x1B\tx", {'x'}},
  });
}

TEST(KeyDecoder, AltWithAKeyThatSendsASequence) {
  // An extra ESC before a complete sequence acts as the Alt modifier, giving the same 0x98 for Up
  // as "\x1B[1;3A". Where the key has no Alt code the result is nothing, not the plain key: Alt
  // with keypad Enter must not act as Enter.
  check({
      {"rxvt Alt+arrows",
       "\x1B\x1B[A\x1B\x1B[B\x1B\x1B[D\x1B\x1B[C",
       {ext(0x98), ext(0xA0), ext(0x9B), ext(0x9D)}},
      {"application mode Alt+Up", "\x1B\x1BOA", {ext(0x98)}},
      {"Alt+Home, Alt+Del, Alt+F1",
       "\x1B\x1B[1~\x1B\x1B[3~\x1B\x1BOP",
       {ext(0x97), ext(0xA3), ext(0x68)}},
      {"keypad Enter has no Alt code", "\x1B\x1BOMx", {'x'}},
      {"an unknown sequence", "\x1B\x1B[99~x", {'x'}},
  });
}

TEST(KeyDecoder, NoAltKeyIsOneTheScreensActOn) {
  // The codes that the menu and the form's editor act on (as the plain code or as the scan code
  // after 0): Enter, Esc, F1, the arrows, the Ctrl+arrows, and in a field Backspace, Ins, Del.
  const std::set<int> acted_on = {0x0D, 0x1B, 0x3B, 0x48, 0x50, 0x4B, 0x4D,
                                  0x73, 0x74, 0x8D, 0x91, 0x08, 0x52, 0x53};
  std::vector<std::string> alt_keys = {"\x1B\x1B[A", "\x1B\x1B[B", "\x1B\x1B[C", "\x1B\x1B[D"};
  // The printable ASCII range, 0x20 to 0x7E. It includes characters such as '[', 'O' and ']' that
  // also open sequences, so decode() runs with the timeout to settle them.
  for (int c = 0x20; c < 0x7F; ++c) alt_keys.push_back(alt(std::string(1, static_cast<char>(c))));
  for (const std::string& bytes : alt_keys) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    // A combination that gives no key passes too. For one that does, the mask leaves the scan
    // code: Alt+v is checked as 0x2F.
    for (int key : decode(bytes)) {
      EXPECT_TRUE(con::is_ext(key)) << key;
      EXPECT_EQ(acted_on.count(key & 0xFF), 0u) << std::hex << key;
    }
  }
}

TEST(KeyDecoder, AltIsToldFromEscByTime) {
  // One decoder serves all four steps, so each has to leave it with nothing pending before the
  // next begins, and the times only go forward.
  KeyDecoder d(kDelay);
  d.feed("\x1B", 0);
  EXPECT_EQ(d.next(10), 0);
  d.feed("v", 10);
  EXPECT_EQ(d.next(10), ext(0x2F)) << "v within the delay: Alt+v";

  d.feed("\x1B", 100);
  EXPECT_EQ(d.next(125), con::kEsc);
  d.feed("v", 130);
  EXPECT_EQ(d.next(130), 'v') << "v after the delay: Esc, then v";

  // At 210 this could still be two Esc keys. The "[A" at 220 comes within 25 of the last bytes, so
  // the pair turns into Alt+Up.
  d.feed("\x1B\x1B", 200);
  EXPECT_EQ(d.next(210), 0);
  d.feed("[A", 220);
  EXPECT_EQ(d.next(220), ext(0x98));

  d.feed("\x1BO", 300);
  EXPECT_EQ(d.next(310), 0) << "could still become a cursor key";
  EXPECT_EQ(d.next(325), ext(0x18));
  EXPECT_TRUE(d.empty());
}

TEST(KeyDecoder, TerminalStringsAreDroppedWhole) {
  // BEL ends an OSC, and ST (ESC and a backslash) ends any of these strings. An ESC followed by
  // something else cuts the string short and opens a sequence itself, so the Up after the
  // unfinished colour reply is not lost.
  check({
      {"OSC ended by BEL (a colour reply)", "\x1B]11;rgb:0000/0000/0000\ax", {'x'}},
      {"OSC ended by ST", "\x1B]10;rgb:ffff/ffff/ffff\x1B\\x", {'x'}},
      {"DCS (a setting reply)", "\x1BP1$r0m\x1B\\x", {'x'}},
      {"APC", "\x1B_Gi=1;OK\x1B\\x", {'x'}},
      {"PM", "\x1B^qwerty\x1B\\x", {'x'}},
      {"cut short by a key's sequence", "\x1B]11;rgb:00\x1B[A", {ext(con::kUp)}},
      {"cut short, and the delay passes", "\x1B]11;rgb:00", {}},
  });
}

// A terminal string may be pasted or sent in any length; it comes in reads of a few hundred
// bytes, each followed by a look for a key. It is still dropped whole, and no more than the
// longest string kept (and one read) is ever held while its end is awaited.
TEST(KeyDecoder, LongTerminalStringsAreDroppedAsTheyCome) {
  // The case that splits an ST sets its own read size: 4 bytes of opening, 65536 of body and 1 for
  // the ESC make 65541, leaving the backslash and 'x' for the second read.
  constexpr std::size_t kRead = 256;
  const std::string body(1 << 20, 'A');
  struct LongCase {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
    std::size_t read = kRead;
  } cases[] = {
      {"OSC ended by BEL", "\x1B]0;" + body + "\ax", {'x'}},
      {"DCS ended by ST", "\x1BP" + body + "\x1B\\x", {'x'}},
      // The first read ends with the ESC of the ST, the next begins with its backslash.
      {"OSC, ST across two reads",
       "\x1B]0;" + body.substr(0, 1 << 16) + "\x1B\\x",
       {'x'},
       4 + (1 << 16) + 1},
      {"APC cut short by a key's sequence", "\x1B_" + body + "\x1B[A", {ext(con::kUp)}},
      {"DCS of P alone and more", "\x1BP" + body, {}},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d(kDelay);
    std::vector<int> keys;
    std::size_t most = 0;
    const std::size_t read = c.read;
    // All reads are fed at time 0, so the delay can't end the string here; only its terminator, a
    // new sequence or the final look at kDelay can.
    for (std::size_t at = 0; at < c.bytes.size(); at += read) {
      d.feed(std::string_view(c.bytes).substr(at, read), 0);
      while (int k = d.next(0)) keys.push_back(k);
      // Measured after the keys are taken, so it counts what the decoder keeps between reads.
      // Buffering the whole body of 1 MiB would break the limit checked below.
      most = std::max(most, d.held());
    }
    while (int k = d.next(kDelay)) keys.push_back(k);
    EXPECT_EQ(keys, c.keys);
    EXPECT_LE(most, KeyDecoder::kLongestString + read);
    EXPECT_TRUE(d.empty());
  }
}

TEST(KeyDecoder, ALongStringCutShortByTheDelayLeavesTheKeysAfterIt) {
  KeyDecoder d(kDelay);
  const std::string part(1000, 'B');
  // 200 pieces make about 200,000 bytes with no terminator, all at time 0. Throughout, next() must
  // report no key, even though the 'B's are plain letters.
  for (int i = 0; i < 200; ++i) {
    d.feed(i == 0 ? "\x1B]0;" + part : part, 0);
    EXPECT_EQ(d.next(0), 0);
  }
  EXPECT_EQ(d.next(kDelay), 0);  // nothing more came in time: the string is gone
  EXPECT_TRUE(d.empty());
  // The delay must also end the state of dropping a string. If that stayed on, the '7' and the
  // Down key would be swallowed as more of its body.
  d.feed("7\x1B[B", 40);
  EXPECT_EQ(d.next(40), '7');
  EXPECT_EQ(d.next(40), ext(con::kDown));
}

TEST(KeyDecoder, MouseReportsAndEightBitCsiAreDropped) {
  // An X10 report has three more bytes after the 'M', and they can have any look: 'q' would be
  // typed and 0xFF is not valid UTF-8, so they are skipped by count. Keys after an 8-bit CSI are
  // dropped, not decoded. The prefix is joined with + because in "\x9BA" the 'A' would be read as
  // a hex digit.
  check({
      {"X10 mouse press and release", "\x1B[M !!\x1B[M#!!x", {'x'}},
      {"X10 mouse, report bytes above ASCII", "\x1B[M \xFF\xFFx", {'x'}},
      {"X10 mouse, report bytes that are letters", "\x1B[M#qqx", {'x'}},
      {"8-bit CSI cursor key", kCsi8 + "Ax", {'x'}},
      {"8-bit CSI with parameters", kCsi8 + "1;5Ax", {'x'}},
      {"8-bit CSI as UTF-8 writes it", kCsi8Utf8 + "Ax", {'x'}},
      {"8-bit CSI mouse", kCsi8 + "M !!x", {'x'}},
  });
}

TEST(KeyDecoder, SplitAnywhereWithinTheDelayDecodesAsWhole) {
  const std::vector<Case> cases = {
      {"Alt+v", "\x1Bvx", {ext(0x2F), 'x'}},
      {"rxvt Alt+Up", "\x1B\x1B[A", {ext(0x98)}},
      {"Ctrl+Up", "\x1B[1;5A", {ext(con::kCtrlUp)}},
      {"OSC ended by BEL", "\x1B]11;rgb:0000/0000/0000\ax", {'x'}},
      {"DCS ended by ST", "\x1BP1$r0m\x1B\\x", {'x'}},
      {"X10 mouse", "\x1B[M !!x", {'x'}},
      {"8-bit CSI", kCsi8 + "1;5Ax", {'x'}},
      {"a Cyrillic letter", "\xD0\xA6", {0x96}},  // Ц
  };
  for (const Case& c : cases) {
    // Both parts are non-empty. The second comes at 20, inside the delay of 25, so no cut may
    // change the result: for "\x1Bvx" cut after byte 1, the lone ESC gives nothing at 10 and "vx"
    // then completes Alt+v and 'x'.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(c.name) + ", cut after byte " + std::to_string(cut));
      KeyDecoder d(kDelay);
      std::vector<int> keys;
      d.feed(c.bytes.substr(0, cut), 0);
      while (int k = d.next(10)) keys.push_back(k);
      d.feed(c.bytes.substr(cut), 20);
      while (int k = d.next(20)) keys.push_back(k);
      while (int k = d.next(20 + kDelay)) keys.push_back(k);
      // Where the cut falls decides which of the three loops yields a key, so only the joined list
      // is compared.
      EXPECT_EQ(keys, c.keys);
    }
  }
}

TEST(KeyDecoder, SequenceCutShortIsDroppedWhenTheDelayPasses) {
  KeyDecoder d(kDelay);
  d.feed("\x1B[1;", 0);
  // next() gives 0 both while the sequence waits (24) and when it is dropped (25); only empty()
  // tells the two apart.
  EXPECT_EQ(d.next(24), 0);
  EXPECT_EQ(d.next(25), 0);
  EXPECT_TRUE(d.empty()) << "the broken sequence is gone, not typed into a field";
  d.feed("z", 40);
  EXPECT_EQ(d.next(40), 'z');
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  KeyDecoder d(kDelay);
  // Without this entry "\x1B[7~" is Home, so getting F7 shows that added sequences win over the
  // built-in ones. Each decode() below works on a copy of d, which carries the added entries and
  // starts with no bytes.
  d.add_sequence("\x1B[7~", ext(con::kF1 + 6));  // a terminal whose F7 sends what rxvt's Home does
  d.add_sequence("\x1BOw", ext(con::kHome));
  d.add_sequence("\x1BOwx", ext(con::kEnd));  // a longer one that shares the start
  EXPECT_EQ(decode("\x1B[7~", true, d), std::vector<int>{ext(con::kF1 + 6)});
  EXPECT_EQ(decode("\x1BOwx", true, d), std::vector<int>{ext(con::kEnd)});
  EXPECT_EQ(decode("\x1BOw", false, d), std::vector<int>{}) << "could still become the longer one";
  EXPECT_EQ(decode("\x1BOw", true, d), std::vector<int>{ext(con::kHome)});
  EXPECT_EQ(decode("\x1B[A", true, d), std::vector<int>{ext(con::kUp)})
      << "built-in forms still work";
  // The Alt prefix works on added sequences as well: the entry gives Home, and the ESC before it
  // turns that into 0x97.
  EXPECT_EQ(decode("\x1B\x1BOw", true, d), std::vector<int>{ext(0x97)}) << "Alt+Home";
}

TEST(KeyDecoder, EscDelayFromTheEnvironment) {
  struct DelayCase {
    const char* value;
    int ms;
  };
  // The whole value has to be a number that is not negative; otherwise the default of 25 applies,
  // so "10ms" is not read as 10. "0" is a valid setting and not the same as unset, and large
  // values are cut to 10000.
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
