#!/usr/bin/env python3
"""Times the standard's orifice sizing of this program against python3-fluids' solver.

Runs build/orifice_bench for the sizing benchmarks (the older method and the standard's, on the
program's worked liquid example) and, in the same run, times fluids'
differential_pressure_meter_solver sizing the bore of the same point, then prints the figures,
the bores both found and how many times faster this program is.

    python3 scripts/measure_iso5167.py [build-folder]

fluids is Debian's python3-fluids; if the python3 first on PATH lacks it, the script runs itself
again with /usr/bin/python3.
"""
import json
import os
import struct
import subprocess
import sys
import timeit

DEBIAN_PYTHON = "/usr/bin/python3"
try:
    from fluids.flow_meter import differential_pressure_meter_solver
except ImportError:
    if os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON) and \
            os.access(DEBIAN_PYTHON, os.X_OK):
        os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)
    sys.exit("the Python package fluids (Debian: python3-fluids) is not installed")

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")


def single(x):
    """The value as the record stores it: rounded to single precision."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def liquid_example():
    """The worked example's record slots in the standard's units, as the library maps them."""
    rho = single(998.9)
    p1 = (single(5) + single(1)) * 98066.5
    return dict(D=single(100) * single(1) / 1000, rho=rho, mu=single(0.0001015) * 9.80665,
                k=1.4, epsilon_specified=1.0, m=single(63) * rho / 3600, P1=p1,
                P2=p1 - single(25000), meter_type="ISO 5167 orifice", taps="corner")


def time_fluids(point):
    timer = timeit.Timer(lambda: differential_pressure_meter_solver(**point))
    number, _ = timer.autorange()
    runs = timer.repeat(repeat=7, number=number)
    return sorted(runs)[len(runs) // 2] / number * 1e9  # median, ns per call


def run_bench():
    out = subprocess.run(
        [os.path.join(BUILD, "orifice_bench"), "--benchmark_filter=CALC_LiquidExample|ISO5167",
         "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
            medians[b["run_name"]] = b["real_time"] * unit
    return medians


def our_bore(point):
    """The bore the program's driver sizes for the point, m."""
    line = "corner %.17g %.17g %.17g %.17g %.17g 0 1 %.17g %.17g 0\n" % (
        point["D"], point["D"] / 2, point["m"], point["P1"] - point["P2"], point["P1"],
        point["mu"], point["rho"])
    out = subprocess.run([os.path.join(BUILD, "iso5167_points")], input=line, check=True,
                         capture_output=True, text=True).stdout
    return float(out.split()[4])


def main():
    point = liquid_example()
    bore = differential_pressure_meter_solver(**point)
    fluids_ns = time_fluids(point)
    medians = run_bench()
    medians["fluids differential_pressure_meter_solver"] = fluids_ns
    print("the worked liquid example: D 100 mm, 63 m3/h, 25000 Pa, corner tappings")
    print("  bore: this program %.9f mm, fluids %.9f mm" % (our_bore(point) * 1000, bore * 1000))
    width = max(len(n) for n in medians)
    for name, ns in sorted(medians.items()):
        print("  %-*s %9.1f ns" % (width, name, ns))
    ours = medians.get("BM_ISO5167_SizeLiquidExample")
    if ours:
        print("the standard's sizing is %.1f times faster than fluids' solver" % (fluids_ns / ours))


if __name__ == "__main__":
    main()
