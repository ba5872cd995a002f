// The terminal backend's signal plumbing: what the handlers note, the self-pipe that ends a
// wait for a key at once, and the emergency restore a crash gets. No curses here: a handler
// may make only the few calls that are safe in it.
//
// Terminating signals (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF)
// are only noted, and acted on at the next wait for a key, so a store under way completes.
// Signals whose default dumps core, and SIGPIPE, write the bytes that leave the terminal as
// found, put the found modes back, and then take their default action.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "con/undo_list.h"

namespace con {

// The one way a handler is put in: `handler` (or SIG_IGN, SIG_DFL) for `sig`, no other signal
// blocked while it runs, `flags` as sigaction takes them. Returns what was there before, to be
// put back with restore_signal_action.
struct sigaction set_signal_action(int sig, void (*handler)(int), int flags = 0);
void restore_signal_action(int sig, const struct sigaction& old);

// Installs the noting handlers for the terminating signals, SIGWINCH and SIGTSTP, and the emergency
// restore for the crash signals, pushing onto `undo` what puts each old handler back. A
// terminating signal found ignored (started under nohup) stays ignored; a crash signal that
// already has a handler (a floating-point trap, a sanitizer's) keeps it.
void install_terminal_signal_handlers(UndoList& undo);

// The first terminating signal not yet acted on; 0 when none came.
int terminating_signal();
// Notes `sig` as if it had come (the terminal went away: a hang-up), unless one is noted.
void note_terminating_signal(int sig);
// Whether the terminal's size may have changed since the last call (a SIGWINCH came, or
// ask_for_new_size was called); true the first time.
bool size_may_have_changed();
void ask_for_new_size();
// Whether a stop was asked for (SIGTSTP) since the last call; stop_process then stops the
// process as SIGTSTP's default does, returning once it is continued.
bool stop_requested();
void stop_process();

// The self-pipe the handlers write a byte to. Opened once the terminal is taken; pushes its
// closing onto `undo`. wake_descriptor() is -1 while it is not open.
void open_wake_pipe(UndoList& undo);
int wake_descriptor();
// Reads away what the handlers wrote.
void drain_wake_pipe();

// The emergency restore: `bytes` (at most 512 are kept) are written to standard output and
// `modes`, when given, set on standard input by a crash handler while the restore is armed.
void prepare_emergency_restore(std::string_view bytes, const termios* modes);
void arm_emergency_restore(bool armed);

}  // namespace con
