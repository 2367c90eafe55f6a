#!/usr/bin/python3
"""Builds the bundled sample catalogue in samples/.

Example.xlsx  the product table (first row: field names)
Config.xlsx   the rules workbook (field name, keyword, picture folder, title and search marks)
data/         one picture per product (a few on purpose without), and NoImg.jpg

Run with Debian's Python: /usr/bin/python3 tools/make_samples.py
Everything is drawn here; the output is the same on every run.
"""
import datetime
import os
import random
import sys

import xlsxwriter
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "samples")
DATA = os.path.join(OUT, "data")

FIELDS = ["Codice", "Produttore", "Descrizione", "Categoria", "Prezzo", "Potenza W", "Peso kg",
          "Colore", "Materiali", "Classe energetica", "Foto", "Codice interno", "Note"]

MAKERS = ["Arvello", "Brunetti Casa", "Lumira", "Termofin", "Ondaviva", "Castelmo"]
COLOURS = {"Bianco": (236, 236, 232), "Nero": (40, 40, 44), "Rosso": (190, 40, 40),
           "Blu": (40, 80, 170), "Verde": (60, 140, 80), "Grigio": (130, 130, 135),
           "Giallo": (230, 190, 40)}
# Category: (model names, power range W, weight range kg, price range, materials)
CATEGORIES = {
    "Lampada": (["Arco", "Faro", "Stella", "Luce Piana", "Orbita", "Cupola"], (6, 60), (0.4, 3.5), (19, 180),
                ["Alluminio", "Vetro", "Plastica", "Tessuto"]),
    "Ventilatore": (["Brezza", "Tramontana", "Mistral", "Zefiro", "Libeccio", "Ponente"], (25, 120), (1.5, 7.0),
                    (29, 210), ["Plastica", "Acciaio", "Alluminio"]),
    "Bollitore": (["Sorgente", "Vapore", "Rugiada", "Fonte", "Cascata", "Goccia"], (1200, 2400), (0.8, 1.9),
                  (24, 120), ["Acciaio", "Vetro", "Plastica"]),
    "Stufa": (["Tepore", "Brace", "Focolare", "Calore", "Camino", "Scintilla"], (800, 2500), (2.5, 14.0),
              (45, 390), ["Acciaio", "Ceramica", "Alluminio"]),
    "Frullatore": (["Vortice", "Turbine", "Mulino", "Spirale", "Onda", "Giro"], (300, 1400), (1.1, 4.8),
                   (35, 260), ["Vetro", "Plastica", "Acciaio"]),
    "Aspirapolvere": (["Ciclone", "Uragano", "Tifone", "Folata", "Raffica", "Soffio"], (450, 2200), (2.2, 8.5),
                      (79, 520), ["Plastica", "Acciaio", "Tessuto"]),
}
ENERGY = ["A+++", "A++", "A+", "A", "B", "C", 0]
NOTES = ["Disponibile su ordinazione", "Fuori produzione: ultimi pezzi", "Garanzia estesa 3 anni",
         "Confezione regalo inclusa", "Ricambi disponibili"]

CREATED = datetime.datetime(2022, 7, 15, 9, 0, 0)
PICTURE_MISSING = {7, 19, 30}   # these products name a picture file that is not there
PICTURE_EMPTY = {26}            # this one names none


def products():
    rnd = random.Random(20220715)
    rows = []
    n = 0
    for category, (models, power, weight, price, materials) in CATEGORIES.items():
        for model in models:
            n += 1
            maker = MAKERS[(n * 5 + len(model)) % len(MAKERS)]
            colour = list(COLOURS)[rnd.randrange(len(COLOURS))]
            mats = rnd.sample(materials, rnd.choice([1, 1, 2, 2, 3]))
            code = "%s-%03d" % (category[:3].upper(), n * 7 % 1000)
            energy = ENERGY[rnd.randrange(len(ENERGY))] if category not in ("Lampada",) else rnd.choice(["A++", "A+", 0])
            photo = "" if n in PICTURE_EMPTY else "P%03d.jpg" % n
            rows.append({
                "Codice": code,
                "Produttore": maker,
                "Descrizione": "%s %s" % (category, model),
                "Categoria": category,
                "Prezzo": round(rnd.uniform(*price), 2) if n % 11 else round(rnd.uniform(*price)),
                "Potenza W": int(round(rnd.uniform(*power) / 5.0) * 5),
                "Peso kg": round(rnd.uniform(*weight), 1),
                "Colore": colour,
                "Materiali": ", ".join(mats),
                "Classe energetica": energy,
                "Foto": photo,
                "Codice interno": "INT%05d" % (10000 + n * 37),
                "Note": NOTES[n % len(NOTES)] if n % 4 == 0 else "",
                "_n": n,
            })
    return rows


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def draw_product(p, path):
    w, h = 480, 360
    colour = COLOURS[p["Colore"]]
    img = Image.new("RGB", (w, h), (246, 244, 240))
    d = ImageDraw.Draw(img)
    d.rectangle([0, h - 70, w, h], fill=(228, 224, 216))
    cx, cy = w // 2, 160
    outline = (60, 60, 60)
    cat = p["Categoria"]
    if cat == "Lampada":
        d.polygon([(cx - 70, 120), (cx + 70, 120), (cx + 40, 50), (cx - 40, 50)], fill=colour, outline=outline)
        d.rectangle([cx - 6, 120, cx + 6, 250], fill=(120, 120, 120))
        d.ellipse([cx - 60, 240, cx + 60, 270], fill=colour, outline=outline)
    elif cat == "Ventilatore":
        d.ellipse([cx - 95, 40, cx + 95, 230], outline=outline, width=5)
        for a in range(3):
            x = cx + [0, 55, -55][a]
            y = 135 + [-55, 30, 30][a]
            d.ellipse([x - 38, y - 22, x + 38, y + 22], fill=colour, outline=outline)
        d.rectangle([cx - 8, 230, cx + 8, 270], fill=(90, 90, 90))
        d.rectangle([cx - 60, 265, cx + 60, 280], fill=(90, 90, 90))
    elif cat == "Bollitore":
        d.polygon([(cx - 70, 260), (cx + 70, 260), (cx + 55, 80), (cx - 55, 80)], fill=colour, outline=outline)
        d.arc([cx + 30, 100, cx + 120, 220], 270, 90, fill=outline, width=8)
        d.polygon([(cx - 55, 110), (cx - 110, 80), (cx - 100, 100), (cx - 60, 130)], fill=colour, outline=outline)
        d.rectangle([cx - 80, 258, cx + 80, 275], fill=(70, 70, 70))
    elif cat == "Stufa":
        d.rounded_rectangle([cx - 140, 60, cx + 140, 260], 14, fill=colour, outline=outline, width=3)
        for i in range(6):
            y = 85 + i * 26
            d.line([cx - 110, y, cx + 110, y], fill=(255, 140, 40), width=6)
        d.rectangle([cx - 120, 260, cx - 100, 280], fill=outline)
        d.rectangle([cx + 100, 260, cx + 120, 280], fill=outline)
    elif cat == "Frullatore":
        d.polygon([(cx - 55, 50), (cx + 55, 50), (cx + 40, 190), (cx - 40, 190)], fill=(200, 225, 235),
                  outline=outline)
        d.rectangle([cx - 60, 40, cx + 60, 55], fill=outline)
        d.rounded_rectangle([cx - 70, 190, cx + 70, 270], 10, fill=colour, outline=outline, width=3)
        d.ellipse([cx - 12, 220, cx + 12, 244], fill=(240, 240, 240))
    else:
        d.rounded_rectangle([cx - 120, 150, cx + 60, 260], 40, fill=colour, outline=outline, width=3)
        d.line([cx + 40, 170, cx + 130, 50], fill=outline, width=9)
        d.ellipse([cx - 110, 245, cx - 80, 275], fill=outline)
        d.ellipse([cx + 10, 245, cx + 40, 275], fill=outline)
    d.text((16, h - 58), p["Descrizione"], fill=(30, 30, 30), font=font(22))
    d.text((16, h - 28), "%s  -  %s" % (p["Codice"], p["Produttore"]), fill=(90, 90, 90), font=font(15))
    img.save(path, "JPEG", quality=82, optimize=True)


def draw_no_image(path):
    w, h = 480, 360
    img = Image.new("RGB", (w, h), (240, 240, 240))
    d = ImageDraw.Draw(img)
    d.rectangle([20, 20, w - 20, h - 20], outline=(170, 170, 170), width=4)
    d.line([20, 20, w - 20, h - 20], fill=(200, 200, 200), width=3)
    d.line([20, h - 20, w - 20, 20], fill=(200, 200, 200), width=3)
    f = font(30)
    text = "Immagine non disponibile"
    tw = d.textlength(text, font=f)
    d.rectangle([(w - tw) / 2 - 12, h / 2 - 28, (w + tw) / 2 + 12, h / 2 + 26], fill=(240, 240, 240))
    d.text(((w - tw) / 2, h / 2 - 20), text, fill=(110, 110, 110), font=f)
    img.save(path, "JPEG", quality=82, optimize=True)


def write_example(rows):
    wb = xlsxwriter.Workbook(os.path.join(OUT, "Example.xlsx"))
    wb.set_properties({"title": "Catalogo di esempio", "author": "Quorvantil", "created": CREATED})
    ws = wb.add_worksheet("Catalogo")
    head = wb.add_format({"bold": True, "bg_color": "#DDE6F0", "border": 1})
    money = wb.add_format({"num_format": "0.00"})
    for c, name in enumerate(FIELDS):
        ws.write_string(0, c, name, head)
    for r, p in enumerate(rows, start=1):
        for c, name in enumerate(FIELDS):
            v = p[name]
            if isinstance(v, (int, float)):
                ws.write_number(r, c, v, money if name == "Prezzo" else None)
            elif v != "":
                ws.write_string(r, c, v)
    ws.set_column(0, 0, 11)
    ws.set_column(1, 3, 18)
    ws.set_column(8, 8, 24)
    ws.set_column(12, 12, 28)
    ws.freeze_panes(1, 0)
    wb.close()


def write_config():
    wb = xlsxwriter.Workbook(os.path.join(OUT, "Config.xlsx"))
    wb.set_properties({"title": "Regole del catalogo di esempio", "author": "Quorvantil", "created": CREATED})
    ws = wb.add_worksheet("Regole")
    head = wb.add_format({"bold": True, "bg_color": "#DDE6F0", "border": 1})
    for c, name in enumerate(["Campo", "Regola", "Cartella foto", "Titolo", "Ricerca"]):
        ws.write_string(0, c, name, head)
    # Row r stands for data column r - 1: list the fields in the table's order.
    rules = {"Prezzo": "range", "Potenza W": "range", "Peso kg": "range", "Materiali": "findcont",
             "Foto": "notuse", "Codice interno": "notingrid"}
    for r, name in enumerate(FIELDS, start=1):
        ws.write_string(r, 0, name)
        if name in rules:
            ws.write_string(r, 1, rules[name])
        if name == "Foto":
            ws.write_string(r, 2, "data")
        if name in ("Codice", "Descrizione"):
            ws.write_string(r, 3, "x")
        if name == "Codice":
            ws.write_string(r, 4, "x")
    ws.set_column(0, 0, 18)
    ws.set_column(1, 4, 14)
    wb.close()


def main():
    os.makedirs(DATA, exist_ok=True)
    for name in os.listdir(DATA):
        if name.lower().endswith(".jpg"):
            os.remove(os.path.join(DATA, name))
    rows = products()
    for p in rows:
        if p["Foto"] and p["_n"] not in PICTURE_MISSING:
            draw_product(p, os.path.join(DATA, p["Foto"]))
    draw_no_image(os.path.join(DATA, "NoImg.jpg"))
    write_example(rows)
    write_config()
    print("samples written to %s (%d products)" % (OUT, len(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
