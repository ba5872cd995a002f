#!/usr/bin/env python3
"""Measures what the calculator costs a terminal: bytes per frame, start-up time, memory, idle CPU.

Runs build/orifice on a pseudo-terminal of 80 x 25 in a fresh folder and, after each step, waits
until the program is blocked reading the keyboard again (seen in /proc), so every figure covers
exactly the output of one frame.

    python3 scripts/measure.py [build-folder [work-folder]]

A new work folder (the default) makes the first start create the three medium files; give an
existing one to time a start that only opens them.
"""
import fcntl
import os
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


def drain(fd, pid, timeout=5.0):
    """Reads until the program waits for a key and nothing more is pending; returns the bytes."""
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
        if blocked_on_keyboard(pid):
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

    def step(name, keys):
        if keys:
            os.write(fd, keys)
        data = drain(fd, pid)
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
    step("Esc from the menu", b"\x1b")
    _, status = os.waitpid(pid, 0)
    results.append(("exit status", os.waitstatus_to_exitcode(status)))
    width = max(len(n) for n, _ in results)
    for name, value in results:
        print(f"{name:<{width}}  {value}")


if __name__ == "__main__":
    main()
