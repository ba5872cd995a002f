// The terminal backend of the console: shows the cell model in a real terminal and turns the
// terminal's key sequences into DOS key codes. Its rooms: the session and its modes
// (curses_session.cpp), the frames sent with the terminal's terminfo strings (curses_output.cpp),
// the drawing comparison (terminal_drawing.h) and the signal plumbing (terminal_signals.h); only
// the curses_*.cpp files know curses (ncursesw), which reads the terminfo entry.
#pragma once

#include <string>

namespace con {

// Empty when standard input and output are a terminal of at least 80 x 25 whose type (TERM) is
// known on this system and can place the cursor; otherwise the message to print on standard
// error before giving up (it names the size or the type found). Writes nothing to the terminal.
std::string terminal_unusable();

// Asks, before take_terminal, that the console's cell model have the terminal's size (at least
// 80 x 25) instead of 80 x 25 at its top left, and follow it: when the terminal is resized the
// next wait for a key resizes the model and returns ext(kResize). For a program that lays its
// screen out for any size (the viewer); the calculator's screens are 80 x 25.
void use_whole_terminal();

// Set for a program started on this program's screen (the viewer, from BROWSE): the terminal is
// already on its alternate screen, which the program is to keep while it runs and leave as it is
// at its end, so that the shell's screen never shows in between.
inline constexpr const char* kGivenScreenVariable = "ORIFICE_SCREEN_GIVEN";
// Asks, before take_terminal, that the screen be kept as given: take_terminal then neither enters
// nor leaves the alternate screen, it only sets the modes (and puts them back at the end).
void use_given_screen();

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
// cleared at the end. Handing the terminal to another program (Backend::suspend) puts its modes
// back as found (cooked keys, the keypad's normal mode, no mouse) but stays on the alternate
// screen.
void take_terminal();

// Restores the terminal as it was found and uninstalls the backend. Harmless when the terminal
// was never taken or is already given back.
void release_terminal();

// A terminating signal that arrived while no key was awaited (during a store, or while the
// terminal was handed to another program, see Backend::suspend); 0 when none did. The program
// should then end with status 128 + that signal.
int pending_signal();

}  // namespace con
