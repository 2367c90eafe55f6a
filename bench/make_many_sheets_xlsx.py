#!/usr/bin/python3
"""Writes an .xlsx of many sheets that all read one small part (the sheet directory lists
the same relationship for each), as a hostile or merely odd file may.

usage: make_many_sheets_xlsx.py OUT.xlsx SHEETS [ROW_ELEMENT]
The default row element is <row r="1048576"/>: one default row at the sheet's end.
"""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def main():
    out, sheets = sys.argv[1], int(sys.argv[2])
    row = sys.argv[3] if len(sys.argv) > 3 else '<row r="1048576"/>'
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>')
        z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                                  'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" '
                                                 'Type="%s/worksheet" Target="sheet.xml"/></Relationships>' % (PKG, REL))
        entries = "".join('<sheet name="S%d" sheetId="%d" r:id="rId1"/>' % (i, i + 1) for i in range(sheets))
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets></workbook>'
                   % (MAIN, REL, entries))
        z.writestr("xl/sheet.xml", '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, row))


if __name__ == "__main__":
    main()
