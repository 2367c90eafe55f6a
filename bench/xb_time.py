#!/usr/bin/python3
"""Runs a command and prints "wall-seconds cpu-seconds peak-KB" of it, its output
discarded: times to the microsecond (GNU time gives hundredths), the peak resident size
as GNU time reports it (a child's own maximum would include this script's pages, copied
before the command starts).
usage: xb_time.py CMD [ARG...]"""
import os
import resource
import subprocess
import sys
import tempfile
import time

with tempfile.NamedTemporaryFile("r", suffix=".txt") as report:
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    rc = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report.name] + sys.argv[1:],
                         stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    peak = int(open(report.name).read().split()[-1])
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print("%.4f %.4f %d" % (wall, cpu, peak))
sys.exit(rc)
