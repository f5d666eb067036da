#!/usr/bin/env python3
"""Prints the table of performance figures from the raw results scripts/bench
collects in one folder: keystroke.json, exchange.json, bus.json, drawhost.json, office.json
and office-window.json (Google Benchmark output) and startup.txt (bench/startup_bench's lines), each
with NAME.status (the run's exit status) and NAME.err (its errors) beside it. A figure whose
benchmark was not built shows as n/a or is left out; a run that failed, and a benchmark that
stopped with an error, show as failed rows with the reason.

Usage: bench-report.py FOLDER
"""
import json, os, platform, subprocess, sys
out = sys.argv[1]

def load(name):
    path = os.path.join(out, name + ".json")
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None

def medians(data):
    """name -> (real_time in us, counters) of each benchmark's median or only run."""
    result = {}
    if not data:
        return result
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("error_occurred") or b.get("aggregate_name") not in (None, "median"):
            continue
        unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        result[name] = (b["real_time"] * unit, b)
    return result

rows = []
def row(figure, value, target, note=""):
    rows.append((figure, value, target, note))

def run_status(name):
    """(exit status, last line of its errors) of a run, or None if it did not run."""
    try:
        status = int(open(os.path.join(out, name + ".status")).read().strip())
    except (OSError, ValueError):
        return None
    try:
        lines = [l.strip() for l in open(os.path.join(out, name + ".err"), errors="replace")]
    except OSError:
        lines = []
    lines = [l for l in lines if l]
    return status, (lines[-1][:120] if lines else "")

def failures(name, label, needs_json=True):
    """Failed rows of one run: each benchmark that stopped with an error, and
    the run itself if it exited with an error or left no results."""
    data = load(name) if needs_json else None
    seen = set()
    for b in (data or {}).get("benchmarks", []):
        bench = b.get("run_name", b["name"])
        if b.get("error_occurred") and bench not in seen:
            seen.add(bench)
            row(f"{label}: {bench}", "failed", "", b.get("error_message", ""))
    ran = run_status(name)
    if ran is None:
        return
    status, last = ran
    if status != 0:
        row(label, "failed", "", f"exit status {status}" + (f": {last}" if last else ""))
    elif needs_json and data is None:
        row(label, "failed", "", "no results" + (f": {last}" if last else ""))

k = medians(load("keystroke"))
for mode, name in (("RGB", "TypeDigitInRgbMode"), ("hex", "TypeDigitInHexMode")):
    key = next((n for n in k if n.startswith(name)), None)
    row(f"keystroke cascade, {mode} mode", f"{k[key][0]:.1f} us" if key else "n/a", "<= 50 us",
        "median of 9 repetitions, real widgets, offscreen")
failures("keystroke", "keystroke benchmark")

try:
    lines = open(os.path.join(out, "startup.txt")).read().split("\n")[1:]
    vals = [l.split() for l in lines if l.strip()]
    (t_ms, t_kb), (b_ms, b_kb) = [(float(v[1]), float(v[2])) for v in vals[:2]]
    row("start-up to first mapped window", f"{t_ms:.1f} ms = {t_ms / b_ms:.2f} x bare", "<= 1.05 x",
        f"bare Qt window {b_ms:.1f} ms; median of 21 runs, Xvfb")
    row("start-up peak memory", f"{t_kb / 1024:.1f} MiB = {t_kb / b_kb:.2f} x bare", "<= 1.2 x",
        f"bare Qt window {b_kb / 1024:.1f} MiB (max RSS)")
except Exception:
    ran = run_status("startup")
    if ran is None:
        row("start-up", "n/a", "<= 1.05 x", "needs Xvfb")
    elif ran[0] == 0:
        row("start-up benchmark", "failed", "", "unreadable output")
failures("startup", "start-up benchmark", needs_json=False)

p = medians(load("pick"))
read = next((v for n, v in p.items() if n.startswith("ReadOnePixel")), None)
repaint = next((v for n, v in p.items() if n.startswith("MotionToRepaint")), None)
row("screen pick: read one pixel", f"{read[0]:.0f} us" if read else "n/a", "",
    "median of 9 repetitions, X11 root window, Xvfb")
row("screen pick: motion to repaint", f"{repaint[0] / 1e3:.2f} ms" if repaint else "n/a", "<= 16 ms",
    "median of 9; pointer motion, pixel read, swatch repainted on the X server")
failures("pick", "screen pick benchmark")

e = medians(load("exchange"))
per_shape = {}
for name, (us, b) in e.items():
    shapes = next((int(p) for p in name.replace(":", "/").split("/") if p.isdigit()), None)
    if shapes:
        per_shape[shapes] = (b["real_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")], b)
for shapes in sorted(per_shape):
    us, b = per_shape[shapes]
    steps = b.get("steps_per_shape") or b.get("host_steps_per_shape")
    row(f"set fill, {shapes} shapes, in-process host", f"{us / shapes:.3f} us/shape",
        "<= 2 us/shape", f"{steps:.1f} host steps/shape" if steps else "")
if len(per_shape) >= 2:
    small, large = sorted(per_shape)[0], sorted(per_shape)[-1]
    ratio = per_shape[large][0] / per_shape[small][0]
    row(f"set fill growth {small} -> {large}", f"{ratio:.2f} x", f"<= {1.1 * large / small:.0f} x")
failures("exchange", "exchange benchmark")

b = medians(load("bus"))
floor = next((v for n, v in b.items() if n.startswith("SocketRoundTrip")), None)
if floor:
    row("bare Unix-socket round trip (floor)", f"{floor[0]:.1f} us", "",
        "median of 5, two processes, 16 bytes each way, waiting as the transport does")
def step_row(figure, prefix, target, note):
    v = next((v for n, v in b.items() if n.startswith(prefix)), None)
    if v:
        ratio = v[1].get("step_to_floor", 0)
        row(figure, f"{v[0]:.0f} us = {ratio:.2f} x floor", target,
            note + "; ratio: median of 21 batches timed in turns with the floor")
step_row("one host step, direct connection", "HostStep/direct:1", "<= 2.5 x floor",
         "sd-bus, ModelCode on a color")
step_row("one host step over the session bus", "HostStep/direct:0", "",
         "sd-bus, for hosts without a direct connection")
step_row("Qt D-Bus round trip via the bus daemon", "QtRoundTrip/peer:0", "",
         "the former transport")
step_row("Qt D-Bus round trip, peer to peer", "QtRoundTrip/peer:1", "",
         "the alternative weighed")
sets = sorted(((int(v[1].get("shapes", 0)), int(v[1].get("direct", 0)), v)
               for n, v in b.items() if n.startswith("SetFill")), key=lambda item: (-item[1], item[0]))
direct_sets = {}
for shapes, direct, (us, bench) in sets:
    path = "direct" if direct else "over the bus"
    target = "<= 0.8 s" if direct and shapes == 1000 else ""
    row(f"set fill {path}, {shapes} shapes",
        f"{us / 1e6:.2f} s, {bench.get('us_per_step', 0):.0f} us/step = {bench.get('step_to_floor', 0):.2f} x floor",
        target, f"{bench.get('steps_per_shape', 0):.1f} host steps/shape, "
                f"{bench.get('us_per_shape', 0) / 1e3:.2f} ms/shape, windowless host")
    if direct:
        direct_sets[shapes] = us
if 1000 in direct_sets and 10000 in direct_sets:
    row("set fill growth 1000 -> 10000, direct", f"{direct_sets[10000] / direct_sets[1000]:.2f} x",
        "<= 11 x", "linear")
for silent, what in ((0, "full listen queue"), (1, "silent socket")):
    v = b.get(f"ForgedOffer/silent:{silent}/iterations:1/real_time")
    if v:
        row(f"Get beside a forged direct address ({what})", f"{v[0] / 1e6:.2f} s",
            f"~ {v[1].get('timeout_ms', 0) / 1e3:.0f} s (one call's time)",
            "until the message; fake peer owning the names")
if not b and run_status("bus") is None:
    row("one host step, direct connection", "n/a", "<= 2.5 x floor", "bus benchmark not built")
failures("bus", "bus benchmark")

w = medians(load("drawhost"))
windowed = sorted(((int(v[1].get("shapes", 0)), v) for n, v in w.items()
                   if n.startswith("WindowedSetFill")), key=lambda item: item[0])
for shapes, (us, bench) in windowed:
    row(f"set fill, drawing host window mapped, {shapes} shapes",
        f"{us / 1e6:.2f} s = {bench.get('to_windowless', 0):.2f} x windowless", "linear",
        f"windowless {bench.get('windowless_us_per_shape', 0) * shapes / 1e6:.2f} s in the same rounds; "
        f"host busy {100 * bench.get('host_busy', 0):.0f} %; median of 3, Xvfb + openbox")
if len(windowed) >= 2:
    (small, (small_us, _)), (large, (large_us, _)) = windowed[0], windowed[-1]
    row(f"windowed set fill growth {small} -> {large}", f"{large_us / small_us:.1f} x",
        f"<= {1.1 * large / small:.0f} x")
if not w and run_status("drawhost") is None:
    row("set fill, drawing host window mapped", "n/a", "linear", "needs Xvfb, openbox and xdotool")
failures("drawhost", "drawing host benchmark")

o = medians(load("office"))
uno = next((v for n, v in o.items() if n.startswith("UnoRoundTrip")), None)
if uno:
    row("UNO round trip to LibreOffice", f"{uno[0]:.0f} us", "",
        "median of 5, getPropertyValue of one shape, headless LibreOffice")
step_d = next((v for n, v in o.items() if n.startswith("ReadingHostStep/drawhost")), None)
step_l = next((v for n, v in o.items() if n.startswith("ReadingHostStep/libreoffice")), None)
if step_d and step_l:
    extra = f", {(step_l[0] - step_d[0]) / uno[0]:.1f} UNO round trips" if uno else ""
    row("one host step through the bridge", f"{step_l[0]:.0f} us = {step_l[0] / step_d[0]:.2f} x drawing host",
        "<= 1 UNO round trip more", f"ShapeCount; drawing host {step_d[0]:.0f} us{extra}")
for shapes in (10, 100, 1000):
    d = next((v for n, v in o.items() if n.startswith(f"SetFill/drawhost/{shapes}/")), None)
    l = next((v for n, v in o.items() if n.startswith(f"SetFill/libreoffice/{shapes}/")), None)
    if l:
        beside = f" = {l[0] / d[0]:.2f} x drawing host ({d[0] / 1e6:.2f} s)" if d else ""
        row(f"set fill in LibreOffice, {shapes} shapes", f"{l[0] / 1e6:.2f} s{beside}",
            "<= 1 s" if shapes == 100 else "",
            f"{l[1].get('us_per_step', 0):.0f} us/step, {l[1].get('steps_per_shape', 0):.1f} host steps/shape")
if not o and run_status("office") is None:
    row("LibreOffice bridge", "n/a", "", "benchmark not built (libreoffice-dev missing)")
failures("office", "LibreOffice benchmark")

# The office as users run it: Draw's window shown on Xvfb, from the click
# until LibreOffice answers with the new colour.
ow = medians(load("office-window"))
windowed = []
for shapes in (100, 300, 1000):
    l = next((v for n, v in ow.items() if n.startswith(f"SetFillWithWindow/libreoffice/{shapes}/")), None)
    if l:
        windowed.append((shapes, l[0]))
        row(f"set fill in LibreOffice with its window, {shapes} shapes", f"{l[0] / 1e6:.2f} s",
            "<= 1 s" if shapes == 1000 else "",
            f"{l[1].get('us_per_step', 0):.0f} us/step; Draw shown on Xvfb + openbox, "
            "until LibreOffice reads the colour back; median of 3")
small = next((us for shapes, us in windowed if shapes == 100), None)
large = next((us for shapes, us in windowed if shapes == 1000), None)
if small and large:
    row("set fill in LibreOffice with its window, growth 100 -> 1000", f"{large / small:.1f} x",
        "<= 11 x")
failures("office-window", "LibreOffice benchmark with its window")

cpu = "?"
try:
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
except OSError:
    pass
print(f"Conditions: {platform.node()}, {cpu}, {os.cpu_count()} cores, {platform.platform()}, Release build")
w = [max(len(r[i]) for r in rows + [("figure", "value", "target", "notes")]) for i in range(4)]
print("| " + " | ".join(h.ljust(w[i]) for i, h in enumerate(("figure", "value", "target", "notes"))) + " |")
print("|" + "|".join("-" * (w[i] + 2) for i in range(4)) + "|")
for r in rows:
    print("| " + " | ".join(c.ljust(w[i]) for i, c in enumerate(r)) + " |")
