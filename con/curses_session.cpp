// The terminal backend's session: taking the terminal through ncursesw and giving it back, the
// modes switched on meanwhile, handing it to another program and back, and the wait for a key.
//
// Every mode switched on pushes its inverse onto an undo list, so giving the terminal back
// undoes exactly what was done, at the normal end, on exit() and on a terminating signal. When
// the program waits for a key the drawing comparison sends what changed since the last wait
// and the terminal is refreshed once. Keys are raw bytes from standard input, decoded by
// KeyDecoder; the wait is a blocking poll() on the terminal and on the self-pipe the signal
// handlers write to, so waiting costs no processor time and a signal ends the wait at once.
#define NCURSES_NOMACROS
#include <curses.h>
// curses.h is the only terminal header: never term.h.

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "con/colours.h"
#include "con/console.h"
#include "con/curses_output.h"
#include "con/key_decoder.h"
#include "con/terminal.h"
#include "con/terminal_drawing.h"
#include "con/terminal_signals.h"
#include "con/undo_list.h"

namespace con {
namespace {

// ---- Helpers -----------------------------------------------------------------------------

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool terminal_size(int& columns, int& rows) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

// For standard error, before the screen is taken.
std::string size_notice(int columns, int rows) {
  return "the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
         "; it must be at least " + std::to_string(kColumns) + " x " + std::to_string(kRows);
}

// On the screen, where every text of this program is Russian.
std::wstring screen_size_notice(int columns, int rows) {
  return L"Окно терминала " + std::to_wstring(columns) + L" × " + std::to_wstring(rows) +
         L", нужно не меньше " + std::to_wstring(kColumns) + L" × " + std::to_wstring(kRows) + L".";
}

bool utf8_ctype() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Curses writes wide characters in the encoding of LC_CTYPE, and every terminal this program
// meets speaks UTF-8, so a locale of another code set (or plain "C") is replaced for the
// character type only. LC_NUMERIC stays "C": the record's numbers are printed and read with
// a decimal point whatever the user's language.
void use_utf8_ctype() {
  if (std::setlocale(LC_CTYPE, "") && utf8_ctype()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && utf8_ctype()) return;
}

// A terminfo string capability, or empty when the terminal lacks it.
std::string capability(const char* name) {
  const char* s = ::tigetstr(name);
  if (!s || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// Why the terminal type `type` cannot be used, or empty. Curses is asked on streams to
// /dev/null, so nothing reaches the terminal before it is taken; signals are held meanwhile and
// the handlers curses installs are put back, so the process is left as it was found.
std::string terminal_type_problem(const char* type) {
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  std::string problem;
  if (out && in) {
    sigset_t all, old_mask;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old_mask);
    struct sigaction found[NSIG] = {};
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, nullptr, &found[sig]);

    const std::string quoted = std::string("the terminal type \"") + type + "\" (TERM)";
    if (SCREEN* probe = ::newterm(type, out, in)) {
      // Without cursor addressing every frame would land wherever the cursor happens to be.
      if (capability("cup").empty()) problem = quoted + " cannot place the cursor";
      ::delscreen(probe);
    } else {
      problem = quoted + " is not known on this system";
    }

    for (int sig = 1; sig < NSIG; ++sig) restore_signal_action(sig, found[sig]);
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  }
  // Without /dev/null nothing can be asked here; taking the terminal still checks its type.
  if (out) std::fclose(out);
  if (in) std::fclose(in);
  return problem;
}

// ---- The backend -------------------------------------------------------------------------

class TerminalConsole final : public Backend {
 public:
  void take();
  void release();
  int read_key(const Screen& screen) override;
  void suspend() override;
  void resume() override;

 private:
  void set_key_modes();
  void learn_terminal_keys();
  void arm_crash_restore();
  void take_new_size();
  void show_size_notice();
  void wait_for_input(int timeout_ms);

  bool taken_ = false;
  bool suspended_ = false;
  UndoList undo_;
  SCREEN* curses_ = nullptr;
  termios found_modes_{};  // the terminal's modes as the program found them
  bool have_found_modes_ = false;
  KeyDecoder decoder_;
  CursesOutput output_;
  ShownScreen shown_;
  bool too_small_ = false;
  bool notice_shown_ = false;
  int columns_ = 0, rows_ = 0;
};

TerminalConsole& terminal() {
  // Never destroyed: release_terminal may run from atexit after static destructors started.
  static TerminalConsole* console = new TerminalConsole;
  return *console;
}

void TerminalConsole::take() {
  if (taken_) return;
  undo_ = UndoList();

  have_found_modes_ = ::tcgetattr(STDIN_FILENO, &found_modes_) == 0;
  if (have_found_modes_) undo_.push([this] { ::tcsetattr(STDIN_FILENO, TCSANOW, &found_modes_); });

  use_utf8_ctype();
  decoder_ = KeyDecoder(esc_delay_from(std::getenv("ESCDELAY")));

  open_wake_pipe(undo_);
  // Before newterm: curses installs handlers of its own only where it finds the default.
  install_terminal_signal_handlers(undo_);

  curses_ = ::newterm(nullptr, stdout, stdin);
  if (!curses_) {
    const char* type = std::getenv("TERM");
    undo_.run();
    throw ProgramEnd{1, std::string(program_invocation_short_name) + ": the terminal type \"" +
                            (type ? type : "") + "\" (TERM) is not known on this system\n"};
  }
  // A terminal without an alternate screen (the Linux console) would keep the last frame under
  // the shell's prompt.
  const std::string clear_at_end =
      capability("rmcup").empty() ? without_padding(capability("clear")) : std::string();
  undo_.push([this, clear_at_end] {
    if (!suspended_) {
      ::endwin();
      std::fputs(clear_at_end.c_str(), stdout);
    }
    suspended_ = false;
    ::delscreen(curses_);
    curses_ = nullptr;
  });
  // Keys are read here, not by curses: it must not stop drawing to look for typed-ahead keys.
  ::typeahead(-1);
  ::keypad(stdscr, TRUE);  // the terminal sends what its terminfo keys describe
  undo_.push([] { ::keypad(stdscr, FALSE); });
  ::curs_set(1);
  set_key_modes();
  output_.set_palette(set_up_colours());
  learn_terminal_keys();
  arm_crash_restore();
  // Until the screen has once been left and entered again, curses writes out every cursor
  // movement at once, a write per row of a frame; going through that now lets it send a frame
  // from its buffer (a changed cell in one write, a whole screen in two).
  ::endwin();
  ::reset_prog_mode();
  ::keypad(stdscr, TRUE);

  set_backend(this);
  undo_.push([this] {
    if (backend() == this) set_backend(nullptr);
  });
  taken_ = true;
  suspended_ = false;
  shown_.forget();
  columns_ = rows_ = 0;  // the size is read afresh for the new screen
  ask_for_new_size();
}

void TerminalConsole::release() {
  if (!taken_) return;
  taken_ = false;
  arm_emergency_restore(false);
  undo_.run();
  std::fflush(stdout);
}

// Keys one at a time, no echo, no translation of CR; Ctrl+C still interrupts (and ends the
// program through SIGINT), but Ctrl+Z and Ctrl+\ are plain keys as on DOS: stopping or
// dumping core would leave the screen to a shell that cannot use it.
void TerminalConsole::set_key_modes() {
  termios modes{};
  if (::tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  // What curses restores after the terminal was handed to another program.
  ::def_prog_mode();
}

void TerminalConsole::learn_terminal_keys() {
  for (const TerminfoKey& k : terminfo_keys())
    if (const std::string bytes = capability(k.name); !bytes.empty())
      decoder_.add_sequence(without_padding(bytes), k.key);
}

void TerminalConsole::arm_crash_restore() {
  // CAN first: the crash may come in the middle of an escape sequence, which it cancels.
  std::string bytes = "\x18";
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
    bytes += without_padding(capability(name));
  prepare_emergency_restore(bytes, have_found_modes_ ? &found_modes_ : nullptr);
  arm_emergency_restore(true);
  undo_.push([] { arm_emergency_restore(false); });
}

void TerminalConsole::take_new_size() {
  int columns = 0, rows = 0;
  if (!terminal_size(columns, rows)) {
    columns = COLS;
    rows = LINES;
  }
  // A resize signal that left the size as it was (a window flicked and back, a multiplexer
  // telling every pane): what the terminal shows is still right, the notice included.
  if (columns == columns_ && rows == rows_) return;
  if (::is_term_resized(rows, columns)) ::resizeterm(rows, columns);
  columns_ = columns;
  rows_ = rows;
  too_small_ = columns < kColumns || rows < kRows;
  notice_shown_ = false;
  shown_.forget();
}

void TerminalConsole::show_size_notice() {
  if (notice_shown_) return;
  notice_shown_ = true;
  output_.show_notice(screen_size_notice(columns_, rows_));
}

void TerminalConsole::wait_for_input(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_descriptor(), POLLIN, 0}};
  const int ready = ::poll(fds, wake_descriptor() >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0) return;  // the time ran out, or a signal came: the caller looks again
  if (fds[1].revents & POLLIN) drain_wake_pipe();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char bytes[256];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), now_ms());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone (its window closed): as when the hang-up signal comes.
      note_terminating_signal(SIGHUP);
    }
  }
}

int TerminalConsole::read_key(const Screen& screen) {
  for (;;) {
    // The program ends at its entry, which gives the terminal back.
    if (const int sig = terminating_signal()) throw ProgramEnd{128 + sig, ""};
    if (size_may_have_changed()) take_new_size();
    if (too_small_) {
      decoder_.clear();  // keys typed at a notice would act on a screen nobody sees
      show_size_notice();
      wait_for_input(-1);
      decoder_.clear();
      continue;
    }
    shown_.draw(screen, output_);
    if (const int key = decoder_.next(now_ms())) return key;
    wait_for_input(decoder_.wait_ms(now_ms()));
  }
}

void TerminalConsole::suspend() {
  if (!taken_ || suspended_) return;
  arm_emergency_restore(false);  // the other program's screen is not ours to reset
  // Keys typed ahead of the one that started the other program were meant for this screen, not
  // for the one shown when the terminal comes back.
  decoder_.clear();
  ::def_prog_mode();
  ::endwin();
  suspended_ = true;
}

void TerminalConsole::resume() {
  if (!taken_ || !suspended_) return;
  // Keys are read raw again at once, before anything is drawn: typed-ahead keys do not echo.
  ::reset_prog_mode();
  // What is still unread was typed at the other program (its last key's tail, keys pressed as
  // it ended).
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  // Leaving curses switched the keypad back to the cursor keys' normal mode; the terminfo
  // keys describe the application mode.
  ::keypad(stdscr, TRUE);
  suspended_ = false;
  arm_emergency_restore(true);
  shown_.forget();
  notice_shown_ = false;
  ask_for_new_size();  // the other program may have seen the terminal resized
}

}  // namespace

std::string terminal_unusable() {
  if (!::isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!::isatty(STDOUT_FILENO)) return "standard output is not a terminal";
  const char* type = std::getenv("TERM");
  if (!type || !*type) return "TERM is not set, so the kind of terminal is not known";
  if (std::string problem = terminal_type_problem(type); !problem.empty()) return problem;
  int columns = 0, rows = 0;
  if (!terminal_size(columns, rows)) return "the size of the terminal cannot be read";
  if (columns < kColumns || rows < kRows) return size_notice(columns, rows);
  return {};
}

namespace {

std::terminate_handler g_previous_terminate = nullptr;

// An entry that lets a ProgramEnd pass uncaught (the viewer's does) must still end as it says,
// with the terminal given back, and not abort: the last resort for such an entry.
[[noreturn]] void end_uncaught_program_end() {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const ProgramEnd& end) {
      release_terminal();
      print_ending(end);
      std::exit(end.status);
    } catch (...) {
    }
  }
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

void take_terminal() {
  static bool registered = false;
  terminal().take();
  if (!registered) {
    registered = true;
    std::atexit(release_terminal);
    g_previous_terminate = std::set_terminate(end_uncaught_program_end);
  }
}

void release_terminal() { terminal().release(); }

}  // namespace con
