#!/usr/bin/python3
"""xlr-dump writes texts and numbers exactly as the dump format says, wherever a special
character falls in a text and however numbers repeat.

usage: check_dump_text.py XLR_DUMP OUT_DIR

Writes a small .xls with Debian's python3-xlwt (only /usr/bin/python3 sees it): texts with
each special character at every place of texts of 1 to 19 characters; runs of 1 to 20
characters of two and three UTF-8 bytes at every offset after plain ones, and escapes,
surrogate pairs and unpaired surrogates at every place of such runs; texts repeated far
apart and near, of about 48 UTF-8 bytes among them; numbers that need
the general conversion, repeated and alternating, and numbers xlwt stores as RK values
(whole, and in hundredths). Then a small .xlsx with python3-openpyxl: the names of
columns at the edges of one, two and three letters; and one whose formulas cache texts
with each special character at every place of texts of 1 to 40 characters (its sheet
written here). The expected lines are made here.
"""
import decimal
import os
import struct
import subprocess
import sys

import xlwt
import xlwt.BIFFRecords

SPECIALS = ["\\", "\n", "\r", "\t", "\x01", "\x1f", " ", "\x7f", "\x80", "\u00e9", "\u0100", "\u4e2d"]
ESCAPES = {"\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t"}


# Runs of characters of two UTF-8 bytes, of three, and of both mixed with plain ones,
# from the edges of their ranges (0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF).
RUNS = ["\u00e9\u0101\u07ff\u0080", "\u4e2d\u0800\ud7ff\ue000\uffff\u6587",
        "\u00e9\u4e2da\u07ff\u0800z\uffff "]
# Characters written one by one, put at every place of a mixed run: escapes, a control
# character, a surrogate pair, unpaired surrogates (alone, two high ones, a low one before
# a high one).
AMONG_RUNS = ["\\", "\n", "\t", "\r", "\x02", "\U0001f600", "\ud800", "\udfff", "\udbff\ud800",
              "\udc00\ud800"]


def escaped(text):
    """The dump's text: UTF-16 units as UTF-8, a surrogate pair as one character, an
    unpaired surrogate as U+FFFD, and backslash, LF, CR and TAB escaped."""
    data = text.encode("utf-16-le", "surrogatepass")
    units = struct.unpack("<%dH" % (len(data) // 2), data)
    chars = []
    i = 0
    while i < len(units):
        u = units[i]
        if 0xD800 <= u <= 0xDBFF and i + 1 < len(units) and 0xDC00 <= units[i + 1] <= 0xDFFF:
            chars.append(chr(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)))
            i += 2
            continue
        chars.append("\ufffd" if 0xD800 <= u <= 0xDFFF else chr(u))
        i += 1
    return "".join(ESCAPES.get(c, c) for c in chars)


def upack2(s, encoding="ascii"):
    """xlwt's string packing, letting unpaired surrogates through as the units they are."""
    try:
        return struct.pack("<HB", len(s), 0) + s.encode("latin1")
    except UnicodeEncodeError:
        data = s.encode("utf-16-le", "surrogatepass")
        return struct.pack("<HB", len(data) // 2, 1) + data


def shortest(v):
    """The text std::to_chars gives a double without a precision: its shortest digits,
    fixed or scientific, whichever is shorter (fixed on a tie)."""
    sign, digits, exponent = decimal.Decimal(repr(v)).normalize().as_tuple()
    digits = "".join(map(str, digits))
    if digits == "0":
        return "-0" if sign else "0"
    point = len(digits) + exponent  # digits before the decimal point
    if point <= 0:
        fixed = "0." + "0" * -point + digits
    elif point >= len(digits):
        fixed = digits + "0" * (point - len(digits))
    else:
        fixed = digits[:point] + "." + digits[point:]
    e = point - 1
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e%s%02d" % ("-" if e < 0 else "+", abs(e))
    text = scientific if len(scientific) < len(fixed) else fixed
    return ("-" if sign else "") + text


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
    xlwt.BIFFRecords.upack2 = upack2
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Testi")
    expected = []
    row = 0
    for special in SPECIALS:
        for length in range(1, 20):
            cells = []
            for at in range(length):
                text = "".join(special if i == at else "abcdefghijklmnopqrs"[i] for i in range(length))
                cells.append(text)
            for c, text in enumerate(cells):
                ws.write(row, c, text)
                expected.append("%s%d\ts\t%s" % (column(c), row + 1, escaped(text)))
            row += 1
    # Runs at every offset after plain characters (past the first sixteen too), each with
    # a few plain ones after it.
    for run in RUNS:
        for offset in list(range(10)) + [15, 16, 17, 24]:
            for length in range(1, 21):
                text = ("abcdefghijklmnopqrstuvwxyz"[:offset] + "".join(run[k % len(run)] for k in range(length))
                        + "xyz"[:(offset + length) % 4])
                ws.write(row, length - 1, text)
                expected.append("%s%d\ts\t%s" % (column(length - 1), row + 1, escaped(text)))
            row += 1
    # Characters written one by one at every place of mixed runs.
    run = RUNS[2]
    for special in AMONG_RUNS:
        for length in range(0, 21):
            for at in range(length + 1):
                chars = [run[k % len(run)] for k in range(length)]
                text = "ab" + "".join(chars[:at]) + special + "".join(chars[at:])
                ws.write(row, at, text)
                expected.append("%s%d\ts\t%s" % (column(at), row + 1, escaped(text)))
            row += 1
    # Texts that repeat, as a column's do: over a thousand different ones first, then
    # again in turns with those a thousand and more places after them in the string table,
    # and texts whose UTF-8 form is just under, at and over 48 bytes, each several times.
    many = ["t%04d" % i for i in range(1100)]
    edges = ["\u4e2d" * 15 + "ab", "\u4e2d" * 16, "\u4e2d" * 16 + "a", "a" * 47, "a" * 48, "a" * 49,
             "\\" * 24, "\\" * 23 + "b", "\u00e9" * 24, "\u00e9" * 24 + "\n"]
    repeated = many + [many[i + k] for i in range(60) for k in (0, 1024, 0, 1)] + edges * 3 + edges[::-1] * 2
    for start in range(0, len(repeated), 200):
        for c, text in enumerate(repeated[start:start + 200]):
            ws.write(row, c, text)
            expected.append("%s%d\ts\t%s" % (column(c), row + 1, escaped(text)))
        row += 1
    # Numbers with no short decimal form: runs of one value, then values taking turns.
    numbers = [1 / 3] * 3 + [2 / 3, 1 / 3, 2 / 3] + [41655.666666666664] * 2 + [-1 / 3, 1 / 3]
    for c, v in enumerate(numbers):
        ws.write(row, c, v)
        expected.append("%s%d\tn\t%r" % (column(c), row + 1, v))
    row += 1
    # Numbers xlwt writes as RK values: 30-bit whole numbers, and hundredths of them.
    numbers = [0, 7, -7, 99999, 100000, 120000, 1000000, -500000000, 536870911, 123456789,
               0.5, -0.05, 0.1, 12.34, -12.34, 1.2, 1234567.5, 5000000.01, -5368709.11,
               9999, 10000, -10000, 99999999, 100000000, 12345678, 0.01, 99.99, 100.01, 9999.99,
               10000.01, -99999.9, 999999.99, 1000000.01]
    for c, v in enumerate(numbers):
        ws.write(row, c, v)
        expected.append("%s%d\tn\t%s" % (column(c), row + 1, shortest(float(v))))
    wb.save(path)
    run = subprocess.run([xlr_dump, path], capture_output=True, timeout=60)
    lines = run.stdout.decode("utf-8", "surrogateescape").split("\n")
    got = [l for l in lines[2:] if l]
    if run.returncode != 0 or lines[:2] != ["workbook\t1\t1", "sheet\t1\tTesti"] or got != expected:
        bad = [(e, g) for e, g in zip(expected, got) if e != g][:5]
        print("FAILED: exit %d, %d lines for %d expected; first differences: %r"
              % (run.returncode, len(got), len(expected), bad))
        return 1
    return check_columns(xlr_dump, out_dir, len(expected))


def check_columns(xlr_dump, out_dir, passed):
    """The names of columns at the edges of one, two and three letters, and of the last
    column and row, in a package (a .xls has 256 columns)."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Colonne"
    places = [(1, 1), (1, 26), (1, 27), (1, 52), (1, 53), (1, 702), (1, 703), (2, 728), (2, 16384),
              (1048576, 1), (1048576, 16384)]
    expected = []
    for row, col in places:
        ws.cell(row=row, column=col, value=col)
        expected.append("%s%d\tn\t%d" % (column(col - 1), row, col))
    path = os.path.join(out_dir, "dump-columns.xlsx")
    wb.save(path)
    run = subprocess.run([xlr_dump, path], capture_output=True, timeout=60)
    got = [l for l in run.stdout.decode("utf-8").split("\n")[2:] if l]
    if run.returncode != 0 or got != expected:
        print("FAILED: column names: exit %d, got %r, expected %r" % (run.returncode, got, expected))
        return 1
    return check_formula_texts(xlr_dump, out_dir, passed + len(expected))


def xml_text(text):
    """A text as element content: markup escaped, control characters (and CR, which a
    reader turns into LF when written as it is) as character references."""
    out = []
    for c in text:
        if c == "&":
            out.append("&amp;")
        elif c == "<":
            out.append("&lt;")
        elif c == ">":
            out.append("&gt;")
        elif ord(c) < 0x20:
            out.append("&#%d;" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def check_formula_texts(xlr_dump, out_dir, passed):
    """The cached text results of a package's formulas (kept one byte a character when they
    can be, and written from there): each special character at every place of texts of 1 to
    40 characters, texts all of them, and equal texts side by side."""
    import openpyxl
    import zipfile
    specials = SPECIALS[:-2] + ["\u00ff", "\u0100", "\u4e2d"]
    texts = []
    for special in specials:
        for length in (1, 2, 15, 16, 17, 31, 32, 33, 40):
            for at in range(length):
                texts.append("".join(special if i == at else "abcdefghijklmnopqrstuvwxyz0123456789ABCD"[i]
                                     for i in range(length)))
    texts += ["".join(specials) * 3, "\u00e9" * 40, "x" * 5000, "x" * 5000, "x" * 5000 + "\u00e9"]
    wb = openpyxl.Workbook()
    wb.active.title = "Formule"
    base = os.path.join(out_dir, "dump-formulas-base.xlsx")
    wb.save(base)
    rows = []
    expected = []
    for i, text in enumerate(texts):
        row, col = i // 40 + 1, i % 40
        if col == 0:
            rows.append('<row r="%d">' % row)
        rows.append('<c r="%s%d" t="str"><f>F()</f><v>%s</v></c>' % (column(col), row, xml_text(text)))
        if col == 39 or i == len(texts) - 1:
            rows.append("</row>")
        expected.append("%s%d\ts\t%s\tF" % (column(col), row, escaped(text)))
    sheet = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns='
             '"http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%s</sheetData></worksheet>'
             % "".join(rows))
    path = os.path.join(out_dir, "dump-formulas.xlsx")
    with zipfile.ZipFile(base) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = sheet.encode("utf-8") if item.filename == "xl/worksheets/sheet1.xml" else src.read(item.filename)
            dst.writestr(item, data)
    run = subprocess.run([xlr_dump, path], capture_output=True, timeout=60)
    got = [l for l in run.stdout.decode("utf-8", "surrogateescape").split("\n")[2:] if l]
    if run.returncode != 0 or got != expected:
        bad = [(e, g) for e, g in zip(expected, got) if e != g][:5]
        print("FAILED: formula texts: exit %d, %d lines for %d expected; first differences: %r"
              % (run.returncode, len(got), len(expected), bad))
        return 1
    return check_package_numbers(xlr_dump, out_dir, passed + len(expected))


def check_package_numbers(xlr_dump, out_dir, passed):
    """Numbers as a package writes them (decimal text), each kept as the reader sees fit (a
    whole number or hundredths inline, else a double) and written as its shortest text:
    whole numbers of every size, hundredths that are no whole number of hundredths as
    doubles (616.9 * 100 is 61689.99999999999), and numbers near them that are not
    hundredths."""
    import openpyxl
    numbers = [45241, 1048575, 1048576, 2097151, 2097152, 536870911, 536870912, -536870912, -536870913,
               879089123, 2147483647, 2147483648, -2147483648, -2147483649, 100000000, 120000000000,
               123456789012, 1e15, 1e16, 616.9, -616.9, 0.07, 0.29, -0.29, 497.72, 1.15, 5.1, 999999.99,
               -5368709.12, 5368709.11, 0.443, 616.95, -999.9499999999999, 616.9000000000001, 0.3, 1e-7]
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Numeri"
    expected = []
    for c, v in enumerate(numbers):
        ws.cell(row=1, column=c + 1, value=v)
        expected.append("%s1\tn\t%s" % (column(c), shortest(float(v))))
    path = os.path.join(out_dir, "dump-numbers.xlsx")
    wb.save(path)
    run = subprocess.run([xlr_dump, path], capture_output=True, timeout=60)
    got = [l for l in run.stdout.decode("utf-8").split("\n")[2:] if l]
    if run.returncode != 0 or got != expected:
        bad = [(e, g) for e, g in zip(expected, got) if e != g][:5]
        print("FAILED: package numbers: exit %d, %d lines for %d expected; first differences: %r"
              % (run.returncode, len(got), len(expected), bad))
        return 1
    print("%d passed, 0 failed" % (passed + len(expected)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
