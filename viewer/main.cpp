// list.com, the report viewer: `list.com vema.dat` shows a CP866 text file full screen; when
// standard output is not a terminal it writes the file as UTF-8 instead, for a pipe or a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "con/terminal.h"
#include "viewer/pager.h"
#include "viewer/utf8_stream.h"

namespace {

int write_to_pipe(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string reason;
  bool writing = false;
  if (fd < 0) {
    reason = std::strerror(errno);
  } else {
    const bool done = viewer::stream_utf8(fd, STDOUT_FILENO, reason, writing);
    ::close(fd);
    if (done) return 0;
  }
  if (writing)
    std::fprintf(stderr, "list.com: standard output: %s\n", reason.c_str());
  else
    std::fprintf(stderr, "list.com: %s: %s\n", path.c_str(), reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs(
        "usage: list.com FILE\n"
        "Shows a CP866 text file on the screen; writes it as UTF-8 when standard output is\n"
        "not a terminal.\n",
        stderr);
    return 2;
  }
  const std::string path = argv[1];
  if (!::isatty(STDOUT_FILENO)) return write_to_pipe(path);

  const std::string unusable = con::terminal_unusable();
  if (!unusable.empty()) {
    std::fprintf(stderr, "list.com: %s\n", unusable.c_str());
    return 1;
  }
  // The viewer lays out its pages for any size of terminal; started by the calculator it keeps
  // the screen it is given.
  con::use_whole_terminal();
  if (const char* given = std::getenv(con::kGivenScreenVariable); given && *given)
    con::use_given_screen();
  con::take_terminal();
  const int status = viewer::run(path);
  con::release_terminal();
  return status;
}
