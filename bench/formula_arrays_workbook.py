# Writes the workbook of the formula_arrays benchmark for LibreOffice to compute: 100,000 rows of
# A = 0 to 9 repeating and B = the row number, with SUM(A:A) and the conditional SUMPRODUCT in
# column D; and the same workbook without the formulas, to tell LibreOffice's computing time from
# its loading and saving. Run with Debian's own python3:
#   /usr/bin/python3 bench/formula_arrays_workbook.py WITH.xlsx WITHOUT.xlsx
import sys
import openpyxl

def write(path, formulas):
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(100000):
        ws.cell(row=r + 1, column=1, value=r % 10)
        ws.cell(row=r + 1, column=2, value=r + 1)
    if formulas:
        ws['D1'] = '=SUM(A:A)'
        ws['D2'] = '=SUMPRODUCT((A1:A100000>5)*B1:B100000)'
    wb.save(path)

write(sys.argv[1], True)
write(sys.argv[2], False)
