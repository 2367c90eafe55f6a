#!/usr/bin/python3
"""Writes a seeded 60,000-row x 20-column .xls (BIFF8) for the .xls read benchmark.

Columns: codes, makers and colours (shared strings), prices and quantities (numbers), and
dates (numbers with a date format), as a product list holds them.
usage: make_big_xls.py OUT.xls [ROWS]
"""
import datetime
import random
import sys

import xlwt  # Debian's python3-xlwt; only /usr/bin/python3 sees it


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 60000
    rnd = random.Random(20261212)
    makers = ["Maker %03d" % i for i in range(250)]
    colours = ["Rosso", "Verde", "Blu", "Nero", "Bianco", "Giallo", "Grigio", "Argento"]
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Articoli")
    date_style = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    price_style = xlwt.easyxf(num_format_str="#,##0.00")
    header = ["Codice", "Produttore", "Descrizione", "Colore", "Prezzo", "Sconto", "Data listino",
              "Data arrivo", "Giacenza", "Ordinati", "Peso", "Larghezza", "Altezza", "Profondita",
              "Potenza", "Classe", "Garanzia", "Lotto", "Codice interno", "Note"]
    for c, h in enumerate(header):
        ws.write(0, c, h)
    base = datetime.date(2020, 1, 1)
    for r in range(1, rows):
        row = ws.row(r)
        row.write(0, "P%07d" % rnd.randrange(10**7))
        row.write(1, rnd.choice(makers))
        row.write(2, "Articolo %d" % rnd.randrange(5000))
        row.write(3, rnd.choice(colours))
        row.write(4, round(rnd.uniform(1, 5000), 2), price_style)
        row.write(5, rnd.randrange(0, 50))
        row.write(6, base + datetime.timedelta(days=rnd.randrange(1500)), date_style)
        row.write(7, base + datetime.timedelta(days=rnd.randrange(1500)), date_style)
        for c in range(8, 16):
            row.write(c, rnd.randrange(100000) / 10)
        row.write(16, rnd.choice(["12 mesi", "24 mesi", "36 mesi"]))
        row.write(17, rnd.randrange(10**6))
        row.write(18, "I-%05d" % rnd.randrange(10**5))
        row.write(19, rnd.choice(["", "nuovo", "in esaurimento", "su ordinazione"]))
        if r % 1000 == 0:
            ws.flush_row_data()
    wb.save(out)


if __name__ == "__main__":
    main()
