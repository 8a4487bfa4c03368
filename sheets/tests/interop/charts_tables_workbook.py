"""Writes a workbook with charts, a picture and tables, and reports what openpyxl sees.

make OUT      two sheets written by openpyxl: bar, line and pie charts beside a picture and a
              table on the first, a second table on the other
report FILE   prints, as JSON, per sheet in order: the kinds of its charts (sorted), its number of
              pictures, and its tables as [name, ref] (sorted)"""
import io
import json
import sys
import warnings

from PIL import Image


def make(out):
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, LineChart, PieChart, Reference
    from openpyxl.drawing.image import Image as XlImage
    from openpyxl.worksheet.table import Table, TableStyleInfo

    wb = Workbook()
    ws = wb.active
    ws.title = "Vendas"
    ws.append(["Mes", "Norte", "Sul"])
    for i, (n, s) in enumerate([(10, 7), (12, 9), (8, 11), (15, 6)], start=1):
        ws.append([f"M{i}", n, s])
    table = Table(displayName="TabVendas", ref="A1:C5")
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
    ws.add_table(table)
    data = Reference(ws, min_col=2, min_row=1, max_col=3, max_row=5)
    cats = Reference(ws, min_col=1, min_row=2, max_row=5)
    for kind, anchor in ((BarChart, "E2"), (LineChart, "E20"), (PieChart, "N2")):
        chart = kind()
        chart.add_data(data if kind is not PieChart else Reference(ws, min_col=2, min_row=1, max_row=5),
                       titles_from_data=True)
        chart.set_categories(cats)
        ws.add_chart(chart, anchor)
    buf = io.BytesIO()
    Image.new("RGB", (24, 16), "red").save(buf, format="PNG")
    buf.seek(0)
    ws.add_image(XlImage(buf), "N20")

    other = wb.create_sheet("Custos")
    other.append(["Item", "Valor"])
    other.append(["a", 1])
    other.append(["b", 2])
    other.add_table(Table(displayName="TabCustos", ref="A1:B3"))
    wb.save(out)


def report(path):
    from openpyxl import load_workbook

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = load_workbook(path)
    out = []
    for ws in wb.worksheets:
        out.append({
            "charts": sorted(type(c).__name__ for c in ws._charts),
            "pictures": len(ws._images),
            "tables": sorted([t.displayName, t.ref] for t in ws.tables.values()),
        })
    print(json.dumps(out))


if __name__ == "__main__":
    {"make": make, "report": report}[sys.argv[1]](sys.argv[2])
