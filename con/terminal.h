// The terminal backend of the console: shows the cell model in a real terminal (ncursesw) and
// turns the terminal's key sequences into DOS key codes. Its rooms: the session and its modes
// (curses_session.cpp), the cells on curses (curses_output.cpp), the drawing comparison
// (terminal_drawing.h) and the signal plumbing (terminal_signals.h); only the curses_*.cpp
// files know curses.
#pragma once

#include <string>

namespace con {

// Empty when standard input and output are a terminal of at least 80 x 25 whose type (TERM) is
// known on this system and can place the cursor; otherwise the message to print on standard
// error before giving up (it names the size or the type found). Writes nothing to the terminal.
std::string terminal_unusable();

// Takes the terminal (alternate screen, keypad, raw keys, colours), installs the backend with
// set_backend(), and arranges that the terminal is restored at exit, on a terminating signal
// (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF: the wait for a key
// then throws ProgramEnd with status 128 + signal, so a store in progress always completes,
// and the entry that catches it ends the program) and on a signal that dumps core or SIGPIPE
// (then the signal's default action). A terminal whose type curses cannot set up throws
// ProgramEnd with status 1 and the message for standard error, leaving everything as found. A
// ProgramEnd that its entry lets pass uncaught ends the program all the same, as it says.
// A terminating signal found ignored (started under nohup) stays ignored, and a crash signal
// that already has a handler (a sanitizer's) keeps it. A terminal without an alternate screen is
// cleared at the end.
void take_terminal();

// Restores the terminal as it was found and uninstalls the backend. Harmless when the terminal
// was never taken or is already given back.
void release_terminal();

// A terminating signal that arrived while no key was awaited (during a store, or while the
// terminal was handed to another program, see Backend::suspend); 0 when none did. The program
// should then end with status 128 + that signal.
int pending_signal();

}  // namespace con
