#!/usr/bin/python3
"""Writes the workbook bench_formula_workbook_pass computes, for other spreadsheet programs:
a 100,000-row table (A keys 0, 2, 4, ...; B "linha r"; C r mod 97; D the looked-up keys) and
either 10,000 exact VLOOKUPs (column E) or 1,000 SUMIFs (column F), with no cached results.

    formula_workbook.py vlookup|sumif OUT.xlsx
"""
import sys

import openpyxl

ROWS = 100_000
LOOKUPS = 10_000
SUMIFS = 1_000


def lookup_key(i):
    return 2 * ((i * 7919) % ROWS) + (1 if i % 10 == 9 else 0)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Sheet1")
    for r in range(ROWS):
        row = [2 * r, f"linha {r}", r % 97]
        if r < LOOKUPS:
            row.append(lookup_key(r))
        i = r + 1
        if kind == "vlookup" and i <= LOOKUPS:
            row += [None] * (4 - len(row)) + [f"=VLOOKUP(D{i},$A$1:$B$100000,2,FALSE)"]
        if kind == "sumif" and i <= SUMIFS:
            row += [None] * (5 - len(row)) + [f'=SUMIF($A$1:$A$100000,">{i * 100}",$C$1:$C$100000)']
        ws.append(row)
    wb.save(out)


if __name__ == "__main__":
    main()
