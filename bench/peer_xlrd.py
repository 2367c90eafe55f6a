#!/usr/bin/python3
"""Reads every cell of a .xls workbook with xlrd, then frees the workbook (a peer for the .xls
read benchmark)."""
import sys

import xlrd  # Debian's python3-xlrd; only /usr/bin/python3 sees it

book = xlrd.open_workbook(sys.argv[1])
n = 0
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for v in sheet.row_values(r):
            if v != "":
                n += 1
book.release_resources()
del book
print("%d cells" % n)
