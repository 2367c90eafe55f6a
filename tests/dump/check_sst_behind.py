#!/usr/bin/python3
"""Every .xls of the corpus dumps the same with its string table read behind the sheets
(QV_SST_BEHIND_BYTES=0, however small the table) as read in line: the same cells, or the
same error (a damaged table, a string index outside it, and what comes after them).

usage: check_sst_behind.py XLR_DUMP CORPUS_FILES_DIR
"""
import os
import subprocess
import sys


def dump(xlr_dump, path, behind):
    env = dict(os.environ)
    env["QV_SST_BEHIND_BYTES"] = "0" if behind else str(2**63)
    run = subprocess.run([xlr_dump, "--free", path], capture_output=True, timeout=300, env=env)
    return run.returncode, run.stdout, run.stderr


def main():
    xlr_dump, corpus = sys.argv[1], sys.argv[2]
    if not os.path.isdir(corpus):
        print("FAILED: no corpus files at %s" % corpus)
        return 1
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(corpus) for f in names
                   if f.lower().endswith(".xls"))
    bad = [f for f in files if dump(xlr_dump, f, True) != dump(xlr_dump, f, False)]
    if bad or not files:
        print("FAILED: %d of %d files differ: %s" % (len(bad), len(files), ", ".join(bad[:10])))
        return 1
    print("%d files the same with the string table read behind" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
