#!/usr/bin/env python3
"""timediagram following a log appended at a steady rate: its processor time and memory.

Starts a private Xvfb server, a writer that appends rows of a time and three values to a CSV
file at RATE rows a second (the rows due are written each millisecond), and timediagram
--follow on the file (with the options after --). Every STEP seconds it prints the viewer's
processor time over the step (utime + stime of /proc/PID/stat, in % of one core) and its resident
memory, and at the end the whole run's average and the rows written; with --shot PREFIX,
screenshots of the window every --shot-every seconds and at the end. --history S starts the log
with S seconds of rows, so that the view spans them.

    python3 bench/live_follow.py --seconds 60 --binary build/timediagram -- --keep 5min
"""
import argparse
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def row(t, k):
    """Row k at time t: epoch seconds with milliseconds and three values of other scales."""
    return "%.3f,%.4f,%.4f,%.2f\n" % (
        t, 20 + 5 * math.sin(k / 5000.0) + 0.3 * math.sin(k * 0.7),
        1 + math.sin(k / 700.0) * (1 + (k // 30000) % 3),
        1013 + 40 * math.sin(k / 20000.0))


def writer(path, rate, seconds, first):
    """Appends rows at `rate` a second for `seconds`, numbered on from `first`."""
    with open(path, "a", buffering=1 << 16) as f:
        start = time.time()
        done = 0
        while True:
            now = time.time()
            if now - start >= seconds:
                break
            due = int((now - start) * rate)
            lines = []
            while done < due:
                lines.append(row(start + done / rate, first + done))
                done += 1
            if lines:
                f.write("".join(lines))
                f.flush()
            time.sleep(0.001)
    return done


def ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--binary", default="build/timediagram")
    p.add_argument("--rate", type=float, default=1000)
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--step", type=float, default=10)
    p.add_argument("--display", default=":57")
    p.add_argument("--shot", default="", help="screenshots PREFIX-SECONDS.png every --shot-every seconds and at the end")
    p.add_argument("--shot-every", type=float, default=300)
    p.add_argument("--history", type=float, default=0, help="seconds of rows the log holds before the start")
    p.add_argument("--write-only", nargs=3, metavar=("FILE", "SECONDS", "FIRST"), help=argparse.SUPPRESS)
    p.add_argument("viewer_args", nargs="*")
    a = p.parse_args()
    if a.write_only:
        writer(a.write_only[0], a.rate, float(a.write_only[1]), int(a.write_only[2]))
        return 0

    hz = os.sysconf("SC_CLK_TCK")
    folder = tempfile.mkdtemp(prefix="plotvane_live_")
    log = os.path.join(folder, "live.csv")
    history = max(1, int(a.history * a.rate))
    with open(log, "w") as f:
        f.write("time,temperature,vibration,pressure\n")
        now = time.time()
        f.write("".join(row(now - (history - k) / a.rate, k) for k in range(history)))
    xvfb = subprocess.Popen(["Xvfb", a.display, "-screen", "0", "1280x800x24", "-dpi", "96", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    env = dict(os.environ, DISPLAY=a.display)
    viewer = subprocess.Popen([a.binary, "--follow", log] + a.viewer_args, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    time.sleep(1.0)
    w = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--rate", str(a.rate),
                          "--write-only", log, str(a.seconds), str(history)])

    def shot(name):
        if a.shot:
            subprocess.run(["import", "-display", a.display, "-window", "root", "%s-%s.png" % (a.shot, name)],
                           check=False)
    try:
        start_ticks, start = ticks(viewer.pid), time.time()
        last_ticks, last = start_ticks, start
        print("%8s %8s %10s" % ("seconds", "cpu %", "rss MB"))
        while w.poll() is None:
            time.sleep(a.step)
            if viewer.poll() is not None:
                print("timediagram ended:", viewer.stderr.read().decode(), file=sys.stderr)
                return 1
            t, now = ticks(viewer.pid), time.time()
            print("%8.0f %8.1f %10.1f" % (now - start, 100.0 * (t - last_ticks) / hz / (now - last),
                                          rss_kb(viewer.pid) / 1024.0), flush=True)
            if int((now - start) / a.shot_every) > int((last - start) / a.shot_every):
                shot("%.0f" % (now - start))
            last_ticks, last = t, now
        t, now = ticks(viewer.pid), time.time()
        with open(log) as f:
            rows = sum(1 for _ in f) - 1
        print("average %.1f %% of a core over %.0f s; %d rows; rss %.1f MB" % (
            100.0 * (t - start_ticks) / hz / (now - start), now - start, rows, rss_kb(viewer.pid) / 1024.0))
        shot("end")
    finally:
        w.kill()
        viewer.send_signal(signal.SIGTERM)
        try:
            viewer.wait(5)
        except subprocess.TimeoutExpired:
            viewer.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
