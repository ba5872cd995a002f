// Terminal key sequences -> DOS key codes: the parsers over the bytes received.
//
// Each parser reads from a ByteReader that can give a byte back and says what it found:
// accepted (a whole key, possibly one without a DOS code, taken off), needs more (the bytes end
// inside a sequence) or rejected (these bytes are not what the parser reads).
//
// Key codes that leave a screen (Enter, Esc, the arrows, F1, Ctrl+arrows) must come only from
// those keys: Alt with a letter, or a report the terminal sends unasked, is never typed as one.
#include "con/key_decoder.h"

#include <cerrno>
#include <cstdlib>

#include "con/console.h"
#include "record/cp866.h"

namespace con {
namespace {

constexpr int kEscByte = 0x1B;
constexpr int kC1Csi = 0x9B;  // CSI as one 8-bit control

enum class Parse { kAccepted, kNeedsMore, kRejected };

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  // The next byte, or -1 at the end of what has arrived.
  int get() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
  void unget() { --pos_; }
  std::size_t pos() const { return pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// ---- DOS scan codes ----------------------------------------------------------------------

constexpr int function_key(int n) { return n <= 10 ? kF1 + n - 1 : kF11 + n - 11; }

// A key's scan code alone and with Shift, Ctrl or Alt, as the PC BIOS gives them (Shift leaves
// the grey keys unchanged). 0: that combination has no code.
struct KeyScans {
  int plain, shift, ctrl, alt;
};
constexpr KeyScans kKeyScans[] = {
    {kUp, kUp, kCtrlUp, 0x98},       {kDown, kDown, kCtrlDown, 0xA0},
    {kLeft, kLeft, kCtrlLeft, 0x9B}, {kRight, kRight, kCtrlRight, 0x9D},
    {kHome, kHome, kCtrlHome, 0x97}, {kEnd, kEnd, kCtrlEnd, 0x9F},
    {kPgUp, kPgUp, kCtrlPgUp, 0x99}, {kPgDn, kPgDn, kCtrlPgDn, 0xA1},
    {kIns, kIns, kCtrlIns, 0xA2},    {kDel, kDel, kCtrlDel, 0xA3},
    {kF1, 0x54, 0x5E, 0x68},         {kF2, 0x55, 0x5F, 0x69},
    {kF3, 0x56, 0x60, 0x6A},         {kF4, 0x57, 0x61, 0x6B},
    {kF5, 0x58, 0x62, 0x6C},         {kF6, 0x59, 0x63, 0x6D},
    {kF7, 0x5A, 0x64, 0x6E},         {kF8, 0x5B, 0x65, 0x6F},
    {kF9, 0x5C, 0x66, 0x70},         {kF10, 0x5D, 0x67, 0x71},
    {kF11, 0x87, 0x89, 0x8B},        {kF12, 0x88, 0x8A, 0x8C},
};

// Modifier bits as xterm numbers them: the parameter is 1 + this.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The DOS code of a key (by its plain scan code) with modifiers; 0 when there is none.
int with_modifiers(int scan, int mods) {
  for (const KeyScans& k : kKeyScans) {
    if (k.plain != scan) continue;
    const int code = mods & (kAlt | kMeta) ? k.alt
                     : mods & kCtrl        ? k.ctrl
                     : mods & kShift       ? k.shift
                                           : k.plain;
    return code ? ext(code) : 0;
  }
  return 0;
}

// The Alt code of the key `key` (ext(scan), a scan code with or without Shift or Ctrl); 0 when
// the PC has none, as for every plain key.
int with_alt(int key) {
  if (!is_ext(key)) return 0;
  const int scan = key & 0xFF;
  for (const KeyScans& k : kKeyScans)
    if (scan == k.plain || scan == k.shift || scan == k.ctrl || scan == k.alt)
      return k.alt ? ext(k.alt) : 0;
  return 0;
}

// The scan code of a letter or digit key, which the PC gives for it with Alt (its keys numbered
// row by row from the top letter row); 0 for any other character.
int alt_scan(int c) {
  struct Row {
    std::string_view keys;
    int first_scan;
  };
  static constexpr Row kRows[] = {
      {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}, {"1234567890", 0x78}};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c <= 0 || c > 0x7F) return 0;
  for (const Row& row : kRows)
    if (const std::size_t at = row.keys.find(static_cast<char>(c)); at != std::string_view::npos)
      return row.first_scan + static_cast<int>(at);
  return 0;
}

// Modifier bits from an xterm modifier parameter (1 = none, 5 = Ctrl, ...).
int modifier_bits(int param) { return param > 1 ? param - 1 : 0; }

// The key of a cursor or function key final byte shared by the CSI and SS3 forms; 0 if none.
int cursor_final_scan(int final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return function_key(1);
    case 'Q':
      return function_key(2);
    case 'R':
      return function_key(3);
    case 'S':
      return function_key(4);
    default:
      return 0;
  }
}

// The key of "ESC [ n ~" (VT220 numbering, as xterm, rxvt, tmux and the Linux console send).
int tilde_scan(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;  // 7: rxvt
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;  // 8: rxvt
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(n - 11);
    case 23:
    case 24:
      return function_key(n - 12);
    default:
      return 0;
  }
}

// Numeric parameters "1;5" -> {1, 5}; false for anything else (private markers, sub-parameters).
bool numeric_params(std::string_view text, std::vector<int>& out) {
  out.clear();
  if (text.empty()) return true;
  int value = 0;
  bool digits = false;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      if (value < 10000) value = value * 10 + (ch - '0');
      digits = true;
    } else if (ch == ';') {
      out.push_back(digits ? value : 1);
      value = 0;
      digits = false;
    } else {
      return false;
    }
  }
  out.push_back(digits ? value : 1);
  return true;
}

// The key of a mouse report's button number (the X10 byte less 32, or the SGR number): a turn
// of the wheel, Shift, Alt or Ctrl held or not; 0 for the buttons and for motion, which are no key.
int wheel_key(int button) {
  constexpr int kModifiers = 4 | 8 | 16;
  switch (button & ~kModifiers) {
    case 64:
      return ext(kWheelUp);
    case 65:
      return ext(kWheelDown);
    default:
      return 0;
  }
}

// ---- The parsers -------------------------------------------------------------------------

constexpr std::size_t kLongestParams = 32;

// Reads parameter bytes (0x30..0x3F) into `params`; returns the byte after them, or -1 at the end.
int read_params(ByteReader& in, std::string& params) {
  int c;
  while ((c = in.get()) >= 0x30 && c <= 0x3F)
    if (params.size() < kLongestParams) params += static_cast<char>(c);
  return c;
}

// Pre: "\x1B[" (or the 8-bit CSI) has just been read.
Parse parse_csi(ByteReader& in, int& key) {
  key = 0;
  int c = in.get();
  if (c < 0) return Parse::kNeedsMore;
  if (c == 'M') {
    // A mouse report in the X10 form: button, column and row as three bytes of any value.
    const int button = in.get();
    if (button < 0 || in.get() < 0 || in.get() < 0) return Parse::kNeedsMore;
    key = wheel_key(button - 32);
    return Parse::kAccepted;
  }
  if (c == '[') {  // the Linux console's F1..F5: ESC [ [ A .. ESC [ [ E
    c = in.get();
    if (c < 0) return Parse::kNeedsMore;
    if (c >= 'A' && c <= 'E')
      key = ext(function_key(c - 'A' + 1));
    else if (c < 0x40 || c > 0x7E)
      in.unget();
    return Parse::kAccepted;
  }
  in.unget();
  std::string params;
  c = read_params(in, params);
  bool intermediates = false;
  // rxvt ends a shifted key with '$' (ESC [ 2 $), which is otherwise an intermediate byte.
  while (c >= 0x20 && c <= 0x2F && !(c == '$' && !params.empty() && !intermediates)) {
    intermediates = true;
    c = in.get();
  }
  if (c < 0) return Parse::kNeedsMore;
  if (c != '$' && (c < 0x40 || c > 0x7E)) {
    // Broken off by a byte that cannot be in a sequence (a new ESC, a control key): what came
    // is dropped and that byte is decoded afresh.
    in.unget();
    return Parse::kAccepted;
  }
  std::vector<int> p;
  if (!intermediates && params.starts_with('<')) {
    // A mouse report in the SGR form: ESC [ < button ; column ; row, M pressed, m released.
    if (c == 'M' && numeric_params(std::string_view(params).substr(1), p) && !p.empty())
      key = wheel_key(p[0]);
    return Parse::kAccepted;
  }
  if (intermediates || !numeric_params(params, p)) return Parse::kAccepted;  // unknown: dropped
  const int first = p.empty() ? 1 : p[0];
  if (const int scan = cursor_final_scan(c)) {
    // ESC [ 1 ; 5 A, and the older xterm form ESC [ 5 A.
    const int mods = modifier_bits(p.size() >= 2 ? p[1] : first);
    key = with_modifiers(scan, mods);
  } else if (c >= 'a' && c <= 'd' && p.empty()) {  // rxvt's Shift+arrows
    static constexpr int kArrows[] = {kUp, kDown, kRight, kLeft};
    key = with_modifiers(kArrows[c - 'a'], kShift);
  } else if (c == '~' || c == '^' || c == '$' || c == '@') {
    // xterm: ESC [ 3 ; 5 ~; rxvt: ESC [ 3 ^ (Ctrl), ESC [ 3 $ (Shift), ESC [ 3 @ (Ctrl+Shift).
    int mods = c == '^' ? kCtrl : c == '$' ? kShift : c == '@' ? kCtrl | kShift : 0;
    if (p.size() >= 2) mods = modifier_bits(p[1]);
    if (const int scan = tilde_scan(first)) key = with_modifiers(scan, mods);
  }
  return Parse::kAccepted;
}

// Pre: "\x1BO" has just been read.
Parse parse_ss3(ByteReader& in, int& key) {
  key = 0;
  std::string params;  // the older xterm puts a modifier here: ESC O 5 A
  const int c = read_params(in, params);
  if (c < 0) return Parse::kNeedsMore;
  if (c < 0x40 || c > 0x7E) {
    in.unget();
    return Parse::kAccepted;
  }
  std::vector<int> p;
  if (!numeric_params(params, p)) return Parse::kAccepted;
  if (const int scan = cursor_final_scan(c)) {
    key = with_modifiers(scan, p.empty() ? 0 : modifier_bits(p.back()));
    return Parse::kAccepted;
  }
  if (!p.empty()) return Parse::kAccepted;
  switch (c) {
    // rxvt's Ctrl+arrows.
    case 'a':
      key = ext(kCtrlUp);
      break;
    case 'b':
      key = ext(kCtrlDown);
      break;
    case 'c':
      key = ext(kCtrlRight);
      break;
    case 'd':
      key = ext(kCtrlLeft);
      break;
    // The numeric keypad in application mode.
    case 'M':
      key = kEnter;
      break;
    case 'j':
      key = '*';
      break;
    case 'k':
      key = '+';
      break;
    case 'l':
      key = ',';
      break;
    case 'm':
      key = '-';
      break;
    case 'n':
      key = '.';
      break;
    case 'o':
      key = '/';
      break;
    case 'X':
      key = '=';
      break;
    default:
      if (c >= 'p' && c <= 'y') key = '0' + (c - 'p');
  }
  return Parse::kAccepted;
}

// ESC and the byte that opens a terminal string: OSC ']', DCS 'P', APC '_', PM '^'.
bool opens_terminal_string(int c) { return c == ']' || c == 'P' || c == '_' || c == '^'; }

// Pre: `bytes` is ESC and the byte that opens a terminal string, and bytes 2 .. `from` - 1 hold
// neither BEL nor ESC. Terminals send these as replies (a colour or a setting asked about),
// never for a key, so the string is dropped whole up to its end: BEL (xterm's end of OSC) or
// ST (ESC \). The length to drop; 0 while the end has not come. Only the bytes from `from` on
// are looked at, so a long string that comes in many reads costs each byte one look.
std::size_t terminal_string_length(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\a') return i + 1;
    if (bytes[i] == '\x1B') {
      if (i + 1 == bytes.size()) return 0;
      // Any other sequence cuts the string short, and is decoded afresh.
      return bytes[i + 1] == '\\' ? i + 2 : i;
    }
  }
  return 0;
}

// Pre: `bytes` begins with a byte of 0x80 or above. One UTF-8 character: `length` receives the
// bytes it takes, `key` its CP866 byte when that is a letter or sign above ASCII (an over-long
// ASCII byte is no key), else 0.
Parse parse_utf8(std::string_view bytes, std::size_t& length, int& key) {
  std::size_t end = 0;
  const char32_t cp = cp866::decode_utf8(
      std::u8string_view(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()), end);
  if (cp == cp866::kUtf8Incomplete) return Parse::kNeedsMore;
  if (cp == 0xFFFD) return Parse::kRejected;  // malformed: its bytes are no character
  length = end;
  const int b = cp866::from_unicode(cp);
  key = b >= 0x80 ? b : 0;
  return Parse::kAccepted;
}

int plain_key(int c) {
  switch (c) {
    case 0x00:
      return 0;  // Ctrl+Space or Ctrl+@: DOS would give a space or 0 3; neither is used
    case 0x7F:
    case 0x08:
      return kBackspace;
    case '\r':
    case '\n':
      return kEnter;
    default:
      return c;
  }
}

}  // namespace

const std::vector<TerminfoKey>& terminfo_keys() {
  static const std::vector<TerminfoKey> keys = {
      {"kcuu1", ext(kUp)},         // cursor up
      {"kcud1", ext(kDown)},       // cursor down
      {"kcub1", ext(kLeft)},       // cursor left
      {"kcuf1", ext(kRight)},      // cursor right
      {"khome", ext(kHome)},       // home
      {"kend", ext(kEnd)},         // end
      {"kpp", ext(kPgUp)},         // previous page
      {"knp", ext(kPgDn)},         // next page
      {"kich1", ext(kIns)},        // insert character
      {"kdch1", ext(kDel)},        // delete character
      {"ka1", ext(kHome)},         // keypad upper left
      {"ka3", ext(kPgUp)},         // keypad upper right
      {"kc1", ext(kEnd)},          // keypad lower left
      {"kc3", ext(kPgDn)},         // keypad lower right
      {"kf1", ext(kF1)},           // F1
      {"kf2", ext(kF2)},           // F2
      {"kf3", ext(kF3)},           // F3
      {"kf4", ext(kF4)},           // F4
      {"kf5", ext(kF5)},           // F5
      {"kf6", ext(kF6)},           // F6
      {"kf7", ext(kF7)},           // F7
      {"kf8", ext(kF8)},           // F8
      {"kf9", ext(kF9)},           // F9
      {"kf10", ext(kF10)},         // F10
      {"kf11", ext(kF11)},         // F11
      {"kf12", ext(kF12)},         // F12
      {"kUP5", ext(kCtrlUp)},      // Ctrl+Up (ncurses extended capability)
      {"kDN5", ext(kCtrlDown)},    // Ctrl+Down
      {"kLFT5", ext(kCtrlLeft)},   // Ctrl+Left
      {"kRIT5", ext(kCtrlRight)},  // Ctrl+Right
      {"kHOM5", ext(kCtrlHome)},   // Ctrl+Home
      {"kEND5", ext(kCtrlEnd)},    // Ctrl+End
      {"kPRV5", ext(kCtrlPgUp)},   // Ctrl+PgUp
      {"kNXT5", ext(kCtrlPgDn)},   // Ctrl+PgDn
      {"kIC5", ext(kCtrlIns)},     // Ctrl+Insert
      {"kDC5", ext(kCtrlDel)},     // Ctrl+Delete
      {"kbs", kBackspace},         // backspace
      {"kent", kEnter},            // keypad Enter
  };
  return keys;
}

int esc_delay_from(const char* value) {
  constexpr int kDefault = 25, kLongest = 10000;
  if (!value || !*value) return kDefault;
  char* end = nullptr;
  errno = 0;
  const long ms = std::strtol(value, &end, 10);
  if (errno || *end || ms < 0) return kDefault;
  return ms > kLongest ? kLongest : static_cast<int>(ms);
}

void KeyDecoder::add_sequence(std::string_view bytes, int key) {
  if (bytes.empty()) return;
  for (Sequence& s : terminal_keys_)
    if (s.bytes == bytes) {
      s.key = key;
      return;
    }
  terminal_keys_.push_back({std::string(bytes), key});
}

void KeyDecoder::feed(std::string_view bytes, long long now_ms) {
  pending_.append(bytes);
  last_arrival_ = now_ms;
}

std::optional<KeyDecoder::Step> KeyDecoder::sequence_at(std::string_view bytes,
                                                        bool timed_out) const {
  // The terminal's own sequences first, the longest that matches; wait while the bytes could
  // still become a longer one.
  std::size_t best = 0;
  int best_key = 0;
  bool could_grow = false;
  for (const Sequence& s : terminal_keys_) {
    if (s.bytes.size() <= bytes.size()) {
      if (s.bytes.size() > best && bytes.compare(0, s.bytes.size(), s.bytes) == 0) {
        best = s.bytes.size();
        best_key = s.key;
      }
    } else if (s.bytes.compare(0, bytes.size(), bytes) == 0) {
      could_grow = true;
    }
  }
  if (could_grow && !timed_out) return Step{true, 0, 0};
  if (best) return Step{false, best, best_key};

  ByteReader in(bytes);
  int key = 0;
  Parse found = Parse::kRejected;
  const int c = in.get();
  if (c == kEscByte) {
    const int second = in.get();
    if (second < 0)
      found = Parse::kNeedsMore;
    else if (second == '[')
      found = parse_csi(in, key);
    else if (second == 'O')
      found = parse_ss3(in, key);
  } else if (c == kC1Csi || (c == 0xC2 && in.get() == kC1Csi)) {
    // The 8-bit CSI, as a raw byte or as UTF-8 writes U+009B. A terminal sends it only when told
    // to, and this program never tells it: whatever it says is no key here.
    found = parse_csi(in, key);
    key = 0;
  }
  switch (found) {
    case Parse::kAccepted:
      return Step{false, in.pos(), key};
    case Parse::kNeedsMore:
      return Step{true, 0, 0};
    case Parse::kRejected:
      break;
  }
  return std::nullopt;
}

KeyDecoder::Step KeyDecoder::decode_alt(std::string_view bytes, bool timed_out) const {
  const int c = static_cast<unsigned char>(bytes[1]);
  if (c == kEscByte) {
    // rxvt sends Alt with a key that has a sequence as ESC and the sequence.
    if (const std::optional<Step> seq = sequence_at(bytes.substr(1), timed_out)) {
      if (!seq->needs_more) return {false, 1 + seq->length, with_alt(seq->key)};
      if (!timed_out) return *seq;
    }
    return {false, 1, kEsc};  // Esc pressed, and the second ESC decoded afresh
  }
  if (opens_terminal_string(c)) {
    const std::size_t from = string_scanned_ > 2 ? string_scanned_ : 2;
    if (const std::size_t length = terminal_string_length(bytes, from)) return {false, length, 0};
    // No end yet: what has come holds none, but for an ESC at the very end that may open ST.
    string_scanned_ = bytes.size() - (bytes.back() == '\x1B' ? 1 : 0);
    if (!timed_out) return {true, 0, 0};
    // Nothing more came in time: ESC P alone was Alt+Shift+P; a string cut short is dropped.
    if (bytes.size() == 2 && c == 'P') return {false, 2, ext(alt_scan(c))};
    return {false, bytes.size(), 0};
  }
  if (const int scan = alt_scan(c)) return {false, 2, ext(scan)};
  // Alt with any other key has no use here, and must not act as the Esc before it: one key
  // that does nothing.
  if (c >= 0x80) {
    std::size_t length = 0;
    int key = 0;
    switch (parse_utf8(bytes.substr(1), length, key)) {
      case Parse::kAccepted:
        return {false, 1 + length, 0};
      case Parse::kNeedsMore:
        if (!timed_out) return {true, 0, 0};
        return {false, bytes.size(), 0};
      case Parse::kRejected:
        break;
    }
  }
  if (c == '\r' && bytes.size() > 2 && bytes[2] == '\n') return {false, 3, 0};
  return {false, 2, 0};
}

KeyDecoder::Step KeyDecoder::decode_front(bool timed_out) const {
  const std::string_view bytes = pending_;
  if (const std::optional<Step> seq = sequence_at(bytes, timed_out)) {
    if (!seq->needs_more || !timed_out) return *seq;
    // Nothing more came in time: ESC alone is the Esc key, and ESC O is Alt+Shift+O (the one
    // letter that also opens a sequence); a sequence cut short is a key whose tail was lost,
    // and typing its pieces into a field would be worse than nothing.
    if (bytes == "\x1B") return {false, 1, kEsc};
    if (bytes == "\x1BO") return {false, 2, ext(alt_scan('O'))};
    return {false, bytes.size(), 0};
  }

  const int c = static_cast<unsigned char>(bytes[0]);
  if (c == kEscByte) return decode_alt(bytes, timed_out);
  if (c >= 0x80) {
    std::size_t length = 0;
    int key = 0;
    switch (parse_utf8(bytes, length, key)) {
      case Parse::kAccepted:
        return {false, length, key};
      case Parse::kNeedsMore:
        if (!timed_out) return {true, 0, 0};
        return {false, bytes.size(), 0};
      case Parse::kRejected:
        return {false, 1, 0};
    }
  }
  // Telnet and a pasted line send Enter as CR LF: one key.
  if (c == '\r' && bytes.size() > 1 && bytes[1] == '\n') return {false, 2, kEnter};
  return {false, 1, plain_key(c)};
}

int KeyDecoder::next(long long now_ms) {
  const bool timed_out = now_ms - last_arrival_ >= esc_delay_;
  while (!pending_.empty()) {
    const Step step = decode_front(timed_out);
    if (step.needs_more) {
      drop_swallowed();
      return 0;
    }
    pending_.erase(0, step.length);
    string_scanned_ = 0;
    if (step.key) return step.key;
  }
  return 0;
}

void KeyDecoder::drop_swallowed() {
  // What a terminal string holds is never read, only its end looked for: past the longest
  // string kept, the bytes between its opening (with one byte of it, so that it stays a string
  // and is not taken for Alt+Shift+P when the delay passes) and what is still unscanned go.
  constexpr std::size_t kKept = 3;
  if (string_scanned_ <= kLongestString) return;
  pending_.erase(kKept, string_scanned_ - kKept);
  string_scanned_ = kKept;
}

int KeyDecoder::wait_ms(long long now_ms) const {
  if (pending_.empty()) return -1;
  if (!decode_front(false).needs_more) return 0;
  const long long left = esc_delay_ - (now_ms - last_arrival_);
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace con
