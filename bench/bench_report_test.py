#!/usr/bin/env python3
"""The benchmark report keeps a run that failed in its table: a benchmark that
stopped with an error, a run that crashed and a run that left no results each
show as a failed row with the reason, and the figures that did come still
show."""
import json, os, subprocess, sys, tempfile

report = sys.argv[1]

def write(folder, name, text):
    with open(os.path.join(folder, name), "w") as f:
        f.write(text)

with tempfile.TemporaryDirectory() as folder:
    failed_step = {"name": "HostStep/direct:1", "run_name": "HostStep/direct:1", "run_type": "iteration",
                   "error_occurred": True, "error_message": "the test host did not start",
                   "real_time": 0, "time_unit": "us"}
    write(folder, "bus.json", json.dumps({"benchmarks": [
        {"name": "SocketRoundTrip_median", "run_name": "SocketRoundTrip", "run_type": "aggregate",
         "aggregate_name": "median", "real_time": 12.5, "time_unit": "us"},
        failed_step, failed_step]}))
    write(folder, "bus.status", "0\n")
    write(folder, "office.json", '{"benchmarks": [')  # cut off by the crash
    write(folder, "office.status", "139\n")
    write(folder, "office.err", "loading\nSegmentation fault\n\n")
    write(folder, "office-window.json", json.dumps({"benchmarks": [
        {"name": "SetFillWithWindow/libreoffice/100/iterations:1/repeats:3", "run_type": "iteration",
         "run_name": "SetFillWithWindow/libreoffice/100/iterations:1/repeats:3",
         "error_occurred": True, "error_message": "LibreOffice does not hold the colour that was set",
         "real_time": 0, "time_unit": "ms"}]}))
    write(folder, "office-window.status", "0\n")
    write(folder, "pick.json", "")
    write(folder, "pick.status", "0\n")
    write(folder, "startup.txt", "")
    write(folder, "startup.status", "1\n")
    write(folder, "startup.err", "Xvfb did not start\n")
    table = subprocess.run([sys.executable, report, folder], check=True, capture_output=True,
                           text=True).stdout

rows = {}
for line in table.splitlines():
    cells = [c.strip() for c in line.strip("|").split("|")]
    if line.startswith("| ") and len(cells) == 4:
        rows.setdefault(cells[0], []).append(cells[1:])

expected = {
    "bus benchmark: HostStep/direct:1": [["failed", "", "the test host did not start"]],
    "LibreOffice benchmark": [["failed", "", "exit status 139: Segmentation fault"]],
    "screen pick benchmark": [["failed", "", "no results"]],
    "LibreOffice benchmark with its window: SetFillWithWindow/libreoffice/100/iterations:1/repeats:3":
        [["failed", "", "LibreOffice does not hold the colour that was set"]],
    "start-up benchmark": [["failed", "", "exit status 1: Xvfb did not start"]],
}
problems = [f"{figure}: {rows.get(figure)} instead of {want}"
            for figure, want in expected.items() if rows.get(figure) != want]
if rows.get("bare Unix-socket round trip (floor)", [[""]])[0][0] != "12.5 us":
    problems.append("the figure that came is missing")
if any(figure.startswith("one host step, direct") for figure in rows):
    problems.append("the failed step shows as a figure")
if problems:
    print(table)
    print("\n".join(problems))
    sys.exit(1)
