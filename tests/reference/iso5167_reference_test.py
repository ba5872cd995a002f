#!/usr/bin/env python3
"""Holds the standard's orifice method of this program against python3-fluids, point by point.

    python3 tests/reference/iso5167_reference_test.py BUILD/iso5167_points

Draws a few hundred seeded random points for each tapping arrangement, evaluates them with the
program's driver and with fluids, and fails on any point where the two disagree by more than
1e-9 relative on C, the expansibility, the pressure loss and the Reynolds number, or 1e-8 on the
sized bore, the solved flow and the solved drop.

fluids goes beyond the standard below a pipe Reynolds number of about 3700 (a steeper slope term
and a stronger downstream-tapping term); the points are drawn above 5000, where both follow the
standard's equation alone. fluids is Debian's python3-fluids, which may live only under
/usr/bin/python3 while another python3 is first on PATH; this script then runs itself again
with that interpreter. Without fluids it fails: a reference that is missing proves nothing.
"""
import math
import os
import random
import subprocess
import sys

DEBIAN_PYTHON = "/usr/bin/python3"

try:
    from fluids.flow_meter import (C_Reader_Harris_Gallagher, differential_pressure_meter_solver,
                                   dP_orifice, orifice_expansibility)
except ImportError:
    if os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON) and \
            os.access(DEBIAN_PYTHON, os.X_OK):
        os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON] + sys.argv)
    sys.exit("FAIL: the Python package fluids (Debian: python3-fluids) is not installed; "
             "scripts/deps.sh installs it")

POINTS_PER_TAPPING = 300
TAPPINGS = ["corner", "flange", "D"]
METER = "ISO 5167 orifice"
TIGHT, SOLVED = 1e-9, 1e-8
STATUS = {0: "ok", 1: "outside limits", 2: "failed"}


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def fluid_args(p):
    """fluids takes a liquid as a meter with expansibility fixed at 1."""
    args = dict(D=p["D"], rho=p["rho"], mu=p["mu"], meter_type=METER, taps=p["taps"])
    if p["liquid"]:
        args.update(k=1.4, epsilon_specified=1.0)
    else:
        args.update(k=p["kappa"])
    return args


def draw(rng, taps):
    """One point whose flow fluids has solved, with a Reynolds number above 5000."""
    while True:
        D = log_uniform(rng, 0.03, 1.2)  # across the small-pipe term and beyond 1 m
        beta = rng.uniform(0.12, 0.74)
        liquid = rng.random() < 0.5
        if liquid:
            rho, mu, kappa = rng.uniform(600, 1300), log_uniform(rng, 2e-4, 5e-3), 0.0
            dp = log_uniform(rng, 500, 2.5e5)
            p1 = dp * rng.uniform(4, 50) + 1e5
        else:
            rho, mu, kappa = log_uniform(rng, 0.5, 100), rng.uniform(8e-6, 3e-5), \
                rng.uniform(1.1, 1.67)
            p1 = log_uniform(rng, 1e5, 1e7)
            dp = p1 * log_uniform(rng, 0.002, 0.2)
        p = dict(taps=taps, D=D, d=beta * D, dp=dp, p1=p1, kappa=kappa, liquid=liquid,
                 mu=mu, rho=rho, Ra=log_uniform(rng, 1e-6, 1e-3))
        qm = differential_pressure_meter_solver(D2=p["d"], P1=p1, P2=p1 - dp, **fluid_args(p))
        # Another flow than the bore passes at dp, so that sizing and the drop solve each
        # arrive somewhere other than the point they started from.
        p["qm"] = qm * rng.uniform(0.8, 1.25)
        if 4 * min(qm, p["qm"]) / (math.pi * mu * D) > 5000:
            return p


def reference(p):
    P2 = p["p1"] - p["dp"]
    C = C_Reader_Harris_Gallagher(p["D"], p["d"], p["rho"], p["mu"], p["qm"], p["taps"])
    eps = 1.0 if p["liquid"] else orifice_expansibility(p["D"], p["d"], p["p1"], P2, p["kappa"])
    args = fluid_args(p)
    return dict(
        C=C, eps=eps,
        loss=dP_orifice(p["D"], p["d"], p["p1"], P2, C),
        Re=4 * p["qm"] / (math.pi * p["mu"] * p["D"]),
        d_sized=differential_pressure_meter_solver(m=p["qm"], P1=p["p1"], P2=P2, **args),
        qm_solved=differential_pressure_meter_solver(D2=p["d"], P1=p["p1"], P2=P2, **args),
        dp_solved=p["p1"] - differential_pressure_meter_solver(D2=p["d"], m=p["qm"], P1=p["p1"],
                                                               **args))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: iso5167_reference_test.py PATH/iso5167_points")
    points = []
    for index, taps in enumerate(TAPPINGS):
        rng = random.Random(5167 + index)
        points += [draw(rng, taps) for _ in range(POINTS_PER_TAPPING)]
    text = "".join(
        "%s %.17g %.17g %.17g %.17g %.17g %.17g %d %.17g %.17g %.17g\n" % (
            p["taps"], p["D"], p["d"], p["qm"], p["dp"], p["p1"], p["kappa"], p["liquid"],
            p["mu"], p["rho"], p["Ra"]) for p in points)
    run = subprocess.run([sys.argv[1]], input=text, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("FAIL: the driver ended with status %d: %s" % (run.returncode, run.stderr))
    lines = run.stdout.splitlines()
    if len(lines) != len(points):
        sys.exit("FAIL: %d points sent, %d answered" % (len(points), len(lines)))

    quantities = [("C", TIGHT, None), ("eps", TIGHT, None), ("loss", TIGHT, None),
                  ("Re", TIGHT, None), ("d_sized", SOLVED, 5), ("qm_solved", SOLVED, 7),
                  ("dp_solved", SOLVED, 9)]
    worst = {name: 0.0 for name, _, _ in quantities}
    failures = []
    for number, (p, line) in enumerate(zip(points, lines), 1):
        fields = line.split()
        ours = dict(C=float(fields[0]), eps=float(fields[1]), loss=float(fields[2]),
                    Re=float(fields[3]), d_sized=float(fields[4]), qm_solved=float(fields[6]),
                    dp_solved=float(fields[8]))
        ref = reference(p)
        for name, tolerance, status_field in quantities:
            if status_field is not None and int(fields[status_field]) == 2:
                failures.append("point %d (%s): %s failed to solve" % (number, p["taps"], name))
                continue
            error = abs(ours[name] - ref[name]) / abs(ref[name])
            worst[name] = max(worst[name], error)
            if not error <= tolerance:
                failures.append("point %d (%s): %s %.17g, fluids %.17g, relative %.3g > %g\n"
                                "    %r" % (number, p["taps"], name, ours[name], ref[name], error,
                                            tolerance, p))
    print("%d points (%d per tapping), worst relative differences from fluids:" %
          (len(points), POINTS_PER_TAPPING))
    for name, tolerance, _ in quantities:
        print("  %-10s %.3g (allowed %g)" % (name, worst[name], tolerance))
    if failures:
        print("FAIL: %d disagreements" % len(failures))
        for f in failures[:20]:
            print(f)
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
