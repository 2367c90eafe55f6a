#!/usr/bin/python3
"""Writes the cells of an .xlsx workbook (texts, numbers, number formats) as an Excel
97-2003 .xls workbook, so that tests can read the bundled sample in the binary format.

usage: /usr/bin/python3 xlsx_to_xls.py IN.xlsx OUT.xls

Needs Debian's python3-openpyxl and python3-xlwt (tools/deps.sh installs them).
"""
import os
import sys

import openpyxl
import xlwt


def main():
    src, dst = sys.argv[1:3]
    book = openpyxl.load_workbook(src)
    out = xlwt.Workbook(encoding="utf-8")
    styles = {}
    for ws in book.worksheets:
        sheet = out.add_sheet(ws.title)
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                fmt = cell.number_format or "General"
                if fmt not in styles:
                    styles[fmt] = xlwt.easyxf(num_format_str=fmt)
                sheet.write(cell.row - 1, cell.column - 1, cell.value, styles[fmt])
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    out.save(dst)


if __name__ == "__main__":
    main()
