"""The workbooks of bench_sheet_open_window, written by openpyxl (write-only) into the given folder:
million.xlsx, one sheet of 100,000 rows x 10 cells (numbers and texts), the file opened whole; and
cells10k.xlsx, cells100k.xlsx, cells1m.xlsx, one sheet each of 1,000, 10,000 and 100,000 rows of
10 cells, the sheets whose windows are read."""
import os
import sys

import openpyxl


def make(path, rows):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Dados")
    for r in range(rows):
        ws.append([r if c % 3 == 0 else (f"texto {r % 100}" if c % 3 == 1 else r * 0.5 + c) for c in range(10)])
    wb.save(path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    make(os.path.join(folder, "million.xlsx"), 100_000)
    for name, rows in (("cells10k", 1_000), ("cells100k", 10_000), ("cells1m", 100_000)):
        make(os.path.join(folder, name + ".xlsx"), rows)


if __name__ == "__main__":
    main()
