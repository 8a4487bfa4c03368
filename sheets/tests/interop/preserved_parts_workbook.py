"""Writes the workbooks of the preserved-parts round trip, and reports what openpyxl sees.

openpyxl OUT     two sheets: pictures on both, notes on the first, a data validation, written by
                 openpyxl
xlsxwriter OUT   pictures, notes and a column chart, written by python3-xlsxwriter
report FILE      prints, as JSON, per sheet in order: the number of pictures, the number of charts,
                 and the notes as [cell, text]
links FILE       prints, as JSON, the target of each linked workbook in order
vmlnotes FILE    parses every VML drawing of FILE as XML (failing on one that is not well-formed)
                 and prints, as JSON, its name with the cells of its note shapes, as [row, column]"""
import io
import json
import sys
import warnings

from PIL import Image


def png(colour, size=(24, 16)):
    buf = io.BytesIO()
    Image.new("RGB", size, colour).save(buf, format="PNG")
    buf.seek(0)
    return buf


def with_openpyxl(out):
    from openpyxl import Workbook
    from openpyxl.comments import Comment
    from openpyxl.drawing.image import Image as XlImage
    from openpyxl.worksheet.datavalidation import DataValidation

    wb = Workbook()
    ws = wb.active
    ws.title = "Dados"
    ws["A1"], ws["B1"], ws["A2"], ws["B2"] = "Item", "Valor", "Caneta", 3.5
    ws["A1"].comment = Comment("Cabeçalho da tabela", "Ana")
    ws["B2"].comment = Comment("Preço unitário", "Bruno")
    dv = DataValidation(type="list", formula1='"sim,não"', allow_blank=True)
    ws.add_data_validation(dv)
    dv.add("C2:C10")
    ws.add_image(XlImage(png("red")), "D2")
    second = wb.create_sheet("Resumo")
    second["A1"] = "Total"
    second.add_image(XlImage(png("blue", (30, 30))), "B3")
    wb.save(out)


def with_xlsxwriter(out):
    import xlsxwriter

    wb = xlsxwriter.Workbook(out)
    ws = wb.add_worksheet("Vendas")
    rows = [["Mês", "Total"], ["Jan", 10], ["Fev", 14], ["Mar", 9]]
    for r, row in enumerate(rows):
        ws.write_row(r, 0, row)
    ws.write_comment("A1", "Meses do trimestre", {"author": "Carla"})
    ws.write_comment("B3", "Revisar fevereiro", {"author": "Davi"})
    ws.insert_image("D2", "vermelho.png", {"image_data": png("red")})
    ws.insert_image("D10", "verde.png", {"image_data": png("green", (20, 20))})
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"categories": "=Vendas!$A$2:$A$4", "values": "=Vendas!$B$2:$B$4", "name": "Total"})
    ws.insert_chart("H2", chart)
    wb.close()


def report(path):
    from openpyxl import load_workbook

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = load_workbook(path)
    sheets = []
    for ws in wb.worksheets:
        notes = []
        for row in ws.iter_rows():
            for cell in row:
                if cell.comment is not None:
                    notes.append([cell.coordinate, cell.comment.text])
        sheets.append({"images": len(ws._images), "charts": len(ws._charts), "notes": notes})
    print(json.dumps(sheets, ensure_ascii=False))


def links(path):
    from openpyxl import load_workbook

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wb = load_workbook(path)
    print(json.dumps([link.file_link.Target for link in wb._external_links]))


def vml_notes(path):
    import xml.etree.ElementTree as ET
    import zipfile

    excel = "{urn:schemas-microsoft-com:office:excel}"
    out = {}
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if not name.endswith(".vml"):
                continue
            root = ET.fromstring(z.read(name))
            cells = []
            for data in root.iter(excel + "ClientData"):
                if data.get("ObjectType") == "Note":
                    cells.append([int(data.find(excel + "Row").text), int(data.find(excel + "Column").text)])
            out[name] = sorted(cells)
    print(json.dumps(out))


if __name__ == "__main__":
    what, arg = sys.argv[1], sys.argv[2]
    {"openpyxl": with_openpyxl, "xlsxwriter": with_xlsxwriter, "report": report, "links": links, "vmlnotes": vml_notes}[what](arg)
