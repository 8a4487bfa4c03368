"""Writes the workbooks of the notes and links JSON test.

notes OUT      a sheet "Notas" whose cells carry notes written by openpyxl
threaded OUT   the same workbook with a thread of two messages on C4 (a threaded-comments part, its
               persons part and their relationships) added to the package: no Debian program
               writes threaded comments
links DIR      DIR/fonte.fods, the linked workbook, and DIR/contas.fods, whose formulas read it
               and which carries LibreOffice's cache of the values they read; the test converts
               contas.fods with LibreOffice
gnumeric DIR   DIR/notas.gnumeric, a sheet with two notes, for the test to convert with Gnumeric
lonotes DIR    DIR/notas.fods, a sheet with two notes, one with a bold word, for the test to convert
               with LibreOffice
parts OUT      notes, an outside and an inside hyperlink and a link to another workbook with its
               cached values, all written by openpyxl
report FILE    prints, as JSON, what openpyxl reads of FILE's first sheet and links: notes as
               [cell, text, author], hyperlinks as [cell, target or "#" + location], and per linked
               book its target, sheet names and cached cells as [sheet position, cell, value] in
               (sheet, row, column) order"""
import json
import sys
import warnings
import zipfile

from openpyxl import Workbook
from openpyxl.comments import Comment


def notes(out):
    wb = Workbook()
    ws = wb.active
    ws.title = "Notas"
    ws["A1"], ws["B2"], ws["C4"] = "Receita", 1250.5, "Custo"
    ws["A1"].comment = Comment("Valores em reais", "Ana Souza")
    ws["B2"].comment = Comment("Conferir com o extrato\nde março", "Bruno")
    ws["D6"].comment = Comment("Célula vazia comentada", "Ana Souza")
    wb.save(out)


THREAD = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<ThreadedComments xmlns="http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments">
<threadedComment ref="C4" dT="2024-03-05T10:15:00.00" personId="{6A1B0C2D-0000-4000-8000-000000000001}" id="{1F2E3D4C-0000-4000-8000-00000000000A}"><text>Este custo inclui frete?</text></threadedComment>
<threadedComment ref="C4" dT="2024-03-05T11:40:00.00" personId="{6A1B0C2D-0000-4000-8000-000000000002}" id="{1F2E3D4C-0000-4000-8000-00000000000B}" parentId="{1F2E3D4C-0000-4000-8000-00000000000A}" done="1"><text>Sim, frete incluído.</text></threadedComment>
</ThreadedComments>"""

PERSONS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<personList xmlns="http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments">
<person displayName="Carla Dias" id="{6A1B0C2D-0000-4000-8000-000000000001}" userId="carla" providerId="None"/>
<person displayName="Davi Lima" id="{6A1B0C2D-0000-4000-8000-000000000002}" userId="davi" providerId="None"/>
</personList>"""

THREAD_REL = ('<Relationship Id="rIdThread1" Type="http://schemas.microsoft.com/office/2017/10/relationships/'
              'threadedComment" Target="../threadedComments/threadedComment1.xml"/>')
PERSON_REL = ('<Relationship Id="rIdPersons" Type="http://schemas.microsoft.com/office/2017/10/relationships/'
              'person" Target="persons/person.xml"/>')
OVERRIDES = ('<Override PartName="/xl/threadedComments/threadedComment1.xml" '
             'ContentType="application/vnd.ms-excel.threadedcomments+xml"/>'
             '<Override PartName="/xl/persons/person.xml" ContentType="application/vnd.ms-excel.person+xml"/>')


def threaded(out):
    notes(out + ".notes")
    with zipfile.ZipFile(out + ".notes") as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename).decode("utf-8")
            if item.filename == "xl/worksheets/_rels/sheet1.xml.rels":
                data = data.replace("</Relationships>", THREAD_REL + "</Relationships>")
            elif item.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace("</Relationships>", PERSON_REL + "</Relationships>")
            elif item.filename == "[Content_Types].xml":
                data = data.replace("</Types>", OVERRIDES + "</Types>")
            dst.writestr(item, data)
        dst.writestr("xl/threadedComments/threadedComment1.xml", THREAD)
        dst.writestr("xl/persons/person.xml", PERSONS)


HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:xlink="http://www.w3.org/1999/xlink" '
        'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
        '<office:body><office:spreadsheet>')
TAIL = '</office:spreadsheet></office:body></office:document>\n'
# The linked sheet's row: a number and a text.
SOURCE_ROW = ('<table:table-row><table:table-cell office:value-type="float" office:value="42.5"><text:p>42.5</text:p>'
              '</table:table-cell><table:table-cell office:value-type="string"><text:p>Preço</text:p>'
              '</table:table-cell></table:table-row>')


def links(folder):
    url = "file://" + folder + "/fonte.fods"
    with open(folder + "/fonte.fods", "w", encoding="utf-8") as f:
        f.write(HEAD + '<table:table table:name="Dados">' + SOURCE_ROW + '</table:table>' + TAIL)
    formulas = ('<table:table table:name="Contas"><table:table-row>'
                '<table:table-cell table:formula="of:=[\'%s\'#$Dados.A1]*2" office:value-type="float" '
                'office:value="85"><text:p>85</text:p></table:table-cell>'
                '<table:table-cell table:formula="of:=[\'%s\'#$Dados.B1]" office:value-type="string" '
                'office:string-value="Preço"><text:p>Preço</text:p></table:table-cell>'
                '</table:table-row></table:table>') % (url, url)
    cache = ('<table:table table:name="\'%s\'#Dados"><table:table-source xlink:type="simple" xlink:href="%s" '
             'table:table-name="Dados" table:mode="copy-results-only"/>%s</table:table>') % (url, url, SOURCE_ROW)
    with open(folder + "/contas.fods", "w", encoding="utf-8") as f:
        f.write(HEAD + formulas + cache + TAIL)


def parts(out):
    from openpyxl.packaging.relationship import Relationship
    from openpyxl.workbook.external_link.external import (ExternalBook, ExternalCell, ExternalLink, ExternalRow,
                                                          ExternalSheetData, ExternalSheetDataSet, ExternalSheetNames)
    from openpyxl.worksheet.hyperlink import Hyperlink
    wb = Workbook()
    ws = wb.active
    ws.title = "Notas"
    ws["A1"], ws["B2"], ws["C4"] = "Relatório", "Ir para C4", "=[1]Dados!A1*2"
    ws["A1"].hyperlink = "https://exemplo.com.br/relatorio?a=1&b=2"
    ws["B2"].hyperlink = Hyperlink(ref="B2", location="'Notas'!C4")
    ws["E9"].hyperlink = "file:///C:/Dados/Livro%201.xlsx"
    ws["A1"].comment = Comment("Fonte: <interna> & revisada", "Ana Souza")
    ws["C4"].comment = Comment("  dois espaços\ne linha  ", "Bruno")
    rows = [ExternalRow(r=1, cell=[ExternalCell(r="B1", t="str", v="Preço"), ExternalCell(r="A1", v="42.5")]),
            ExternalRow(r=2, cell=[ExternalCell(r="A2", t="b", v="1"), ExternalCell(r="B2", t="e", v="#N/A")])]
    book = ExternalBook(sheetNames=ExternalSheetNames(sheetName=["Resumo", "Dados"]),
                        sheetDataSet=ExternalSheetDataSet(sheetData=[ExternalSheetData(sheetId=1, row=rows)]),
                        id="rId1")
    link = ExternalLink(externalBook=book)
    link.file_link = Relationship(type="externalLinkPath", Target="file:///C:/Dados/Livro%201.xlsx",
                                  TargetMode="External", Id="rId1")
    wb._external_links.append(link)
    wb.save(out)


GNUMERIC = """<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName>Notas</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets><gnm:Sheet><gnm:Name>Notas</gnm:Name><gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>5</gnm:MaxRow>
<gnm:Cells><gnm:Cell Row="0" Col="0" ValueType="60">Receita</gnm:Cell>
<gnm:Cell Row="2" Col="1" ValueType="40">12.5</gnm:Cell></gnm:Cells>
<gnm:Objects><gnm:CellComment Author="Ana Souza" Text="Nota do Gnumeric &amp; outra" ObjectBound="A1"/>
<gnm:CellComment Author="Bruno" Text="Conferir&#10;linha" ObjectBound="B3"/></gnm:Objects>
</gnm:Sheet></gnm:Sheets></gnm:Workbook>
"""

LO_NOTES = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.spreadsheet"><office:automatic-styles>'
            '<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/>'
            '</style:style></office:automatic-styles><office:body><office:spreadsheet>'
            '<table:table table:name="Notas"><table:table-row>'
            '<table:table-cell office:value-type="string"><office:annotation><dc:creator>Ana Souza</dc:creator>'
            '<text:p>Valor <text:span text:style-name="T1">conferido</text:span> hoje</text:p></office:annotation>'
            '<text:p>Receita</text:p></table:table-cell>'
            '<table:table-cell office:value-type="float" office:value="3"><office:annotation>'
            '<dc:creator>Bruno</dc:creator><text:p>Sem negrito</text:p></office:annotation><text:p>3</text:p>'
            '</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>'
            '</office:document>\n')


def gnumeric(folder):
    with open(folder + "/notas.gnumeric", "w", encoding="utf-8") as f:
        f.write(GNUMERIC)


def lonotes(folder):
    with open(folder + "/notas.fods", "w", encoding="utf-8") as f:
        f.write(LO_NOTES)


def cached(cell):
    if cell.t in (None, "n"):
        return float(cell.v)
    if cell.t == "b":
        return cell.v.strip() == "1" or cell.v.strip().lower() == "true"
    return cell.v


def report(path):
    from openpyxl import load_workbook
    from openpyxl.utils.cell import coordinate_to_tuple
    warnings.simplefilter("ignore")  # stylesheets of other writers draw warnings onto the report
    wb = load_workbook(path)
    ws = wb.worksheets[0]
    notes, links = [], []
    for row in ws.iter_rows():
        for c in row:
            if c.comment is not None:
                notes.append([c.coordinate, c.comment.text, c.comment.author])
            if c.hyperlink is not None:
                links.append([c.coordinate, c.hyperlink.target or "#" + c.hyperlink.location])
    books = []
    for link in wb._external_links:
        book = link.externalBook
        cells = []
        for data in book.sheetDataSet.sheetData if book.sheetDataSet else []:
            for row in data.row:
                cells.extend([data.sheetId, c.r, cached(c)] for c in row.cell)
        cells.sort(key=lambda c: (c[0], coordinate_to_tuple(c[1])))
        books.append({"target": link.file_link.Target, "sheets": list(book.sheetNames.sheetName), "cells": cells})
    print(json.dumps({"notes": notes, "links": links, "external": books}, ensure_ascii=False))


{"notes": notes, "threaded": threaded, "links": links, "parts": parts, "report": report, "gnumeric": gnumeric,
 "lonotes": lonotes}[sys.argv[1]](sys.argv[2])
