// The program's entry: without arguments the calculator, which ends with status 0 after the user
// leaves the menu; with arguments the command line's subcommands.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "con/terminal.h"
#include "record/medium_files.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

// A terminating signal that came during a calculation, a store or the viewer ends the program
// once the record is stored and the terminal is ours.
void end_if_signalled() {
  if (const int sig = con::pending_signal()) con::exit_for_signal(sig);
}

// Before the screen is taken, so the message reaches the user's terminal as it is.
[[noreturn]] void give_up(const std::string& why) {
  std::fprintf(stderr, "orifice: %s%s", why.c_str(),
               !why.empty() && why.back() == '\n' ? "" : "\n");
  std::exit(1);
}

}  // namespace

void MAIN() {
  if (const std::string why = con::terminal_unusable(); !why.empty()) give_up(why);
  MediumFiles files;
  if (const std::string why = prepare_medium_files(files); !why.empty()) give_up(why);
  con::take_terminal();
  run_main_loop(files, end_if_signalled);
  close_medium_files(files);
  con::release_terminal();
}

int main(int argc, char** argv) {
  if (argc > 1) return run_command_line(argc, argv);
  MAIN();
  return 0;
}
