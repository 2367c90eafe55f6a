#!/usr/bin/python3
"""Writes a seeded 100,000-row x 20-column .xlsx for the read benchmark.

Columns: product codes and makers (shared strings), prices, dates and integers.
usage: make_big_xlsx.py OUT.xlsx [ROWS]
"""
import datetime
import random
import sys

import xlsxwriter


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rnd = random.Random(20261212)
    makers = ["Maker %03d" % i for i in range(250)]
    colours = ["Rosso", "Verde", "Blu", "Nero", "Bianco", "Giallo", "Grigio", "Argento"]
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet("Articoli")
    date_fmt = wb.add_format({"num_format": "dd/mm/yyyy"})
    price_fmt = wb.add_format({"num_format": "#,##0.00"})
    header = ["Codice", "Produttore", "Descrizione", "Colore", "Prezzo", "Sconto", "Data listino",
              "Data arrivo", "Giacenza", "Ordinati", "Peso", "Larghezza", "Altezza", "Profondita",
              "Potenza", "Classe", "Garanzia", "Lotto", "Codice interno", "Note"]
    ws.write_row(0, 0, header)
    base = datetime.date(2020, 1, 1)
    for r in range(1, rows + 1):
        ws.write_string(r, 0, "P%07d" % rnd.randrange(10**7))
        ws.write_string(r, 1, rnd.choice(makers))
        ws.write_string(r, 2, "Articolo %d" % rnd.randrange(5000))
        ws.write_string(r, 3, rnd.choice(colours))
        ws.write_number(r, 4, round(rnd.uniform(1, 5000), 2), price_fmt)
        ws.write_number(r, 5, round(rnd.uniform(0, 0.5), 3))
        ws.write_datetime(r, 6, datetime.datetime.combine(base + datetime.timedelta(days=rnd.randrange(2000)), datetime.time()), date_fmt)
        ws.write_datetime(r, 7, datetime.datetime.combine(base + datetime.timedelta(days=rnd.randrange(2000)), datetime.time()), date_fmt)
        for c in range(8, 10):
            ws.write_number(r, c, rnd.randrange(10000))
        for c in range(10, 15):
            ws.write_number(r, c, round(rnd.uniform(0, 1000), 1))
        ws.write_string(r, 15, rnd.choice("ABCDEFG"))
        ws.write_number(r, 16, rnd.randrange(1, 6))
        ws.write_number(r, 17, rnd.randrange(10**6))
        ws.write_number(r, 18, rnd.randrange(10**9))
        ws.write_string(r, 19, "Nota %d" % rnd.randrange(100))
    wb.close()


if __name__ == "__main__":
    main()
