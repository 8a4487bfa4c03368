"""The workbooks of bench_xlsx_open, written by python3-xlsxwriter into the given folder:
one sheet of 50,000 x 20 cells, 8 sheets of 125,000 cells, 32 sheets of 50,000 rows (2 columns).
Cells mix numbers, repeated and unique texts and a formula column."""
import os
import sys

import xlsxwriter


def fill(ws, rows, cols):
    for r in range(rows):
        for c in range(cols):
            if c == 0:
                ws.write_number(r, c, r)
            elif c == 1 and cols > 2:
                ws.write_string(r, c, f"texto {r % 100}")
            elif c == 2 and cols > 3:
                ws.write_formula(r, c, f"=A{r + 1}*2", None, r * 2)
            elif c % 5 == 4:
                ws.write_string(r, c, f"único {r}-{c}")
            else:
                ws.write_number(r, c, r * 0.5 + c)


def make(path, sheets, rows, cols):
    wb = xlsxwriter.Workbook(path, {"constant_memory": True})
    for i in range(sheets):
        fill(wb.add_worksheet(f"Aba{i + 1}"), rows, cols)
    wb.close()


if __name__ == "__main__":
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    make(os.path.join(out, "one_50k_x20.xlsx"), 1, 50_000, 20)
    make(os.path.join(out, "eight_125k.xlsx"), 8, 12_500, 10)
    make(os.path.join(out, "thirtytwo_50k_rows.xlsx"), 32, 50_000, 2)
