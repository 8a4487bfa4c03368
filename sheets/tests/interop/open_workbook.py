"""One content set for the open tests, written by openpyxl or python3-xlsxwriter, and the report
of what openpyxl reads back from any .xlsx (values with data_only=True, formula texts without).

    open_workbook.py openpyxl OUT.xlsx
    open_workbook.py xlsxwriter OUT.xlsx
    open_workbook.py report IN.xlsx      -> JSON on standard output
"""
import datetime
import json
import sys

import openpyxl

TEXTS = ["Ação", "naïve 日本", "x < y & z"]


def write_openpyxl(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Dados"
    ws["A1"] = 1.5
    ws["A2"] = -42
    ws["A3"] = 1e-7
    for i, t in enumerate(TEXTS):
        ws.cell(row=1 + i, column=2, value=t)
    ws["C1"] = True
    ws["C2"] = False
    ws["D1"] = datetime.datetime(2024, 2, 29, 13, 45, 10)
    ws["D2"] = datetime.date(1999, 12, 31)
    ws["E1"] = "=SUM(A1:A3)"            # no cached value: openpyxl writes none
    ws["E2"] = '=IF(C1,"sim","não")'
    ws["E3"] = "=A1*2.5"
    ws["F1"] = "=1/0"
    ws["F2"] = "=NA()"
    ws.merge_cells("G1:H2")
    ws["G1"] = "junto"
    ws["I1"] = "link"
    ws["I1"].hyperlink = "https://example.com/a?b=1"
    ws["J1"] = "=A1:A3*2"
    ws.formula_attributes["J1"] = {"t": "array", "ref": "J1:J3"}
    second = wb.create_sheet("Segunda")
    for r in range(1, 6):
        second.cell(row=r, column=1, value=r)
        second.cell(row=r, column=2, value=f"=A{r}*10")
    wb.save(path)


def write_xlsxwriter(path):
    import xlsxwriter

    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Dados")
    date_fmt = wb.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    bold = wb.add_format({"bold": True})
    red = wb.add_format({"font_color": "red", "italic": True})
    ws.write_number("A1", 1.5)
    ws.write_number("A2", -42)
    ws.write_number("A3", 1e-7)
    for i, t in enumerate(TEXTS):
        ws.write_string(i, 1, t)
    ws.write_boolean("C1", True)
    ws.write_boolean("C2", False)
    ws.write_datetime("D1", datetime.datetime(2024, 2, 29, 13, 45, 10), date_fmt)
    ws.write_datetime("D2", datetime.datetime(1999, 12, 31), date_fmt)
    ws.write_formula("E1", "=SUM(A1:A3)", None, 1.5000001)
    ws.write_formula("E2", '=IF(C1,"sim","não")', None, "sim")
    ws.write_formula("E3", "=A1*2.5")  # cached value left as 0 by the library
    ws.write_formula("F1", "=1/0", None, "#DIV/0!")
    ws.write_formula("F2", "=NA()", None, "#N/A")
    ws.merge_range("G1:H2", "junto")
    ws.write_url("I1", "https://example.com/a?b=1", string="link")
    ws.write_array_formula("J1:J3", "{=A1:A3*2}", None, 3)
    ws.write_rich_string("K1", "plain ", bold, "negrito", " e ", red, "vermelho")
    second = wb.add_worksheet("Segunda")
    for r in range(5):
        second.write_number(r, 0, r + 1)
        second.write_formula(r, 1, f"=A{r + 1}*10", None, (r + 1) * 10)
    wb.close()


def plain(v):
    if isinstance(v, datetime.datetime):
        return {"datetime": v.strftime("%Y-%m-%dT%H:%M:%S")}
    if isinstance(v, datetime.date):
        return {"datetime": v.strftime("%Y-%m-%dT00:00:00")}
    if isinstance(v, datetime.time):
        return {"time": v.isoformat()}
    if isinstance(v, bool):
        return {"bool": v}
    if isinstance(v, (int, float)):
        return {"number": float(v)}
    if v is None:
        return None
    return {"string": str(v)}


def report(path):
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path)
    out = []
    for ws_v, ws_f in zip(values.worksheets, formulas.worksheets):
        cells = []
        for row in ws_f.iter_rows():
            for c in row:
                v = ws_v[c.coordinate]
                item = {"ref": c.coordinate, "row": c.row - 1, "col": c.column - 1, "value": plain(v.value),
                        "data_type": v.data_type}
                f = c.value
                if isinstance(f, str) and c.data_type == "f":
                    item["formula"] = f
                    attrs = ws_f.formula_attributes.get(c.coordinate, {})
                    if attrs.get("t") == "array":
                        item["array_ref"] = attrs.get("ref")
                if c.hyperlink is not None:
                    item["hyperlink"] = c.hyperlink.target if c.hyperlink.target else "#" + (c.hyperlink.location or "")
                if item["value"] is None and "formula" not in item:
                    continue
                cells.append(item)
        merges = [str(r) for r in ws_f.merged_cells.ranges]
        out.append({"name": ws_f.title, "cells": cells, "merges": merges})
    json.dump({"sheets": out, "date1904": formulas.epoch != openpyxl.utils.datetime.CALENDAR_WINDOWS_1900},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    {"openpyxl": write_openpyxl, "xlsxwriter": write_xlsxwriter, "report": report}[mode](path)
