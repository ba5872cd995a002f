#!/usr/bin/env python3
"""Measures what list.com costs on large files: the first screen, the end, a search, and pipe mode
against iconv, each with its time and peak memory.

Makes a 50 MB and a 1 GB CP866 text file (report-like lines, CR LF) in a temporary folder under
/tmp, after checking with df that there is room, and deletes them at the end. For each file:

  - pipe mode: `list.com FILE > /dev/null` against `iconv -f CP866 -t UTF-8 FILE > /dev/null`,
    best wall time of three runs and the peak resident memory of the child (wait4);
  - on a pseudo-terminal of 80 x 25, as scripts/measure.py does for the calculator: the time from
    the start to the last byte of the first full screen, then of G (the end: the whole file
    indexed) and of a search for a line near the end, each followed by the peak memory so far.

    python3 scripts/measure_viewer.py [build-folder]

The build folder (default: build) must hold list.com; when it does not, it is built there.
The files are read from the page cache, having just been written: these are warm figures.
"""
import fcntl
import os
import pty
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402  (its pty helpers: drain, blocked_on_keyboard, peak_memory_kib)

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build"))
LIST_COM = os.path.join(BUILD, "list.com")
MARKER = "Последняя строка: контрольная метка"
SIZES = [("50 MB", 50 * 1000 * 1000), ("1 GB", 1000 * 1000 * 1000)]


def build():
    if os.access(LIST_COM, os.X_OK):
        return
    print("building %s" % LIST_COM)
    subprocess.run(["cmake", "-S", SOURCE, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", "5", "--target", "list_com"], check=True,
                   stdout=subprocess.DEVNULL)


def make_file(path, size):
    """Numbered lines in CP866 like the report's, CR LF, to `size` bytes, then the marker line."""
    lines = []
    n = length = 0
    while length < 1 << 20:
        n += 1
        lines.append(("%7d Расход газа в рабочих условиях, м3/ч\t%12.4f ┤ строка\r\n"
                      % (n, n * 0.731)).encode("cp866"))
        length += len(lines[-1])
    block = b"".join(lines)
    with open(path, "wb") as f:
        written = 0
        while written + len(block) <= size:
            f.write(block)
            written += len(block)
        f.write(block[:size - written])
        f.write(("\r\n" + MARKER + "\r\n").encode("cp866"))


GNU_TIME = "/usr/bin/time"


def run_to_null(argv):
    """Wall time and peak resident memory (KiB) of one run with stdout on /dev/null.

    The peak comes from GNU time (%M) when it is there: the rusage of a child of this script
    would count this Python process's own memory, which the child has until it calls exec.
    Without GNU time it is the child's VmHWM, read every millisecond until it ends."""
    timed = os.access(GNU_TIME, os.X_OK)
    command = [GNU_TIME, "-f", "%M"] + argv if timed else argv
    peak = 0
    with open(os.devnull, "wb") as null:
        start = time.monotonic()
        child = subprocess.Popen(command, stdout=null, stderr=subprocess.PIPE)
        while not timed and child.poll() is None:
            try:
                peak = max(peak, measure.peak_memory_kib(child.pid))
            except OSError:  # it has just ended
                pass
            time.sleep(0.001)
        err = child.communicate()[1].decode(errors="replace")
        elapsed = time.monotonic() - start
    if child.returncode != 0:
        raise RuntimeError("%s failed: %s" % (argv[0], err))
    if timed:
        peak = int(err.strip().split()[-1])
    return elapsed, peak


def best_of(argv, runs=3):
    results = [run_to_null(argv) for _ in range(runs)]
    return min(t for t, _ in results), max(m for _, m in results)


def pager_figures(path):
    """Times (s) of the first screen, G and a search in a pty, with the peak memory after each."""
    env = dict(os.environ, TERM=os.environ.get("MEASURE_TERM", "xterm-256color"), LANG="C.UTF-8")
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(LIST_COM, ["list.com", path], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    figures = []

    def step(name, keys, since):
        if keys:
            os.write(fd, keys)
        data = measure.drain(fd, pid, timeout=120)
        figures.append((name, measure.last_byte_at - since, measure.peak_memory_kib(pid), data))

    step("first screen", None, start)
    for name, keys in [("G (to the end)", b"G"), ("g (back to the start)", b"g"),
                       ("search for the last line", ("/" + MARKER[:20].lower() + "\r").encode())]:
        step(name, keys, time.monotonic())
    os.write(fd, b"q")
    os.waitpid(pid, 0)
    os.close(fd)
    return figures


def main():
    build()
    if not shutil.which("iconv"):
        sys.exit("iconv is not installed")
    folder = tempfile.mkdtemp(prefix="list-measure-", dir="/tmp")
    try:
        df = subprocess.run(["df", "-k", "--output=avail", folder], check=True,
                            stdout=subprocess.PIPE, text=True).stdout.split()
        free = int(df[-1]) * 1024
        print("free in /tmp: %.1f GB" % (free / 1e9))
        rows = []
        for label, size in SIZES:
            if free < size * 1.5 + 200e6:
                print("skipping the %s file: not enough room in /tmp" % label)
                continue
            path = os.path.join(folder, "big.dat")
            t = time.monotonic()
            make_file(path, size)
            print("made the %s file in %.1f s" % (label, time.monotonic() - t))
            list_time, list_rss = best_of([LIST_COM, path])
            iconv_time, iconv_rss = best_of(["iconv", "-f", "CP866", "-t", "UTF-8", path])
            rows.append((label, "pipe mode: list.com", list_time, list_rss))
            rows.append((label, "pipe mode: iconv", iconv_time, iconv_rss))
            for name, elapsed, peak, data in pager_figures(path):
                if name == "first screen" and "строки".encode() not in data:
                    print("warning: the first screen shows no status line")
                # The frame sends only the cells that change, so the marker's text need not come
                # whole; a search that found nothing says so on the status line.
                if name.startswith("search") and "Не найдено".encode() in data:
                    print("warning: the search did not find the marker line")
                rows.append((label, "pager: " + name, elapsed, peak))
            os.unlink(path)
        width = max(len(r[1]) for r in rows)
        print()
        print("%-6s  %-*s  %10s  %14s" % ("file", width, "what", "time, s", "peak RSS, KiB"))
        for label, what, elapsed, peak in rows:
            print("%-6s  %-*s  %10.3f  %14d" % (label, width, what, elapsed, peak))
        own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        print("\n(this script's own peak: %d KiB)" % own)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
