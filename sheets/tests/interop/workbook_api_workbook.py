"""Workbooks for the save tests of the workbook API, and the report of what openpyxl reads back.

    workbook_api_workbook.py xlsxwriter OUT.xlsx   five sheets: a chart, a picture, a validation,
                                                   an autofilter and sheet-scoped names
    workbook_api_workbook.py openpyxl OUT.xlsx     the same content written by openpyxl
    workbook_api_workbook.py xlsm OUT.xlsm VBA.bin a macro-enabled workbook with that VBA project
    workbook_api_workbook.py report IN.xlsx        -> JSON on standard output
"""
import json
import struct
import sys
import zipfile
import zlib
from xml.etree import ElementTree

import openpyxl

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
SHEETS = ["Vendas", "Base", "Extra", "Resumo", "Notas"]


def png(path):
    """A 2x2 red PNG."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def values(sheet_index):
    """Rows of the sheet: a header and four rows of numbers and texts."""
    rows = [["Item", "Valor"]]
    for r in range(1, 5):
        rows.append([f"{SHEETS[sheet_index]} {r}", r * (sheet_index + 1) * 1.5])
    return rows


def write_xlsxwriter(path):
    import os
    import tempfile

    import xlsxwriter

    wb = xlsxwriter.Workbook(path)
    sheets = [wb.add_worksheet(name) for name in SHEETS]
    for i, ws in enumerate(sheets):
        for r, row in enumerate(values(i)):
            ws.write_row(r, 0, row)
    vendas = sheets[0]
    vendas.autofilter("A1:B5")
    vendas.data_validation("C2:C5", {"validate": "list", "source": "=Vendas!$A$2:$A$5"})
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"name": "Valor", "categories": "=Vendas!$A$2:$A$5", "values": "=Vendas!$B$2:$B$5"})
    vendas.insert_chart("E2", chart)
    image = os.path.join(tempfile.mkdtemp(), "ponto.png")
    png(image)
    vendas.insert_image("E20", image)
    wb.define_name("Base!Local", "=Base!$B$2:$B$5")
    wb.define_name("Extra!DaExtra", "=Extra!$A$1")
    wb.define_name("Notas!DasNotas", "=Notas!$B$2")
    wb.define_name("Geral", "=Vendas!$B$2")
    sheets[3].write_formula("C1", "=SUM(Vendas!B2:B5)", None, 15)
    wb.close()


def write_openpyxl(path):
    import os
    import tempfile

    from openpyxl.chart import BarChart, Reference
    from openpyxl.drawing.image import Image
    from openpyxl.workbook.defined_name import DefinedName
    from openpyxl.worksheet.datavalidation import DataValidation

    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    sheets = [wb.create_sheet(name) for name in SHEETS]
    for i, ws in enumerate(sheets):
        for row in values(i):
            ws.append(row)
    vendas = sheets[0]
    vendas.auto_filter.ref = "A1:B5"
    validation = DataValidation(type="list", formula1="Vendas!$A$2:$A$5")
    validation.add("C2:C5")
    vendas.add_data_validation(validation)
    chart = BarChart()
    chart.add_data(Reference(vendas, min_col=2, min_row=1, max_row=5), titles_from_data=True)
    chart.set_categories(Reference(vendas, min_col=1, min_row=2, max_row=5))
    vendas.add_chart(chart, "E2")
    image = os.path.join(tempfile.mkdtemp(), "ponto.png")
    png(image)
    vendas.add_image(Image(image), "E20")
    wb.defined_names.append(DefinedName("Local", localSheetId=1, attr_text="Base!$B$2:$B$5"))
    wb.defined_names.append(DefinedName("DaExtra", localSheetId=2, attr_text="Extra!$A$1"))
    wb.defined_names.append(DefinedName("DasNotas", localSheetId=4, attr_text="Notas!$B$2"))
    wb.defined_names.append(DefinedName("Geral", attr_text="Vendas!$B$2"))
    sheets[3]["C1"] = "=SUM(Vendas!B2:B5)"
    wb.save(path)


def write_xlsm(path, vba):
    import xlsxwriter

    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Macro")
    ws.write_row(0, 0, ["Macro", 42])
    wb.add_vba_project(vba)
    wb.close()


def cell_value(value):
    if value is None or isinstance(value, (bool, int, float, str)):
        return value
    return str(value)


def report(path):
    wb = openpyxl.load_workbook(path)
    values_wb = openpyxl.load_workbook(path, data_only=True)
    with zipfile.ZipFile(path) as z:
        media = sorted(n for n in z.namelist() if n.startswith("xl/media/"))
        charts = sorted(n for n in z.namelist() if n.startswith("xl/charts/chart"))
    out = {"sheets": [], "names": [], "media": media, "chart_parts": charts}
    for ws in wb.worksheets:
        shown = values_wb[ws.title]
        out["sheets"].append({
            "title": ws.title,
            "charts": len(ws._charts),
            "images": len(ws._images),
            "validations": [{"sqref": str(dv.sqref), "formula1": dv.formula1}
                            for dv in ws.data_validations.dataValidation],
            "autofilter": ws.auto_filter.ref,
            "cells": [[cell_value(c.value) for c in row] for row in shown.iter_rows(max_col=2)],
        })
    # Read from the workbook part itself: openpyxl leaves the reserved _xlnm names out.
    with zipfile.ZipFile(path) as z:
        root = ElementTree.fromstring(z.read("xl/workbook.xml"))
    for name in root.iter(MAIN + "definedName"):
        scope = name.get("localSheetId")
        out["names"].append({"name": name.get("name"), "scope": None if scope is None else int(scope),
                             "hidden": name.get("hidden") in ("1", "true"), "value": name.text})
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "xlsxwriter":
        write_xlsxwriter(sys.argv[2])
    elif mode == "openpyxl":
        write_openpyxl(sys.argv[2])
    elif mode == "xlsm":
        write_xlsm(sys.argv[2], sys.argv[3])
    else:
        report(sys.argv[2])
