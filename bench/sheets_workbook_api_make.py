"""Writes the workbook of the workbook-API benchmark with python3-xlsxwriter: 8 sheets of 12,500
rows by 10 columns (1,000,000 cells, numbers and texts) and 100 pictures of about 2 MB each
(200 MB of noise that no compression shrinks), spread over the sheets.

Usage: sheets_workbook_api_make.py OUT.xlsx"""
import io
import os
import sys

import xlsxwriter
from PIL import Image

SHEETS = 8
ROWS = 12_500
COLUMNS = 10
PICTURES = 100
SIDE = 816  # 816 x 816 RGB pixels: about 2 MB stored


def picture(seed):
    image = Image.frombytes("RGB", (SIDE, SIDE), os.urandom(SIDE * SIDE * 3))
    buf = io.BytesIO()
    image.save(buf, format="PNG", compress_level=0)
    buf.seek(0)
    return buf


def main(out):
    wb = xlsxwriter.Workbook(out, {"use_zip64": True})
    sheets = [wb.add_worksheet(f"Aba{s + 1}") for s in range(SHEETS)]
    for s, ws in enumerate(sheets):
        for r in range(ROWS):
            ws.write_row(r, 0, [r * COLUMNS + c + s if c % 3 else f"t{r}-{c}" for c in range(COLUMNS)])
    for k in range(PICTURES):
        ws = sheets[k % SHEETS]
        ws.insert_image(2 + (k // SHEETS) * 45, 12, f"img{k}.png", {"image_data": picture(k)})
    wb.close()


if __name__ == "__main__":
    main(sys.argv[1])
