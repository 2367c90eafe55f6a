#!/usr/bin/python3
"""Reads every cell of a workbook with openpyxl in read-only mode (a peer for the read benchmark)."""
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
n = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        n += sum(1 for v in row if v is not None)
print("%d cells" % n)
