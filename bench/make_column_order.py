#!/usr/bin/python3
"""Writes a sheet of numbers whose cells come column by column: every row gets its first
cell, then every row its second, and so on. Writers that fill a sheet a column at a time
leave files of this shape; a reader that files cells row by row pays for each return.

usage: make_column_order.py OUT.xls|OUT.xlsx [ROWS] [COLS] [column|row]
  .xls:  a BIFF8 workbook of NUMBER records (the default 16,384 x 256: about 76 MB)
  .xlsx: one <row> element per cell (the default 16,384 x 64)
The last argument "row" writes the same cells row by row, to compare with.
"""
import struct
import sys
import zipfile

ENDCHAIN, FREESECT, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def rec(rid, body):
    return struct.pack("<HH", rid, len(body)) + body


def cell_order(rows, cols, by_row):
    if by_row:
        return ((r, c) for r in range(rows) for c in range(cols))
    return ((r, c) for c in range(cols) for r in range(rows))


def biff8_stream(rows, cols, by_row):
    bof = lambda kind: rec(0x0809, struct.pack("<HHHHIBBH", 0x0600, kind, 0x1FAA, 0x07CD, 0xC1, 6, 0, 0))
    name = "Columns".encode("utf-16-le")
    globals_ = bytearray(bof(0x05))
    boundsheet_at = len(globals_) + 4
    globals_ += rec(0x0085, struct.pack("<IBBBB", 0, 0, 0, len(name) // 2, 1) + name)
    globals_ += rec(0x000A, b"")
    struct.pack_into("<I", globals_, boundsheet_at, len(globals_))
    out = bytearray(globals_)
    out += bof(0x10)
    out += rec(0x0200, struct.pack("<IIHHH", 0, rows, 0, cols, 0))
    for r, c in cell_order(rows, cols, by_row):
        out += rec(0x0203, struct.pack("<HHHd", r, c, 0, r * 0.25 + c + 1e-9))
    out += rec(0x000A, b"")
    return bytes(out)


def cfb_v4(name, body):
    """A compound file with 4096-byte sectors holding one stream in regular sectors."""
    size = 4096
    per_fat = size // 4
    data_secs = (len(body) + size - 1) // size
    nfat = 1
    while nfat * per_fat < 1 + data_secs + nfat:
        nfat += 1
    assert nfat <= 109, "too large for a header-only FAT"
    fat = [FATSECT] * nfat
    dirstart = len(fat)
    fat.append(ENDCHAIN)
    first = len(fat)
    fat.extend(list(range(first + 1, first + data_secs)) + [ENDCHAIN])
    fat += [FREESECT] * (nfat * per_fat - len(fat))
    head = bytearray(size)
    head[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", head, 24, 0x3E, 4, 0xFFFE, 12, 6)
    struct.pack_into("<I", head, 40, 1)  # directory sectors (version 4 counts them)
    struct.pack_into("<8I", head, 44, nfat, dirstart, 0, 4096, ENDCHAIN, 0, ENDCHAIN, 0)
    struct.pack_into("<109I", head, 76, *(list(range(nfat)) + [FREESECT] * (109 - nfat)))
    dirs = bytearray(size)
    for i, (entry, kind, start, length) in enumerate([("Root Entry", 5, ENDCHAIN, 0), (name, 2, first, len(body))]):
        e = bytearray(128)
        raw = entry.encode("utf-16-le")
        e[:len(raw)] = raw
        struct.pack_into("<HBBiii", e, 64, len(raw) + 2, kind, 1, -1, -1, 1 if i == 0 else -1)
        struct.pack_into("<IQ", e, 116, start, length)
        dirs[i * 128:(i + 1) * 128] = e
    for i in range(2, size // 128):
        struct.pack_into("<3i", dirs, i * 128 + 68, -1, -1, -1)
    return bytes(head) + struct.pack("<%dI" % len(fat), *fat) + bytes(dirs) + body + bytes(data_secs * size - len(body))


def xlsx(out, rows, cols, by_row):
    ct = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
          '<Default Extension="xml" ContentType="application/xml"/>'
          '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
          '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
          '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>')
    wb = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
          'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
          '<sheet name="Columns" sheetId="1" r:id="rId1"/></sheets></workbook>')
    wbrels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
              '</Relationships>')
    parts = ['<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    for r, c in cell_order(rows, cols, by_row):
        parts.append('<row r="%d"><c r="%s%d"><v>%r</v></c></row>' % (r + 1, col_name(c), r + 1, r * 0.25 + c))
    parts.append("</sheetData></worksheet>")
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", ct)
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", wb)
        z.writestr("xl/_rels/workbook.xml.rels", wbrels)
        z.writestr("xl/worksheets/sheet1.xml", "".join(parts))


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 16384
    cols = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    by_row = len(sys.argv) > 4 and sys.argv[4] == "row"
    if out.lower().endswith(".xlsx"):
        xlsx(out, rows, cols or 64, by_row)
    else:
        with open(out, "wb") as f:
            f.write(cfb_v4("Workbook", biff8_stream(rows, cols or 256, by_row)))


if __name__ == "__main__":
    main()
