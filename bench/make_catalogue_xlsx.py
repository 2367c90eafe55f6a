#!/usr/bin/python3
"""Writes a seeded synthetic catalogue .xlsx for the catalogue benchmark.

Column 0 holds unique product codes; the others hold texts or numbers with a
seeded number of distinct values each, a few blanks and zeros.
usage: make_catalogue_xlsx.py OUT.xlsx [ROWS] [COLS]
"""
import random
import sys

import xlsxwriter


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    cols = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    rnd = random.Random(20261213)
    kinds = [0] + [rnd.randrange(1, 3) for _ in range(cols - 1)]  # 1 text, 2 number
    sizes = [rnd.choice([3, 8, 20, 50, 200, 1000, 5000]) for _ in range(cols)]
    words = ["Valore %d" % i for i in range(5000)]
    wb = xlsxwriter.Workbook(out, {"constant_memory": True})
    ws = wb.add_worksheet("Catalogo")
    ws.write_row(0, 0, ["Campo %d" % c for c in range(cols)])
    for r in range(1, rows + 1):
        for c in range(cols):
            if kinds[c] == 0:
                ws.write_string(r, c, "P%07d" % r)
                continue
            if rnd.random() < 0.05:
                continue
            v = rnd.randrange(sizes[c])
            if kinds[c] == 1:
                ws.write_string(r, c, words[v])
            else:
                ws.write_number(r, c, v * 0.25)
    wb.close()


if __name__ == "__main__":
    main()
