#!/usr/bin/python3
"""xlr-dump writes texts and numbers exactly as the dump format says, wherever a special
character falls in a text and however numbers repeat.

usage: check_dump_text.py XLR_DUMP OUT_DIR

Writes a small .xls with Debian's python3-xlwt (only /usr/bin/python3 sees it): texts with
each special character at every place of texts of 1 to 11 characters, and numbers that need
the general conversion, repeated and alternating. The expected lines are made here.
"""
import os
import subprocess
import sys

import xlwt

SPECIALS = ["\\", "\n", "\r", "\t", "\x01", "\x1f", " ", "\x7f", "\x80", "\u00e9", "\u0100", "\u4e2d"]
ESCAPES = {"\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t"}


def escaped(text):
    return "".join(ESCAPES.get(c, c) for c in text)


def column(c):
    name = ""
    c += 1
    while c > 0:
        name = chr(ord("A") + (c - 1) % 26) + name
        c = (c - 1) // 26
    return name


def main():
    xlr_dump, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "dump-text.xls")
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Testi")
    expected = []
    row = 0
    for special in SPECIALS:
        for length in range(1, 12):
            cells = []
            for at in range(length):
                text = "".join(special if i == at else "abcdefghijk"[i] for i in range(length))
                cells.append(text)
            for c, text in enumerate(cells):
                ws.write(row, c, text)
                expected.append("%s%d\ts\t%s" % (column(c), row + 1, escaped(text)))
            row += 1
    # Numbers with no short decimal form: runs of one value, then values taking turns.
    numbers = [1 / 3] * 3 + [2 / 3, 1 / 3, 2 / 3] + [41655.666666666664] * 2 + [-1 / 3, 1 / 3]
    for c, v in enumerate(numbers):
        ws.write(row, c, v)
        expected.append("%s%d\tn\t%r" % (column(c), row + 1, v))
    wb.save(path)
    run = subprocess.run([xlr_dump, path], capture_output=True, timeout=60)
    lines = run.stdout.decode("utf-8").split("\n")
    got = [l for l in lines[2:] if l]
    if run.returncode != 0 or lines[:2] != ["workbook\t1\t1", "sheet\t1\tTesti"] or got != expected:
        bad = [(e, g) for e, g in zip(expected, got) if e != g][:5]
        print("FAILED: exit %d, %d lines for %d expected; first differences: %r"
              % (run.returncode, len(got), len(expected), bad))
        return 1
    print("%d passed, 0 failed" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
