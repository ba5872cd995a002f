#!/usr/bin/env python3
"""Measures what the calculator costs a terminal: bytes per frame, start-up time, memory, idle CPU,
and how often the terminal is switched between the shell's screen and the program's.

Runs build/orifice on a pseudo-terminal of 80 x 25 in a fresh folder and, after each step, waits
until the program (or the viewer it started) is blocked reading the keyboard again (seen in
/proc), so every figure covers exactly the output of one frame. The session makes one liquid
calculation, whose report the viewer shows, and then leaves; over all of its output it counts
the entries into and exits from the alternate screen (the terminal's smcup and rmcup, and the
private modes 47, 1047 and 1049 however they are sent): a user sees the shell's screen between
an exit and the next entry.

MEASURE_TERM names the terminal type (default xterm-256color).

    python3 scripts/measure.py [build-folder [work-folder]]

A new work folder (the default) makes the first start create the three medium files; give an
existing one to time a start that only opens them.
"""
import curses
import fcntl
import os
import re
import pty
import select
import struct
import sys
import tempfile
import termios
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
last_byte_at = 0.0  # when the last byte of the frame drained last arrived
WAIT_SYSCALLS = {"7", "271", "0"}  # poll, ppoll, read on x86_64


def blocked_on_keyboard(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/syscall") as f:
            call = f.read().split()[0]
    except OSError:
        return False
    return state == "S" and call in WAIT_SYSCALLS


def children(pid):
    """The process ids whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if parent == pid:
            found.append(int(entry))
    return found


def foreground(pid):
    """The program that has the keyboard: pid, or the last of the programs it started and waits
    for (the viewer, under the shell that runs its command line)."""
    while True:
        kids = children(pid)
        if not kids:
            return pid
        pid = kids[-1]


def drain(fd, pid, timeout=5.0):
    """Reads until the program in the foreground waits for a key and nothing more is pending;
    returns the bytes."""
    global last_byte_at
    out = b""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.01)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
            last_byte_at = time.monotonic()
            continue
        if blocked_on_keyboard(foreground(pid)):
            r, _, _ = select.select([fd], [], [], 0.06)  # longer than the Esc delay
            if not r:
                return out
    return out


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


# The liquid example as typed into its form, field by field (None: keep what is shown).
LIQUID_INPUTS = ["63", "10", "63", "25000", None, "5", "1", "0.5", "100", "0.1", None, "998.9"]


def screen_switches(output, term):
    """How often the output enters and leaves the alternate screen."""
    curses.setupterm(term, sys.stdout.fileno() if sys.stdout.isatty() else os.open(os.devnull, os.O_WRONLY))
    entered = left = 0
    for cap, private in (("smcup", b"h"), ("rmcup", b"l")):
        string = curses.tigetstr(cap) or b""
        # The terminfo string may switch with a private mode, or in a way of its own.
        modes = len(re.findall(rb"\x1b\[\?(?:47|1047|1049)" + private, output))
        count = modes if re.search(rb"\x1b\[\?(?:47|1047|1049)", string) or not string \
            else output.count(string)
        if cap == "smcup":
            entered = count
        else:
            left = count
    return entered, left


def main():
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="orifice-measure-")
    env = dict(os.environ, TERM=os.environ.get("MEASURE_TERM", "xterm-256color"), LANG="C.UTF-8")
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execve(os.path.join(BUILD, "orifice"), ["orifice"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    results = []
    everything = []

    def step(name, keys, record=True):
        if keys:
            os.write(fd, keys)
        data = drain(fd, pid)
        everything.append(data)
        if record:
            results.append((name, len(data)))
        return data

    step("first menu frame", None)
    results.append(("start to first menu frame, ms", round((last_byte_at - start) * 1000, 1)))
    results.append(("peak memory at the first screen, KiB", peak_memory_kib(pid)))
    before = cpu_ticks(pid)
    time.sleep(2.0)
    results.append(("CPU ticks used in 2 s of waiting", cpu_ticks(pid) - before))
    step("one Down in the menu", b"\x1b[B")
    step("one Up in the menu", b"\x1b[A")
    step("Ctrl+Right of the menu", b"\x1b[1;5C")
    step("Enter on gas: the form's first frame", b"\r")
    step("one digit typed in a field", b"7")
    step("Ctrl+Right of the form (70 x 22)", b"\x1b[1;5C")
    step("Ctrl+Left of the form (70 x 22)", b"\x1b[1;5D")
    step("Esc from the form", b"\x1b")
    step("Down, Down, Enter: the liquid form", b"\x1b[B\x1b[B\r")
    for value in LIQUID_INPUTS[:-1]:
        step("a field typed", (value or "").encode() + b"\r", record=False)
    step("the last field's Enter: calculation and the viewer's first frame",
         LIQUID_INPUTS[-1].encode() + b"\r")
    step("Down in the viewer", b"\x1b[B")
    step("Esc in the viewer: the form again", b"\x1b")
    step("Esc from the liquid form", b"\x1b")
    step("Esc from the menu", b"\x1b")
    everything.append(drain(fd, pid, timeout=1.0))
    _, status = os.waitpid(pid, 0)
    results.append(("exit status", os.waitstatus_to_exitcode(status)))
    entered, left = screen_switches(b"".join(everything), env["TERM"])
    results.append(("whole session: alternate screen entered", entered))
    results.append(("whole session: alternate screen left", left))
    width = max(len(n) for n, _ in results)
    for name, value in results:
        print(f"{name:<{width}}  {value}")


if __name__ == "__main__":
    main()
