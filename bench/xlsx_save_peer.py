"""The cells of bench/xlsx_save.cpp written by a Python peer:
xlsx_save_peer.py xlsxwriter|openpyxl|openpyxl-formats OUT (the last with the 1,000 conditional-format
rules and the colour filter of the formats mode)."""
import datetime
import sys

ROWS, COLS = 50000, 20


def number_at(r, c):
    return r * 0.5 + c


def date_at(r):
    return datetime.date(2024, r // 28 % 12 + 1, r % 28 + 1)


def rows():
    yield [f"Coluna {c}" for c in range(COLS)]
    for r in range(1, ROWS + 1):
        yield ([date_at(r)] + [number_at(r, c) for c in range(1, 10)] +
               [f"texto {r % 997} {c}" for c in range(10, 18)] + [f"=B{r + 1}*2", f"=SUM(B{r + 1}:J{r + 1})"])


def with_xlsxwriter(out):
    import xlsxwriter
    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet("Dados")
    bold = wb.add_format({"bold": True})
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    for r, row in enumerate(rows()):
        for c, v in enumerate(row):
            if r == 0:
                ws.write_string(r, c, v, bold)
            elif c == 0:
                ws.write_datetime(r, c, datetime.datetime.combine(v, datetime.time()), date)
            else:
                ws.write(r, c, v)
    wb.close()


FILLS = ["FFC7CE", "C6EFCE", "FFEB9C", "DDEBF7", "FCE4D6", "E2EFDA", "FFF2CC", "D9E1F2", "EDEDED", "F8CBAD"]


def add_formats(wb, ws):
    from openpyxl.formatting.rule import CellIsRule
    from openpyxl.styles import Alignment, PatternFill
    from openpyxl.styles.differential import DifferentialStyle
    from openpyxl.worksheet.filters import ColorFilter, FilterColumn
    for i in range(1000):
        fill = PatternFill(bgColor="FF" + FILLS[i % 10])
        rule = CellIsRule(operator="greaterThan", formula=[str(i)], fill=fill)
        if i % 10 == 0:
            rule.dxf.alignment = Alignment(horizontal="center")
        ws.conditional_formatting.add(f"B{2 + i * 50}:B{51 + i * 50}", rule)
    ws.auto_filter.ref = f"A1:T{ROWS + 1}"
    dxf = DifferentialStyle(fill=PatternFill(patternType="solid", fgColor="FFFFFF00", bgColor="FFFFFFFF"))
    wb._differential_styles.append(dxf)
    ws.auto_filter.filterColumn.append(
        FilterColumn(colId=2, colorFilter=ColorFilter(dxfId=len(wb._differential_styles.dxf) - 1)))


def with_openpyxl(out, formats=False):
    import openpyxl
    from openpyxl.styles import Font
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Dados"
    for r, row in enumerate(rows()):
        ws.append(row)
        if r == 0:
            for cell in ws[1]:
                cell.font = Font(bold=True)
        else:
            ws.cell(row=r + 1, column=1).number_format = "yyyy-mm-dd"
    if formats:
        add_formats(wb, ws)
    wb.save(out)


if __name__ == "__main__":
    {"xlsxwriter": with_xlsxwriter, "openpyxl": with_openpyxl,
     "openpyxl-formats": lambda out: with_openpyxl(out, True)}[sys.argv[1]](sys.argv[2])
