// The command line of `orifice`: without arguments the calculator on the terminal; with
// them a subcommand (size, report) or a question (--help, --version) answered on standard
// output, everything for people on standard error.
#pragma once

extern const char kProgramUsage[];
extern const char kProgramVersion[];

// Runs the command line argv[1 ...] (argc > 1); returns the exit status.
int run_command_line(int argc, char** argv);
