#!/usr/bin/python3
"""Writes a seeded 20,000-row x 60-column .xlsx whose cells are mostly shared strings.

54 of the 60 columns are strings: about 1.08 million string cells of which about 900,000
are distinct (the rest repeat a few thousand common values). Texts mix plain ASCII, accented
Latin and CJK; one string cell in 250 is rich text. The last 6 columns are numbers.
usage: make_sst_xlsx.py OUT.xlsx [ROWS]
"""
import random
import sys

import xlsxwriter

WORDS = ["valvola", "guarnizione", "raccordo", "tubo", "flangia", "pompa", "motore", "cuscinetto",
         "perché", "qualità", "città", "caffè", "più", "Größe", "señal", "déjà", "naïve", "Ærø",
         "轴承", "阀门", "密封圈", "泵", "电机", "法兰", "接头", "管道", "東京", "製品", "部品"]
STRING_COLUMNS = 54
COLUMNS = 60


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    rnd = random.Random(20261213)
    common = ["%s %s %d" % (rnd.choice(WORDS), rnd.choice(WORDS), i) for i in range(3000)]
    wb = xlsxwriter.Workbook(out, {"strings_to_numbers": False, "strings_to_formulas": False,
                                   "strings_to_urls": False})
    ws = wb.add_worksheet("Testi")
    bold = wb.add_format({"bold": True})
    red = wb.add_format({"color": "red", "italic": True})
    ws.write_row(0, 0, ["Campo %d" % c for c in range(COLUMNS)])
    unique = 0
    for r in range(1, rows + 1):
        for c in range(STRING_COLUMNS):
            if rnd.random() < 0.17:
                ws.write_string(r, c, rnd.choice(common))
                continue
            unique += 1
            a, b = rnd.choice(WORDS), rnd.choice(WORDS)
            if unique % 250 == 0:
                ws.write_rich_string(r, c, bold, a, " %d " % unique, red, b)
            else:
                ws.write_string(r, c, "%s %d %s" % (a, unique, b))
        for c in range(STRING_COLUMNS, COLUMNS):
            ws.write_number(r, c, round(rnd.uniform(0, 100000), 2))
    wb.close()


if __name__ == "__main__":
    main()
