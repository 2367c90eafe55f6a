#!/usr/bin/python3
"""Builds the fuzzers' seed folders from the corpus packages plus a few made here.

  make_seeds.py <shared-dir> <out-dir>

<out-dir>/pkg  every corpus package rewritten stored (uncompressed), with pictures, themes,
               macros and other parts the reader passes over left out and long sheets and
               string tables cut short, plus small hand-made packages
<out-dir>/raw  the small corpus packages as they are (deflated)
<out-dir>/xml  the XML parts of the stored packages, for fuzz-xml (first byte: walk mode)
<out-dir>/xls  the corpus compound files (.xls, encrypted packages): the small ones as they
               are, the large ones with their workbook stream cut to the globals and the
               start of the first sheet, written again as a compound file
<out-dir>/enc  the encrypted .xls files, each after a line with its password (fuzz-open-password)
"""
import io
import os
import re
import struct
import sys
import zipfile

SKIP = re.compile(r"(^|/)(media|printerSettings|theme|embeddings|activeX|customXml|docProps|pivotCache|pivotTables|charts)/|calcChain\.xml$|\.bin$|\.(png|jpe?g|emf|wmf|gif)$", re.I)
PACKAGE_DIRS = ["xlsx", "xlsm", "templates", "strict", "zip64", "large"]
MAX_PART = 48 * 1024


def trim(name, data):
    """Cuts long sheets / string tables after whole rows / items so they stay well-formed."""
    if len(data) <= MAX_PART:
        return data
    text = data.decode("utf-8", "replace")
    for item, parent in (("row", "sheetData"), ("si", "sst")):
        close = "</%s>" % item
        end = text.find("</%s>" % parent)
        if end < 0 or close not in text:
            continue
        cut = text.rfind(close, 0, MAX_PART)
        if cut < 0:
            continue
        cut += len(close)
        return (text[:cut] + text[end:]).encode("utf-8")
    return data[:MAX_PART] if not name.endswith(".xml") else data


def stored(members):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data)
    return buf.getvalue()


def members_of(path):
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            if info.is_dir() or SKIP.search(info.filename):
                continue
            yield info.filename, trim(info.filename, z.read(info))


CT = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
      '%s</Types>')
SHEET_CT = '<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
RELS = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>')
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def handmade(sheets, sst=None, styles=None, workbook_extra=""):
    """A minimal package: sheets are the inner XML of <worksheet>."""
    rels = ['<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, R, i + 1)
            for i in range(len(sheets))]
    files = [("[Content_Types].xml", CT % "".join(SHEET_CT % (i + 1) for i in range(len(sheets)))),
             ("_rels/.rels", RELS % ('<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>' % R))]
    if sst is not None:
        rels.append('<Relationship Id="rS" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % R)
        files.append(("xl/sharedStrings.xml", '<sst xmlns="%s" count="9" uniqueCount="9">%s</sst>' % (NS, sst)))
    if styles is not None:
        rels.append('<Relationship Id="rT" Type="%s/styles" Target="styles.xml"/>' % R)
        files.append(("xl/styles.xml", '<styleSheet xmlns="%s">%s</styleSheet>' % (NS, styles)))
    files.append(("xl/_rels/workbook.xml.rels", RELS % "".join(rels)))
    files.append(("xl/workbook.xml",
                  '<workbook xmlns="%s" xmlns:r="%s">%s<sheets>%s</sheets></workbook>' % (
                      NS, R, workbook_extra,
                      "".join('<sheet name="S%d" sheetId="%d" r:id="rId%d"%s/>' % (i + 1, i + 1, i + 1, ' state="hidden"' if i == 2 else "")
                              for i in range(len(sheets))))))
    for i, s in enumerate(sheets):
        files.append(("xl/worksheets/sheet%d.xml" % (i + 1),
                      '<worksheet xmlns="%s" xmlns:r="%s">%s</worksheet>' % (NS, R, s)))
    return stored([(n, d.encode("utf-8")) for n, d in files])


def made_packages():
    cells = ('<cols><col min="2" max="4" width="12" style="1" customWidth="1"/></cols><sheetData>'
             '<row r="1" spans="1:6"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>3.5</v></c>'
             '<c r="C1" t="b"><v>1</v></c><c r="D1" t="e"><v>#N/A</v></c>'
             '<c r="E1" t="inlineStr"><is><t xml:space="preserve"> x_x000D_y </t></is></c>'
             '<c r="F1" t="str"><f>A1&amp;"z"</f><v>z</v></c></row>'
             '<row r="3" ht="30" customHeight="1" hidden="1"><c r="A3"><f t="shared" ref="A3:A5" si="0">B1*2</f><v>7</v></c>'
             '<c r="B3" s="2"><v>43831</v></c><c r="C3"><f t="array" ref="C3:D4">B1:C2</f><v>1</v></c>'
             '<c r="D3" t="s"><v>1</v></c><c r="XFD3" t="n"><v>1E+308</v></c></row>'
             '<row r="4"><c r="A4"><f t="shared" si="0"/><v>7</v></c></row>'
             '<row r="1048576"><c r="A1048576" t="d"><v>2021-02-03T04:05:06</v></c></row>'
             '</sheetData><mergeCells count="1"><mergeCell ref="A1:B2"/></mergeCells>')
    sst = ('<si><t>plain</t></si><si><r><rPr><b/><sz val="11"/><color rgb="FFFF0000"/><rFont val="Arial"/></rPr>'
           '<t>bold</t></r><r><t xml:space="preserve"> rest</t></r><rPh sb="0" eb="1"><t>ph</t></rPh></si>')
    styles = ('<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd;@"/></numFmts>'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>'
              '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid">'
              '<fgColor theme="4" tint="0.5"/><bgColor indexed="64"/></patternFill></fill></fills>'
              '<borders count="1"><border><left style="thin"><color auto="1"/></left><right/><top/><bottom/><diagonal/></border></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
              '<xf numFmtId="2" fontId="0" fillId="1" borderId="0" xfId="0" applyNumberFormat="1">'
              '<alignment horizontal="center" wrapText="1" textRotation="255"/><protection locked="0"/></xf>'
              '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
              '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
              '<colors><indexedColors><rgbColor rgb="00000000"/></indexedColors></colors>')
    views = ('<workbookPr date1904="1"/><bookViews><workbookView activeTab="1" firstSheet="0"/></bookViews>')
    yield "made_full.xlsx", handmade([cells, '<sheetData><row r="2"><c r="B2"><v>1</v></c></row></sheetData>',
                                      "<sheetData/>"], sst, styles, views)
    yield "made_min.xlsx", handmade(['<sheetData><row><c><v>1</v></c><c t="s"><v>0</v></c></row></sheetData>'],
                                    "<si><t>a</t></si>")
    yield "made_nostyle.xlsx", handmade(['<dimension ref="A1:C3"/><sheetData><row r="2"><c r="C2" s="7"><v>2</v></c></row></sheetData>'])

    import xlsxwriter  # Debian's module; only /usr/bin/python3 sees it
    buf = io.BytesIO()
    wb = xlsxwriter.Workbook(buf, {"in_memory": True})
    ws = wb.add_worksheet("Data")
    bold = wb.add_format({"bold": True, "num_format": "0.00%", "bg_color": "#FFCC00", "border": 2})
    date = wb.add_format({"num_format": "dd/mm/yyyy hh:mm"})
    ws.write_row(0, 0, ["Name", 1.5, True, "=A1&\"x\""], bold)
    ws.write_rich_string(1, 0, "plain ", bold, "bold", " tail")
    ws.write_datetime(2, 0, __import__("datetime").datetime(2020, 2, 29, 12, 0), date)
    ws.write_array_formula("B3:B4", "{=A1:A2}")
    ws.merge_range("C5:E6", "merged", bold)
    ws.set_column(3, 6, 20, date)
    ws.set_row(7, 40, bold, {"hidden": True})
    ws.write_url(8, 0, "http://example.com/", string="link")
    ws.write_comment(0, 0, "note")
    wb.add_worksheet("Hidden").hide()
    wb.add_worksheet("Empty").activate()
    wb.define_name("Total", "=Data!$B$1")
    wb.close()
    with zipfile.ZipFile(io.BytesIO(buf.getvalue())) as z:
        yield "made_xlsxwriter.xlsx", stored([(i.filename, z.read(i)) for i in z.infolist()
                                              if not SKIP.search(i.filename)])


XLS_DIRS = ["biff8", "biff5", "large", "edge", "xls-enc", "xlsx-enc"]
XLS_MAX = 300 * 1024
ENDCHAIN, FREESECT, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD


def cfb_streams(data):
    """The streams of a compound file with 512- or 4096-byte sectors, by name."""
    shift, mshift = struct.unpack_from("<HH", data, 30)
    size = 1 << shift
    nfat, dirstart, _, cutoff, mfstart, nmf, difstart, ndif = struct.unpack_from("<8I", data, 44)
    sector = lambda s: data[(s + 1) * size:(s + 2) * size]
    difs = list(struct.unpack_from("<109I", data, 76))
    s = difstart
    for _ in range(ndif):
        blk = sector(s)
        difs += list(struct.unpack_from("<%dI" % (size // 4 - 1), blk))
        s = struct.unpack_from("<I", blk, size - 4)[0]
    fat = []
    for d in difs[:nfat]:
        fat += list(struct.unpack_from("<%dI" % (size // 4), sector(d)))

    def chain(s, table, limit):
        out = []
        while s < len(table) and len(out) < limit:
            out.append(s)
            s = table[s]
        return out
    read = lambda s: b"".join(sector(x) for x in chain(s, fat, len(fat)))
    minifat = list(struct.unpack("<%dI" % (len(read(mfstart)) // 4), read(mfstart))) if nmf else []
    dirs = read(dirstart)
    root = dirs[:128]
    ministream = read(struct.unpack_from("<I", root, 116)[0])
    streams = {}
    for i in range(len(dirs) // 128):
        e = dirs[i * 128:(i + 1) * 128]
        nlen = struct.unpack_from("<H", e, 64)[0]
        if e[66] != 2 or not 2 <= nlen <= 64:
            continue
        name = e[:nlen - 2].decode("utf-16-le")
        start, length = struct.unpack_from("<II", e, 116)
        if length < cutoff:
            body = b"".join(ministream[m * 64:(m + 1) * 64] for m in chain(start, minifat, len(minifat)))
        else:
            body = read(start)
        streams[name] = body[:length]
    return streams


def cfb_write(streams):
    """A compound file with 512-byte sectors; a cutoff of 0 puts every stream in regular sectors."""
    entries = [("Root Entry", 5, b"")] + [(n, 2, b) for n, b in streams.items()]
    ndir = (len(entries) * 128 + 511) // 512
    data_secs = [(len(b) + 511) // 512 for _, _, b in entries]
    other = ndir + sum(data_secs)
    nfat = 1
    while nfat * 128 < other + nfat:
        nfat += 1
    assert nfat <= 109
    fat = [FATSECT] * nfat
    def chain(n):
        first = len(fat)
        fat.extend(list(range(first + 1, first + n)) + [ENDCHAIN] if n else [])
        return first if n else ENDCHAIN
    dirstart = chain(ndir)
    starts = [chain(n) for n in data_secs]
    fat += [FREESECT] * (nfat * 128 - len(fat))
    head = bytearray(512)
    head[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", head, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<8I", head, 44, nfat, dirstart, 0, 0, ENDCHAIN, 0, ENDCHAIN, 0)
    struct.pack_into("<109I", head, 76, *(list(range(nfat)) + [FREESECT] * (109 - nfat)))
    out = bytearray(head) + struct.pack("<%dI" % len(fat), *fat)
    dirs = bytearray(ndir * 512)
    for i, (name, kind, body) in enumerate(entries):
        e = bytearray(128)
        raw = name.encode("utf-16-le")
        e[:len(raw)] = raw
        struct.pack_into("<HBB3i", e, 64, len(raw) + 2, kind, 1, -1, i + 1 if i + 1 < len(entries) and i > 0 else -1,
                         1 if i == 0 and len(entries) > 1 else -1)
        struct.pack_into("<II", e, 116, starts[i], len(body))
        dirs[i * 128:(i + 1) * 128] = e
    for i in range(len(entries), ndir * 4):
        struct.pack_into("<3i", dirs, i * 128 + 68, -1, -1, -1)
    out += dirs
    for (_, _, body), n in zip(entries, data_secs):
        out += body + bytes(n * 512 - len(body))
    return bytes(out)


def cut_workbook(stream, budget):
    """The globals substream (only the first sheet listed) and the first sheet's records
    up to the budget, closed by an EOF; the sheet's offset set to where it now starts."""
    recs, pos = [], 0
    while pos + 4 <= len(stream):
        rid, ln = struct.unpack_from("<HH", stream, pos)
        recs.append((rid, stream[pos + 4:pos + 4 + ln]))
        pos += 4 + ln
    out, first_sheet, i = [], None, 0
    while i < len(recs):
        rid, body = recs[i]
        i += 1
        if rid == 0x0085:
            if first_sheet is not None:
                continue
            first_sheet = (len(out), struct.unpack_from("<I", body)[0])
        out.append([rid, body])
        if rid == 0x000A:
            break
    if first_sheet is None:
        return stream[:budget]
    offset = 0
    pos = 0
    while pos + 4 <= len(stream) and pos != first_sheet[1]:
        pos += 4 + struct.unpack_from("<H", stream, pos + 2)[0]
    j = next((k for k, _ in enumerate(recs) if sum(4 + len(b) for _, b in recs[:k]) == pos), None)
    if j is None:
        return stream[:budget]
    offset = sum(4 + len(b) for _, b in out)
    if offset > budget:
        raise ValueError("globals alone exceed %d bytes" % budget)
    size = offset
    for rid, body in recs[j:]:
        # Not between a formula and the STRING record that holds its text.
        if (size + 4 + len(body) > budget - 4 and out[-1][0] != 0x0006) or rid == 0x000A:
            break
        out.append([rid, body])
        size += 4 + len(body)
    out.append([0x000A, b""])
    idx = first_sheet[0]
    out[idx][1] = struct.pack("<I", offset) + out[idx][1][4:]
    return b"".join(struct.pack("<HH", r, len(b)) + b for r, b in out)


def xls_seeds(files, out):
    n = 0
    for d in XLS_DIRS:
        folder = os.path.join(files, d)
        if not os.path.isdir(folder):
            sys.exit("corpus folder missing: %s" % folder)
        for f in sorted(os.listdir(folder)):
            p = os.path.join(folder, f)
            with open(p, "rb") as src:
                data = src.read()
            if not data.startswith(bytes.fromhex("D0CF11E0A1B11AE1")):
                continue
            if len(data) > XLS_MAX:
                try:
                    streams = cfb_streams(data)
                    name = "Workbook" if "Workbook" in streams else "Book"
                    data = cfb_write({name: cut_workbook(streams[name], XLS_MAX - 8192)})
                except Exception as e:  # noqa: BLE001 - a file we cannot take apart is no seed
                    print("skipped", p, e)
                    continue
            with open(os.path.join(out, "xls", "%s_%s" % (d, f)), "wb") as dst:
                dst.write(data)
            n += 1
    return n


def main():
    shared, out = sys.argv[1], sys.argv[2]
    if not os.path.isfile(os.path.join(shared, "corpus", "MANIFEST.tsv")):
        sys.exit("real-file corpus not found at %s (no corpus/MANIFEST.tsv there)" % shared)
    for sub in ("pkg", "raw", "xml", "xls", "enc"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    files = os.path.join(shared, "corpus", "files")
    packages = []
    for d in PACKAGE_DIRS:
        for f in sorted(os.listdir(os.path.join(files, d))):
            p = os.path.join(files, d, f)
            if zipfile.is_zipfile(p):
                packages.append((d, f, p))
    seeds = []
    for d, f, p in packages:
        try:
            members = list(members_of(p))
        except Exception as e:  # noqa: BLE001 - a corpus file we cannot take apart is no seed
            print("skipped", p, e)
            continue
        seeds.append(("%s_%s" % (d, f), stored(members)))
        if os.path.getsize(p) <= 64 * 1024:
            with open(p, "rb") as src, open(os.path.join(out, "raw", "%s_%s" % (d, f)), "wb") as dst:
                dst.write(src.read())
    seeds.extend(made_packages())
    for name, data in seeds:
        with open(os.path.join(out, "pkg", name), "wb") as dst:
            dst.write(data)
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            for i, info in enumerate(z.infolist()):
                body = z.read(info)
                if info.filename.endswith((".xml", ".rels")) and len(body) <= 16 * 1024:
                    key = re.sub(r"[^A-Za-z0-9.]+", "_", info.filename)
                    with open(os.path.join(out, "xml", "%s_%s" % (name, key)), "wb") as dst:
                        dst.write(bytes([i & 0xFF]) + body)
    print("seeds:", len(seeds), "packages,", xls_seeds(files, out), "compound files")
    for name, password in encrypted_files(shared):
        with open(os.path.join(files, name), "rb") as src, open(os.path.join(out, "enc", name.replace("/", "_")), "wb") as dst:
            dst.write(password.encode("utf-8") + b"\n" + src.read())


def encrypted_files(shared):
    """(local name, password) of the encrypted .xls files; empty for the default password."""
    with open(os.path.join(shared, "corpus", "MANIFEST.tsv"), encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if not cols[0].startswith("xls-enc/"):
                continue
            password = cols[5] if len(cols) > 5 else ""
            if "default password" in password:
                password = ""
            for sep in (" (", " ["):
                password = password.split(sep)[0]
            yield cols[0], password


if __name__ == "__main__":
    main()
