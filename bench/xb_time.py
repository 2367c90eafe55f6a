#!/usr/bin/python3
"""Runs a command and prints "wall-seconds cpu-seconds peak-KB" of it (microsecond
resolution, unlike GNU time's hundredths), its output discarded.
usage: xb_time.py CMD [ARG...]"""
import resource
import subprocess
import sys
import time

before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter()
rc = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)
wall = time.perf_counter() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print("%.4f %.4f %d" % (wall, cpu, after.ru_maxrss))
sys.exit(rc)
