#!/usr/bin/python3
"""Prints what touching fresh memory costs on this machine now: milliseconds per MB for the
first write to each page of a new 64 MB mapping, the same loop over pages already touched
subtracted; for small pages and for huge ones (the reader does not ask for huge pages, but
a system that gives them of its own accord gives them to its large tables). On a virtual
machine this swings with the host, and readers that touch much memory swing with it; the
benchmarks print it beside the load. A huge page the host has taken back (a guest that
reports its free memory to the host does so in blocks of megabytes, a few seconds after
they are freed) is filled in again by the host on its first touch: many times what a small
page costs."""
import mmap
import time

SIZE = 64 << 20
PAGE = mmap.PAGESIZE


def touch(m):
    start = time.perf_counter()
    for i in range(0, SIZE, PAGE):
        m[i] = 1
    return time.perf_counter() - start


def cost(huge):
    m = mmap.mmap(-1, SIZE)
    if hasattr(mmap, "MADV_HUGEPAGE"):
        m.madvise(mmap.MADV_HUGEPAGE if huge else mmap.MADV_NOHUGEPAGE)
    first = touch(m)
    again = touch(m)
    m.close()
    return max(first - again, 0.0) * 1000 / (SIZE >> 20)


print("%.2f ms per MB (small pages), %.2f (huge pages)" % (cost(False), cost(True)))
