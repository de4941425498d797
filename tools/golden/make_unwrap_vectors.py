#!/usr/bin/python3
"""Reference vectors for the phase unwrap of run-up curves, made with numpy.unwrap (period 360 degrees).

Writes tests/fixtures/golden/unwrap_vectors.txt: per case a line "case NAME COUNT", a line of the input
phases and a line of numpy's result, every number as repr() so that it reads back exactly.
Run with Debian's python3-numpy: /usr/bin/python3 tools/golden/make_unwrap_vectors.py
"""
import os
import numpy as np

rng = np.random.default_rng(20261213)
cases = []
# Random walks with steps of every size, wrapped into [0, 360) as instruments store them.
for k in range(6):
    n = int(rng.integers(2, 400))
    steps = rng.normal(0, 60 + 40 * k, n)
    cases.append(("walk%d" % k, np.mod(np.cumsum(steps), 360.0)))
# Uniformly random phases: large jumps both ways.
cases.append(("uniform", rng.uniform(-720, 720, 300)))
# A resonance: the phase swings by 180 degrees and crosses the wrap.
speed = np.linspace(600, 3000, 200)
swing = np.degrees(np.arctan2(2 * 0.05 * speed / 1800, 1 - (speed / 1800) ** 2))
cases.append(("resonance", np.mod(300 + swing, 360.0)))
# Exact half turns, the ambiguous boundary.
cases.append(("halfturns", np.array([0.0, 180.0, 0.0, -180.0, 180.0, 540.0, 0.0, 359.0, 179.0])))
cases.append(("single", np.array([123.0])))

out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "fixtures", "golden", "unwrap_vectors.txt")
with open(out, "w") as f:
    f.write("# made by tools/golden/make_unwrap_vectors.py with numpy %s\n" % np.__version__)
    for name, p in cases:
        u = np.unwrap(p, period=360.0)
        f.write("case %s %d\n" % (name, len(p)))
        f.write(" ".join(repr(float(x)) for x in p) + "\n")
        f.write(" ".join(repr(float(x)) for x in u) + "\n")
