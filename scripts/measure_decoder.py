#!/usr/bin/env python3
"""Measures how long a long terminal string keeps the calculator from hearing the next key.

A terminal sends strings of its own (OSC, DCS ...) as replies, and a paste can hold one of any
length. Each run starts build/orifice on a pseudo-terminal of 80 x 25 in a fresh folder, waits
for the menu, then writes ESC ] 0 ; (OSC) or ESC P (DCS) and N MiB of 'A' with no end, followed
by the Down key, whose ESC cuts the string short. The figure is the time from the first byte
written to the first byte of the frame that moves the bar, with the program's CPU time and its
peak memory: time linear in N, and memory that does not grow with N.

    python3 scripts/measure_decoder.py [build-folder] [MiB ...]     (default: build 1 4 16)
"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import threading
import time

# The calculator's own measuring script: how to tell that the program waits for a key, and its
# peak memory.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measure import blocked_on_keyboard, peak_memory_kib  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SIZES = [int(a) for a in sys.argv[2:]] or [1, 4, 16]
KINDS = (("OSC", b"\x1b]0;"), ("DCS", b"\x1bP"))
DOWN = b"\x1b[B"


def drain(fd, pid, timeout=10.0):
    """Reads the program's output until it waits for a key with nothing more to show."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.01)
        if r:
            try:
                if not os.read(fd, 65536):
                    return
            except OSError:
                return
            continue
        if blocked_on_keyboard(pid):
            r, _, _ = select.select([fd], [], [], 0.06)  # longer than the Esc delay
            if not r:
                return


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_run(opening, mib):
    folder = tempfile.mkdtemp(prefix="orifice-decoder-")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve(os.path.join(BUILD, "orifice"), ["orifice"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drain(fd, pid)  # the first menu
    memory_before = peak_memory_kib(pid)
    cpu_before = cpu_seconds(pid)

    chunk = b"A" * 65536

    def write_all():
        os.write(fd, opening)
        for _ in range(mib * 16):
            view = memoryview(chunk)
            while view:
                view = view[os.write(fd, view):]
        os.write(fd, DOWN)

    writer = threading.Thread(target=write_all)
    start = time.monotonic()
    writer.start()
    answered = None
    while answered is None:
        r, _, _ = select.select([fd], [], [], 60)
        if not r:
            break
        if os.read(fd, 65536):
            answered = time.monotonic() - start
    writer.join()
    drain(fd, pid)
    cpu = cpu_seconds(pid) - cpu_before
    memory = peak_memory_kib(pid)
    os.write(fd, b"\x1b")  # Esc in the menu: the program ends
    drain(fd, pid, timeout=2)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(fd)
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    os.rmdir(folder)
    return answered, cpu, memory_before, memory


def main():
    print(f"{'string':<8}{'MiB':>5}{'answer, s':>12}{'CPU, s':>9}{'s/MiB':>8}"
          f"{'peak KiB before':>17}{'after':>8}")
    for name, opening in KINDS:
        for mib in SIZES:
            answered, cpu, before, after = one_run(opening, mib)
            shown = "no answer" if answered is None else f"{answered:.3f}"
            per = "" if answered is None else f"{answered / mib:.3f}"
            print(f"{name:<8}{mib:>5}{shown:>12}{cpu:>9.2f}{per:>8}{before:>17}{after:>8}")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
