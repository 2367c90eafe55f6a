#!/usr/bin/python3
"""Writes a BIFF8 .xls of SHEETS worksheets, each holding CELLS numbers (NUMBER records,
ten to a row), or texts with --labels (LABEL records, which a reader keeps as records),
and nothing else: the smallest substreams a writer can give. The sheet directory names
each sheet's offset, or 0 with --zero-offsets (as writers that leave them unset do), so
that the same sheets are read by offset or in stream order.

usage: make_sheets_xls.py OUT.xls SHEETS CELLS [--zero-offsets] [--labels]
"""
import struct
import sys

import xlwt.CompoundDoc  # Debian's python3-xlwt; only /usr/bin/python3 sees it


def record(rid, body=b""):
    return struct.pack("<HH", rid, len(body)) + body


def bof(kind):
    return record(0x0809, struct.pack("<HHHHIBBH", 0x0600, kind, 0x1FAA, 0x07CD, 0xC1, 6, 0, 0))


def boundsheet(offset, name):
    return record(0x0085, struct.pack("<IBBBB", offset, 0, 0, len(name), 0) + name.encode("latin-1"))


def main():
    out, sheets, cells = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    zero = "--zero-offsets" in sys.argv[4:]
    labels = "--labels" in sys.argv[4:]
    names = ["S%d" % i for i in range(sheets)]
    subs = []
    for i in range(sheets):
        body = [bof(0x10)]
        for c in range(cells):
            at = struct.pack("<HHH", c // 10, c % 10, 15)
            if labels:
                text = ("T%d" % (i * cells + c)).encode("latin-1")
                body.append(record(0x0204, at + struct.pack("<HB", len(text), 0) + text))
            else:
                body.append(record(0x0203, at + struct.pack("<d", i * cells + c + 0.5)))
        body.append(record(0x000A))
        subs.append(b"".join(body))
    head = bof(0x05) + record(0x0042, struct.pack("<H", 1200))
    globals_len = len(head) + sum(len(boundsheet(0, n)) for n in names) + 4
    offsets, at = [], globals_len
    for s in subs:
        offsets.append(0 if zero else at)
        at += len(s)
    stream = head + b"".join(boundsheet(o, n) for o, n in zip(offsets, names)) + record(0x000A) + b"".join(subs)
    xlwt.CompoundDoc.XlsDoc().save(out, stream)


if __name__ == "__main__":
    main()
