// The subcommands of `orifice` and its answers to --help and --version.
#include "shell/command_line.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/size_command.h"

#ifndef ORIFICE_VERSION
#define ORIFICE_VERSION "unknown"
#endif

const char kProgramVersion[] = "orifice " ORIFICE_VERSION "\n";

const char kProgramUsage[] =
    "usage: orifice                    the calculator, full screen in this terminal\n"
    "       orifice size [options] [FILE...]\n"
    "                                  size stored records or tables of points\n"
    "       orifice report [--cp866] FILE\n"
    "                                  the report of a stored record\n"
    "       orifice --help | --version\n"
    "\n"
    "The calculator sizes a standard orifice plate for gas, steam or liquid; it keeps each\n"
    "medium's record in gas.dat, vapor.dat or water.dat and writes the report vema.dat, all in\n"
    "the current folder. `orifice size --help` tells the tables it reads and writes.\n";

namespace {

void put(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int run_command_line(int argc, char** argv) {
  const std::string first = argv[1];
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (first == "size") return run_size_command(rest, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  if (first == "report") return run_report_command(rest, STDOUT_FILENO, STDERR_FILENO);
  if (first == "--help" || first == "-h" || first == "help") {
    put(STDOUT_FILENO, kProgramUsage);
    return 0;
  }
  if (first == "--version" || first == "-V") {
    put(STDOUT_FILENO, kProgramVersion);
    return 0;
  }
  put(STDERR_FILENO, ("orifice: unknown command or option " + first + "\n").c_str());
  put(STDERR_FILENO, kProgramUsage);
  return kExitUsage;
}
