#!/usr/bin/env python3
"""Measures `orifice size` on tables of random points: rows a second on one thread and on every
core, for tables of 10^3 to 10^7 rows, with the peak memory of each run; and on every core with
the standard's method beside the program's own (--iso5167), its seconds against those without it.

    python3 scripts/measure_size.py [--build build] [--rows 1000,10000,100000,1000000]
                                    [--jobs N] [--repeat 3] [--keep FOLDER] [--kind random]
                                    [--no-iso5167]

Each table has the columns a user gives for a point (tag, medium and the form's inputs), in
the text a spreadsheet writes. --kind random (the default): a mix of gas, steam and liquid,
most of them sizeable; --kind sized: the worked water example with every value moved by a few
per cent, so that every point is sized (the run must end with status 0). The output goes to
/dev/null; the figure is the best of --repeat runs.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

COLUMNS = ["tag", "medium", "max_flow", "min_flow", "gauge_flow", "gauge_dp", "temperature",
           "excess_pressure", "barometric_pressure", "permissible_loss", "pipe_diameter",
           "roughness", "viscosity", "density", "adiabatic_exponent", "compressibility"]


def point(rng, i):
    medium = rng.choice(["gas", "steam", "liquid"])
    pipe = rng.uniform(60, 600)
    gauge = rng.uniform(10, 2000)
    values = [f"p{i}", medium,
              f"{gauge * 0.9:.6g}", f"{gauge * rng.uniform(0.05, 0.3):.6g}", f"{gauge:.6g}",
              f"{rng.choice([6300, 10000, 16000, 25000, 40000, 63000]):d}",
              f"{rng.uniform(5, 300):.4g}", f"{rng.uniform(0.5, 40):.4g}", "1.033",
              f"{rng.uniform(0.1, 1):.3g}", f"{pipe:.5g}", f"{rng.uniform(0.01, 0.5):.3g}",
              f"{rng.uniform(1e-6, 2e-4):.4g}", f"{rng.uniform(0.7, 1000):.6g}",
              f"{rng.uniform(1.1, 1.4):.4g}", f"{rng.uniform(0.8, 1):.4g}"]
    return ",".join(values)


# The worked water example: max_flow ... compressibility, each moved by up to 5 % a point.
WATER = [63, 10, 63, 25000, 20, 5, 1, 0.5, 100, 0.1, 0.0001015, 998.9, 1.3, 0.9]


def sized_point(rng, i):
    values = [v * rng.uniform(0.95, 1.05) for v in WATER]
    values[0] = values[2]  # the greatest flow is the gauge's
    return ",".join([f"w{i}", "liquid"] + [f"{v:.6g}" for v in values])


def make_table(path, rows, kind, seed=5167):
    rng = random.Random(seed)
    point_of = sized_point if kind == "sized" else point
    with open(path, "w") as f:
        f.write(",".join(COLUMNS) + "\n")
        block = []
        for i in range(rows):
            block.append(point_of(rng, i))
            if len(block) == 10000:
                f.write("\n".join(block) + "\n")
                block = []
        if block:
            f.write("\n".join(block) + "\n")


def run(program, table, jobs, all_sized, options=()):
    """Seconds and peak resident kilobytes of one run."""
    with open(table, "rb") as src, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen([program, "size", *options, "-j", str(jobs), "-"], stdin=src,
                                 stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in ((0,) if all_sized else (0, 1)):
        sys.exit(f"orifice size ended with status {code} on {table}")
    return seconds, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--rows", default="1000,10000,100000,1000000")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--keep", help="folder for the tables (kept for the next run)")
    ap.add_argument("--no-iso5167", dest="iso", action="store_false",
                    help="leave out the runs with the standard's method")
    ap.add_argument("--kind", choices=["random", "sized"], default="random")
    args = ap.parse_args()
    program = os.path.join(os.path.abspath(args.build), "orifice")
    folder = args.keep or tempfile.mkdtemp(prefix="orifice-size-")
    os.makedirs(folder, exist_ok=True)

    both = f"-j {args.jobs} --iso5167"
    print(f"{'rows':>10} {'MB':>7} {'-j 1 rows/s':>12} {'MiB':>5} "
          f"{f'-j {args.jobs} rows/s':>13} {'MiB':>5} {'speed-up':>8} {'seconds':>8}"
          + (f" {both + ' rows/s':>22} {'MiB':>5} {'seconds':>8}" if args.iso else ""))
    for rows in (int(r) for r in args.rows.split(",")):
        table = os.path.join(folder, f"points-{rows}.csv" if args.kind == "random"
                             else f"points-{args.kind}-{rows}.csv")
        if not os.path.exists(table):
            make_table(table, rows, args.kind)
        size = os.path.getsize(table) / 1e6
        sized = args.kind == "sized"
        one = min((run(program, table, 1, sized) for _ in range(args.repeat)), key=lambda r: r[0])
        many = min((run(program, table, args.jobs, sized) for _ in range(args.repeat)),
                   key=lambda r: r[0])
        line = (f"{rows:>10} {size:>7.1f} {rows / one[0]:>12,.0f} {one[1] / 1024:>5.0f} "
                f"{rows / many[0]:>13,.0f} {many[1] / 1024:>5.0f} {one[0] / many[0]:>8.2f} "
                f"{many[0]:>8.3f}")
        if args.iso:
            iso = min((run(program, table, args.jobs, sized, ["--iso5167"])
                       for _ in range(args.repeat)), key=lambda r: r[0])
            line += f" {rows / iso[0]:>22,.0f} {iso[1] / 1024:>5.0f} {iso[0]:>8.3f}"
        print(line, flush=True)
    if not args.keep:
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        os.rmdir(folder)


if __name__ == "__main__":
    main()
