// The terminal backend of the console: the 80 x 25 cell model shown in a real terminal through
// ncursesw, and the terminal's keys read as DOS key codes.
//
// Output: when the program waits for a key, the cells that changed since the last wait go to
// curses and the terminal is refreshed once. Input: raw bytes from standard input, decoded by
// KeyDecoder; the wait is a blocking poll() on the terminal and on a pipe that the signal
// handlers write to, so waiting costs no processor time and a signal ends the wait at once.
// Every terminal mode switched on leaves its inverse on an undo list, so giving the terminal
// back undoes exactly what was done, at the normal end, on exit() and on a terminating signal.
// A crash gets an emergency restore with the few calls a signal handler may make.
#define NCURSES_NOMACROS
#include <curses.h>
// curses.h is the only terminal header: never term.h.

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "con/colours.h"
#include "con/console.h"
#include "record/cp866.h"
#include "con/key_decoder.h"
#include "con/terminal.h"

namespace con {
namespace {

// ---- What the signal handlers touch ------------------------------------------------------

volatile std::sig_atomic_t g_terminating = 0;  // a terminating signal not yet acted on
volatile std::sig_atomic_t g_resized = 1;      // the size must be read again
volatile std::sig_atomic_t g_restore_armed = 0;
int g_wake[2] = {-1, -1};  // the self-pipe: handlers write, the key wait reads
termios g_found_modes;     // the terminal's modes as the program found them
bool g_have_found_modes = false;
// The bytes that leave the terminal as found (attributes, cursor, keypad, alternate screen),
// worked out when the terminal is taken, for a crash handler that may not call curses.
char g_restore[512];
std::size_t g_restore_length = 0;

// Signals whose default ends the program: noted, and acted on at the next wait for a key, so a
// store under way completes.
constexpr int kTerminatingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};
// Signals whose default dumps core, and SIGPIPE, whose default ends the program at the write
// that has nowhere to go: the emergency restore, then the default action.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT, SIGQUIT,
                                 SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ, SIGPIPE};

void note_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGWINCH)
    g_resized = 1;
  else if (!g_terminating)
    g_terminating = sig;
  const char byte = static_cast<char>(sig);
  if (g_wake[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
  }
  errno = saved_errno;
}

void restore_in_emergency(int sig) {
  if (g_restore_armed) {
    g_restore_armed = 0;
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, g_restore, g_restore_length);
    if (g_have_found_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_found_modes);
  }
  // Installed with SA_RESETHAND: the default action (a core dump) follows on return.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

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

// The string without its padding marks ("$<5>", "$<2*/>"), which only a real
// tputs understands.
std::string without_padding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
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

    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &found[sig], nullptr);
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
  void shutdown() override { release(); }

 private:
  void on_leaving(std::function<void()> undo) { undo_.push_back(std::move(undo)); }
  void install_signal_handlers();
  void set_key_modes();
  void set_up_colours();
  void learn_terminal_keys();
  void prepare_emergency_restore();
  void take_new_size();
  void draw(const Screen& screen);
  void put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr);
  void show_size_notice();
  void wait_for_input(int timeout_ms);

  bool taken_ = false;
  bool suspended_ = false;
  std::vector<std::function<void()>> undo_;
  SCREEN* curses_ = nullptr;
  Palette palette_ = Palette::kMono;
  KeyDecoder decoder_;
  // What the terminal shows, to hand curses only the cells that changed.
  Screen shown_{};
  bool redraw_all_ = true;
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
  undo_.clear();

  g_have_found_modes = ::tcgetattr(STDIN_FILENO, &g_found_modes) == 0;
  if (g_have_found_modes) on_leaving([] { ::tcsetattr(STDIN_FILENO, TCSANOW, &g_found_modes); });

  use_utf8_ctype();
  decoder_ = KeyDecoder(esc_delay_from(std::getenv("ESCDELAY")));

  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    on_leaving([] {
      ::close(g_wake[0]);
      ::close(g_wake[1]);
      g_wake[0] = g_wake[1] = -1;
    });
  }
  // Before newterm: curses installs handlers of its own only where it finds the default.
  install_signal_handlers();

  curses_ = ::newterm(nullptr, stdout, stdin);
  if (!curses_) {
    const char* type = std::getenv("TERM");
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
    undo_.clear();
    std::fprintf(stderr, "%s: the terminal type \"%s\" (TERM) is not known on this system\n",
                 program_invocation_short_name, type ? type : "");
    std::exit(1);
  }
  // A terminal without an alternate screen (the Linux console) would keep the last frame under
  // the shell's prompt.
  const std::string clear_at_end =
      capability("rmcup").empty() ? without_padding(capability("clear")) : std::string();
  on_leaving([this, clear_at_end] {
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
  on_leaving([] { ::keypad(stdscr, FALSE); });
  ::curs_set(1);
  set_key_modes();
  set_up_colours();
  learn_terminal_keys();
  prepare_emergency_restore();
  // Until the screen has once been left and entered again, curses writes out every cursor
  // movement at once, a write per row of a frame; going through that now lets it send a frame
  // from its buffer (a changed cell in one write, a whole screen in two).
  ::endwin();
  ::reset_prog_mode();
  ::keypad(stdscr, TRUE);

  set_backend(this);
  on_leaving([this] {
    if (backend() == this) set_backend(nullptr);
  });
  taken_ = true;
  suspended_ = false;
  redraw_all_ = true;
  columns_ = rows_ = 0;  // the size is read afresh for the new screen
  g_resized = 1;
}

void TerminalConsole::release() {
  if (!taken_) return;
  taken_ = false;
  g_restore_armed = 0;
  for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) (*step)();
  undo_.clear();
  std::fflush(stdout);
}

void TerminalConsole::install_signal_handlers() {
  for (int sig : kTerminatingSignals) {
    struct sigaction old = {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started under nohup: the user wants it ignored
    struct sigaction note = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;  // a file write under way completes
    ::sigaction(sig, &note, nullptr);
    on_leaving([sig, old] { ::sigaction(sig, &old, nullptr); });
  }
  {
    struct sigaction note = {}, old = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &note, &old);
    on_leaving([old] { ::sigaction(SIGWINCH, &old, nullptr); });
  }
  // Crash signals only where nobody else (a floating-point trap of the calculation, a
  // sanitizer) has a handler already.
  for (int sig : kCrashSignals) {
    struct sigaction old = {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
    struct sigaction crash = {};
    crash.sa_handler = restore_in_emergency;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &crash, nullptr);
    on_leaving([sig, old] { ::sigaction(sig, &old, nullptr); });
  }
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

void TerminalConsole::set_up_colours() {
  if (!::has_colors()) {
    palette_ = Palette::kMono;
    return;
  }
  ::start_color();
  palette_ = choose_palette(true, COLORS, COLOR_PAIRS);
  // White on black is drawn with pair 0, so pair 0 must be that and not whatever colours the
  // terminal's window has (curses' own assumption, made certain).
  ::assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (const PairColours& p : pairs_of(palette_))
    ::init_pair(static_cast<short>(p.pair), static_cast<short>(p.fg), static_cast<short>(p.bg));
}

void TerminalConsole::learn_terminal_keys() {
  for (const TerminfoKey& k : terminfo_keys())
    if (const std::string bytes = capability(k.name); !bytes.empty())
      decoder_.add_sequence(without_padding(bytes), k.key);
}

void TerminalConsole::prepare_emergency_restore() {
  // CAN first: the crash may come in the middle of an escape sequence, which it cancels.
  std::string bytes = "\x18";
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"})
    bytes += without_padding(capability(name));
  g_restore_length = std::min(bytes.size(), sizeof g_restore);
  std::memcpy(g_restore, bytes.data(), g_restore_length);
  g_restore_armed = 1;
  on_leaving([] { g_restore_armed = 0; });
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
  redraw_all_ = true;
}

void TerminalConsole::put_cell(int x, int y, std::uint8_t ch, std::uint8_t attr) {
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

void TerminalConsole::draw(const Screen& screen) {
  bool changed =
      redraw_all_ || screen.cursor_x != shown_.cursor_x || screen.cursor_y != shown_.cursor_y;
  for (int i = 0; i < kBufferSize; i += 2) {
    if (!redraw_all_ && screen.cells[i] == shown_.cells[i] &&
        screen.cells[i + 1] == shown_.cells[i + 1])
      continue;
    const int cell = i / 2;
    put_cell(cell % kColumns, cell / kColumns, screen.cells[i], screen.cells[i + 1]);
    changed = true;
  }
  if (!changed) return;
  shown_ = screen;
  if (redraw_all_) ::clearok(curscr, TRUE);  // what the terminal shows is not what curses thinks
  redraw_all_ = false;
  ::wmove(stdscr, screen.cursor_y - 1, screen.cursor_x - 1);
  ::wrefresh(stdscr);
}

void TerminalConsole::show_size_notice() {
  if (notice_shown_) return;
  notice_shown_ = true;
  ::werase(stdscr);
  ::mvwaddnwstr(stdscr, 0, 0, screen_size_notice(columns_, rows_).c_str(), -1);
  ::clearok(curscr, TRUE);
  ::wrefresh(stdscr);
}

void TerminalConsole::wait_for_input(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  const int ready = ::poll(fds, g_wake[0] >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0) return;  // the time ran out, or a signal came: the caller looks again
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(g_wake[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char bytes[256];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), now_ms());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone (its window closed): as when the hang-up signal comes.
      if (!g_terminating) g_terminating = SIGHUP;
    }
  }
}

int TerminalConsole::read_key(const Screen& screen) {
  for (;;) {
    if (g_terminating) exit_for_signal(g_terminating);
    if (g_resized) {
      g_resized = 0;
      take_new_size();
    }
    if (too_small_) {
      decoder_.clear();  // keys typed at a notice would act on a screen nobody sees
      show_size_notice();
      wait_for_input(-1);
      decoder_.clear();
      continue;
    }
    draw(screen);
    if (const int key = decoder_.next(now_ms())) return key;
    wait_for_input(decoder_.wait_ms(now_ms()));
  }
}

void TerminalConsole::suspend() {
  if (!taken_ || suspended_) return;
  g_restore_armed = 0;  // the other program's screen is not ours to reset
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
  g_restore_armed = 1;
  redraw_all_ = true;
  notice_shown_ = false;
  g_resized = 1;  // the other program may have seen the terminal resized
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

void take_terminal() {
  static bool registered = false;
  terminal().take();
  if (!registered) {
    registered = true;
    std::atexit(release_terminal);
  }
}

void release_terminal() { terminal().release(); }

int pending_signal() { return g_terminating; }

void exit_for_signal(int sig) {
  release_terminal();
  std::exit(128 + sig);
}

}  // namespace con
