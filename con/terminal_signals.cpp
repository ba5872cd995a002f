// The terminal backend's signal plumbing: the handlers, what they note, the self-pipe and the
// emergency restore.
#include "con/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "con/terminal.h"

namespace con {
namespace {

// ---- What the handlers touch -------------------------------------------------------------

volatile std::sig_atomic_t g_terminating = 0;  // a terminating signal not yet acted on
volatile std::sig_atomic_t g_resized = 1;      // the size must be read again
volatile std::sig_atomic_t g_stop = 0;         // a stop asked for (SIGTSTP) not yet acted on
volatile std::sig_atomic_t g_restore_armed = 0;
int g_wake[2] = {-1, -1};  // the self-pipe: handlers write, the key wait reads
// The terminal's modes as the program found them, and the bytes that leave the terminal as
// found (attributes, cursor, keypad, alternate screen), for a crash handler that may not call
// curses.
termios g_found_modes;
bool g_have_found_modes = false;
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
  else if (sig == SIGTSTP)
    g_stop = 1;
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

struct sigaction current_signal_action(int sig) {
  struct sigaction old = {};
  ::sigaction(sig, nullptr, &old);
  return old;
}

}  // namespace

struct sigaction set_signal_action(int sig, void (*handler)(int), int flags) {
  struct sigaction action = {}, old = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(sig, &action, &old);
  return old;
}

void restore_signal_action(int sig, const struct sigaction& old) {
  ::sigaction(sig, &old, nullptr);
}

void install_terminal_signal_handlers(UndoList& undo) {
  for (int sig : kTerminatingSignals) {
    if (current_signal_action(sig).sa_handler == SIG_IGN) continue;  // the user wants it ignored
    // SA_RESTART: a file write under way completes.
    const struct sigaction old = set_signal_action(sig, note_signal, SA_RESTART);
    undo.push([sig, old] { restore_signal_action(sig, old); });
  }
  const struct sigaction old_winch = set_signal_action(SIGWINCH, note_signal, SA_RESTART);
  undo.push([old_winch] { restore_signal_action(SIGWINCH, old_winch); });
  // A stop asked for from outside (kill -TSTP; Ctrl+Z is a plain key here) waits for the next
  // wait for a key too, so the terminal is given back first. Ignored, it stays ignored.
  if (current_signal_action(SIGTSTP).sa_handler == SIG_DFL) {
    const struct sigaction old_tstp = set_signal_action(SIGTSTP, note_signal, SA_RESTART);
    undo.push([old_tstp] { restore_signal_action(SIGTSTP, old_tstp); });
  }
  // Crash signals only where nobody else has a handler already.
  for (int sig : kCrashSignals) {
    const struct sigaction found = current_signal_action(sig);
    if (found.sa_handler != SIG_DFL || (found.sa_flags & SA_SIGINFO)) continue;
    const struct sigaction old = set_signal_action(sig, restore_in_emergency, SA_RESETHAND);
    undo.push([sig, old] { restore_signal_action(sig, old); });
  }
}

int terminating_signal() { return g_terminating; }

void note_terminating_signal(int sig) {
  if (!g_terminating) g_terminating = sig;
}

bool size_may_have_changed() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void ask_for_new_size() { g_resized = 1; }

bool stop_requested() {
  if (!g_stop) return false;
  g_stop = 0;
  return true;
}

void stop_process() {
  // The noting handler would only note it again: the default action, just this once.
  const struct sigaction mine = set_signal_action(SIGTSTP, SIG_DFL);
  sigset_t tstp, old_mask;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &old_mask);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  restore_signal_action(SIGTSTP, mine);
}

void open_wake_pipe(UndoList& undo) {
  if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
  undo.push([] {
    ::close(g_wake[0]);
    ::close(g_wake[1]);
    g_wake[0] = g_wake[1] = -1;
  });
}

int wake_descriptor() { return g_wake[0]; }

void drain_wake_pipe() {
  char drain[64];
  while (::read(g_wake[0], drain, sizeof drain) > 0) {
  }
}

void prepare_emergency_restore(std::string_view bytes, const termios* modes) {
  g_restore_length = std::min(bytes.size(), sizeof g_restore);
  std::memcpy(g_restore, bytes.data(), g_restore_length);
  g_have_found_modes = modes != nullptr;
  if (modes) g_found_modes = *modes;
}

void arm_emergency_restore(bool armed) { g_restore_armed = armed ? 1 : 0; }

int pending_signal() { return g_terminating; }

}  // namespace con
