#!/usr/bin/env python3
# Compares two builds of the benchmarks: each filter of FILTERS (one a line, optionally followed by a
# time-out in seconds) runs on both binaries alternately (before, after) for ROUNDS rounds (5), one fresh
# process per run, pinned to cores 6-7 (CORES); prints the medians of the real time and of the counters per
# benchmark and side. A run that overstays its time-out is not repeated and is reported as such.
#   bench/compare_builds.py BEFORE_BINARY AFTER_BINARY FILTERS   (OUT: the folder for the JSON files)
import json, subprocess, sys, os, statistics, time
BEFORE, AFTER = sys.argv[1], sys.argv[2]
ROUNDS = int(os.environ.get("ROUNDS", "5"))
OUT = os.environ.get("OUT", "/tmp/interleave")
os.makedirs(OUT, exist_ok=True)
filters = [l.strip() for l in open(sys.argv[3]) if l.strip() and not l.startswith("#")]
results = {}
log = open(os.path.join(OUT, "log.txt"), "a")
def run(side, binary, flt, rnd, timeout):
    out = os.path.join(OUT, f"{side}-{abs(hash(flt))}-{rnd}.json")
    cmd = ["taskset", "-c", os.environ.get("CORES", "6,7"), binary, f"--benchmark_filter={flt}", "--benchmark_format=json",
           f"--benchmark_out={out}", "--benchmark_out_format=json"]
    t = time.time()
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        rc = p.returncode
        err = p.stderr.decode(errors="replace")[-400:]
    except subprocess.TimeoutExpired:
        rc = "timeout"; err = ""
    load = open("/proc/loadavg").read().split()[0]
    log.write(f"{time.strftime('%H:%M:%S')} {side} {flt} round {rnd} rc={rc} {time.time()-t:.0f}s load={load}\n"); log.flush()
    if rc != 0:
        results.setdefault((flt, side, "__status"), []).append(f"rc={rc} {err.strip().splitlines()[-1] if err.strip() else ''}")
    try:
        data = json.load(open(out))
    except Exception:
        return rc
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate": continue
        name = b["name"]
        if b.get("error_occurred"):
            results.setdefault((name, side, "__error"), []).append(b.get("error_message", ""))
            continue
        results.setdefault((name, side, "time"), []).append((b["real_time"], b["time_unit"]))
        for k, v in b.items():
            if k in ("rows", "p50_ms", "p99_ms", "max_ms", "requests/s", "changes/s", "first_frame_ms", "first_ms", "statements", "products"):
                results.setdefault((name, side, k), []).append(v)
    return rc
for line in filters:
    flt, _, limit = line.partition(" ")
    timeout = int(limit or 600)
    hung = set()
    for rnd in range(ROUNDS):
        for side, binary in (("before", BEFORE), ("after", AFTER)):
            if os.path.exists(binary) and side not in hung:
                if run(side, binary, flt, rnd, timeout) == "timeout":
                    hung.add(side)  # a run that hangs is not repeated
    json.dump({"|".join(k): v for k, v in results.items()}, open(os.path.join(OUT, "results.json"), "w"), indent=1)
def med(vals):
    if vals and isinstance(vals[0], tuple):
        return f"{statistics.median(v[0] for v in vals):.3g} {vals[0][1]} (n={len(vals)})"
    if vals and isinstance(vals[0], str):
        return "; ".join(sorted(set(vals)))
    return f"{statistics.median(vals):.4g}"
names = sorted({(k[0], k[2]) for k in results})
for name, what in names:
    b = results.get((name, "before", what)); a = results.get((name, "after", what))
    print(f"{name} [{what}]: before {med(b) if b else '-'} | after {med(a) if a else '-'}")
