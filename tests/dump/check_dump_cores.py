#!/usr/bin/python3
"""xlr-dump writes a large sheet with several threads exactly as with one.

usage: check_dump_cores.py XLR_DUMP OUT_DIR

Writes a .xls with Debian's python3-xlwt (only /usr/bin/python3 sees it) whose first sheet
is large enough to be written by worker threads: first 1,000 rows of 20 texts, numbers and
blank cells only, then rows of every width from 1 to 60 cells, empty rows between them, texts (short, long,
with escapes), numbers stored as RK and as NUMBER values, booleans, formulas and blank
cells; then a small sheet. The dump
made with four threads, and again with the main thread writing every run it would wait for
itself, is compared byte for byte with the one made with one thread, where the sheet is
written in line, and with the line count the cells call for.
"""
import os
import random
import subprocess
import sys

import xlwt


def dump(xlr_dump, path, one_thread, steal_after=None):
    env = dict(os.environ)
    if steal_after is not None:
        env["QV_DUMP_STEAL_AFTER_US"] = str(steal_after)
    run = subprocess.run([xlr_dump, "--threads", "1" if one_thread else "4", path], capture_output=True,
                         timeout=120, env=env)
    return run.returncode, run.stdout, run.stderr


def main():
    xlr_dump, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "dump-cores.xls")
    rnd = random.Random(20261213)
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Grande")
    bold = xlwt.easyxf("font: bold on")
    lines = 0
    row = 0
    while lines < 280000:
        plain = row < 1000
        width = 20 if plain else 1 + row % 60
        for c in range(width):
            kind = rnd.choice([0, 1, 2, 3, 6, 7]) if plain else rnd.randrange(8)
            if kind == 0:
                ws.write(row, c, "t%d" % rnd.randrange(3000))
            elif kind == 1:
                ws.write(row, c, "lungo \u00e8\t\\ " * rnd.randrange(1, 12) + str(row))
            elif kind == 2:
                ws.write(row, c, rnd.randrange(-10**6, 10**6))
            elif kind == 3:
                ws.write(row, c, rnd.random() * 1e9)
            elif kind == 4:
                ws.write(row, c, rnd.random() < 0.5)
            elif kind == 5:
                ws.write(row, c, xlwt.Formula("%d+1" % c))  # no result stored: no line
                continue
            elif kind == 6:
                ws.write(row, c, None, bold)  # blank: no line
                continue
            else:
                ws.write(row, c, "")  # an empty text: no line
                continue
            lines += 1
        row += 1 + (not plain and row % 7 == 0) * 3  # every seventh row, three empty ones after it
        if row % 1000 == 0:
            ws.flush_row_data()
    small = wb.add_sheet("Piccolo")
    small.write(0, 0, "fine")
    wb.save(path)

    many = dump(xlr_dump, path, False)
    one = dump(xlr_dump, path, True)
    # This thread not waiting for the workers at all: runs are written here and by them.
    stealing = dump(xlr_dump, path, False, steal_after=0)
    got = many[1].count(b"\n")
    # workbook line, two sheet lines, the small sheet's cell
    if many != one or stealing != one or many[0] != 0 or got != lines + 4:
        print("FAILED: exit %d/%d/%d, %d/%d/%d bytes, %d lines for %d expected, same output: %s, %s"
              % (many[0], one[0], stealing[0], len(many[1]), len(one[1]), len(stealing[1]), got, lines + 4,
                 many == one, stealing == one))
        return 1
    print("%d lines the same on 4 threads and on one" % got)
    return 0


if __name__ == "__main__":
    sys.exit(main())
