// Terminal key sequences -> DOS key codes.
//
// The bytes a terminal sends for a key are fed in as they arrive; next() takes whole keys off
// the front: a plain code 1..255, or ext(scan) for an extended key, exactly as DOS getch gives
// them. It knows the sequences of xterm (CSI and SS3 forms, with modifiers), GNOME Terminal,
// tmux/screen, rxvt and the Linux console, plus any the terminal's own description names
// (add_sequence). A lone Esc is told from the start of a sequence by time: when no more bytes
// came within the Esc delay, what has arrived is all there is. Time is passed in, so tests do
// not sleep.
//
// Terminals send Alt with a key as ESC and that key's bytes, so an ESC with more bytes right
// behind it is Alt with the key they make, not the Esc key: with a letter or digit the PC's Alt
// code (0 and the scan code), with a key that sends a sequence that key's Alt code, with
// anything else nothing. Only before another ESC that opens no sequence is it Esc pressed twice.
// What a terminal sends of its own accord (replies in terminal strings, mouse reports, 8-bit CSI
// sequences) is no key either, but for a turn of the mouse wheel in a report of the X10 or the
// SGR form: kWheelUp or kWheelDown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace con {

// The terminfo key capabilities the decoder can use, with the DOS key each stands for.
struct TerminfoKey {
  const char* name;  // terminfo capability name, e.g. "kcuu1"
  int key;           // DOS code: plain, or ext(scan)
};
const std::vector<TerminfoKey>& terminfo_keys();

// The Esc delay in milliseconds from the value of ESCDELAY (null: unset); 25 when it is unset
// or not a number.
int esc_delay_from(const char* value);

class KeyDecoder {
 public:
  explicit KeyDecoder(int esc_delay_ms = 25) : esc_delay_(esc_delay_ms) {}

  // A sequence this terminal sends for a key (from its terminfo entry). These take precedence
  // over the built-in forms.
  void add_sequence(std::string_view bytes, int key);

  // Bytes read from the terminal at time `now_ms`.
  void feed(std::string_view bytes, long long now_ms);

  // The next key at time `now_ms`, or 0 when no whole key has arrived yet. Sequences of keys
  // that have no DOS code, unknown sequences and characters code page 866 lacks are dropped.
  int next(long long now_ms);

  // Milliseconds to wait for the rest of an incomplete sequence before next() takes what has
  // come as complete; -1 when nothing is waiting for more (block until the next key).
  int wait_ms(long long now_ms) const;

  // Forgets every byte received (keys typed while they cannot be used).
  void clear() {
    pending_.clear();
    string_scanned_ = 0;
  }

  // A terminal string (a reply pasted or sent unasked) longer than this is not held whole while
  // its end is awaited: its bytes are dropped as they come.
  static constexpr std::size_t kLongestString = 64 * 1024;
  bool empty() const { return pending_.empty(); }
  // How many received bytes are held, waiting to be decoded.
  std::size_t held() const { return pending_.size(); }

 private:
  struct Sequence {
    std::string bytes;
    int key;
  };
  // Result of decoding the front of the pending bytes.
  struct Step {
    bool needs_more;
    std::size_t length;  // bytes taken
    int key;             // 0: dropped
  };
  Step decode_front(bool timed_out) const;
  // Pre: `bytes` is not empty. A key's sequence at the front of `bytes` (needs_more: it may be
  // one, not all has come); empty when the bytes begin no sequence.
  std::optional<Step> sequence_at(std::string_view bytes, bool timed_out) const;
  // Pre: `bytes` is ESC and at least one more byte, and begins no sequence.
  Step decode_alt(std::string_view bytes, bool timed_out) const;

  // Drops the part of a terminal string at the front that has been looked through, once it is
  // longer than kLongestString.
  void drop_swallowed();

  int esc_delay_;
  std::vector<Sequence> terminal_keys_;
  std::string pending_;
  // While the pending bytes begin with a terminal string whose end has not come: how far they
  // have been looked through for it (0 otherwise). Kept by the decoding, which is otherwise a
  // pure look at the pending bytes, so that each byte is looked at once.
  mutable std::size_t string_scanned_ = 0;
  long long last_arrival_ = 0;
};

}  // namespace con
