"""Writes the workbook of the preserved-parts benchmark: 50 sheets of 200 rows by 10 columns, four
distinct pictures on each (200 in all) and two notes per sheet, with python3-xlsxwriter.

Usage: xlsx_preserved_make.py OUT.xlsx"""
import io
import sys

import xlsxwriter
from PIL import Image


def picture(seed):
    image = Image.new("RGB", (96, 64))
    image.putdata([((x * seed) % 256, (y * 7 + seed) % 256, (x ^ y ^ seed) % 256) for y in range(64) for x in range(96)])
    buf = io.BytesIO()
    image.save(buf, format="PNG")
    buf.seek(0)
    return buf


def main(out):
    wb = xlsxwriter.Workbook(out)
    for s in range(50):
        ws = wb.add_worksheet(f"Aba{s + 1}")
        for r in range(200):
            ws.write_row(r, 0, [r * 10 + c + s for c in range(10)])
        ws.write_comment("A1", f"Nota da aba {s + 1}", {"author": "Ana"})
        ws.write_comment("C5", "Conferir", {"author": "Bruno"})
        for k in range(4):
            ws.insert_image(2 + k * 8, 12, f"img{s}_{k}.png", {"image_data": picture(s * 4 + k + 1)})
    wb.close()


if __name__ == "__main__":
    main(sys.argv[1])
