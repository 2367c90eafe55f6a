#!/usr/bin/python3
"""Prints what touching fresh memory costs on this machine now: milliseconds per MB for the
first write to each page of a new 64 MB mapping, the same loop over pages already touched
subtracted. On a virtual machine this swings with the host, and readers that touch much
memory swing with it; the benchmarks print it beside the load."""
import mmap
import time

SIZE = 64 << 20
PAGE = mmap.PAGESIZE


def touch(m):
    start = time.perf_counter()
    for i in range(0, SIZE, PAGE):
        m[i] = 1
    return time.perf_counter() - start


m = mmap.mmap(-1, SIZE)
first = touch(m)
again = touch(m)
m.close()
print("%.2f ms per MB" % (max(first - again, 0.0) * 1000 / (SIZE >> 20)))
