#!/usr/bin/python3
"""Every file of the corpus dumps byte for byte the same read on one thread as on four,
with every part and string table, however small, going through the reader's workers
(--worker-min-bytes 0): the same cells, or the same first error.

usage: check_dump_threads.py XLR_DUMP CORPUS_FILES_DIR
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def dump(xlr_dump, path, threads):
    run = subprocess.run([xlr_dump, "--free", "--threads", str(threads), "--worker-min-bytes", "0", path],
                         capture_output=True, timeout=600)
    return run.returncode, run.stdout


def same(args):
    xlr_dump, path = args
    return dump(xlr_dump, path, 1) == dump(xlr_dump, path, 4)


def main():
    xlr_dump, corpus = sys.argv[1], sys.argv[2]
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names)
    with ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(same, [(xlr_dump, f) for f in files]))
    bad = [f for f, ok in zip(files, results) if not ok]
    if bad or not files:
        print("FAILED: %d of %d files differ: %s" % (len(bad), len(files), ", ".join(bad[:10])))
        return 1
    print("%d files the same on 1 thread and on 4" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
