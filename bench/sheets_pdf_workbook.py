#!/usr/bin/python3
"""Writes the workbook the PDF export benchmark prints, for the suite and for other spreadsheet
programs alike: one sheet of 10,000 rows by 10 columns (100,000 cells) mixing texts, whole and
decimal numbers with a grouped format, dates, booleans and an error value per row.

    sheets_pdf_workbook.py OUT.xlsx

Then compare, as whole processes in one run:
    lumaro invoke document_export_pdf '{"path":"OUT.xlsx","outPath":"a.pdf","format":"sheets"}'
    soffice --headless --convert-to pdf --outdir DIR OUT.xlsx
"""
import datetime
import sys

import openpyxl

ROWS = 10_000


def main():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Dados"
    start = datetime.date(2024, 1, 1)
    for r in range(ROWS):
        ws.append([
            f"item {r}",
            r,
            r * 1.25,
            (r * 7919) % 1000 / 7,
            start + datetime.timedelta(days=r % 365),
            r % 2 == 0,
            f"código {r % 97}",
            -r,
            r / 1000,
            "#N/A" if r % 50 == 0 else r % 13,
        ])
    for row in ws.iter_rows(min_row=1, max_row=ROWS, min_col=3, max_col=4):
        for cell in row:
            cell.number_format = "#,##0.00"
    wb.save(sys.argv[1])


if __name__ == "__main__":
    main()
