"""Writes a workbook whose cells and conditional formats use a spread of styles: the styles
interop test reads it (and LibreOffice's re-save of it) and compares with what openpyxl reports."""
import sys
from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment, Protection
from openpyxl.formatting.rule import CellIsRule, FormulaRule

wb = Workbook()
ws = wb.active
ws.title = "Estilos"
cells = {
    "A1": dict(font=Font(bold=True, italic=True, size=14, name="Arial", color="FFFF0000")),
    "A2": dict(font=Font(underline="double", strike=True, color="FF0070C0")),
    "A3": dict(font=Font(underline="single", vertAlign="superscript", size=9)),
    "B1": dict(fill=PatternFill("solid", fgColor="FFFFFF00")),
    "B2": dict(fill=PatternFill("darkGray", fgColor="FF00B050", bgColor="FFFFFFFF")),
    "B3": dict(fill=PatternFill("solid", fgColor="FF7030A0"), font=Font(color="FFFFFFFF", bold=True)),
    "C1": dict(border=Border(left=Side("thin", color="FF000000"), bottom=Side("double", color="FFFF0000"))),
    "C2": dict(border=Border(top=Side("thick", color="FF00FF00"), right=Side("dashed", color="FF0000FF"))),
    "C3": dict(border=Border(left=Side("medium"), right=Side("medium"), top=Side("medium"), bottom=Side("medium"))),
    "D1": dict(number_format="0.000"),
    "D2": dict(number_format="0.00%"),
    "D3": dict(number_format="yyyy-mm-dd"),
    "D4": dict(number_format="#,##0.00"),
    "D5": dict(number_format="hh:mm:ss"),
    "E1": dict(alignment=Alignment(horizontal="center", vertical="top", wrap_text=True)),
    "E2": dict(alignment=Alignment(horizontal="right", indent=2)),
    "E3": dict(alignment=Alignment(text_rotation=45, vertical="center")),
    "E4": dict(alignment=Alignment(shrink_to_fit=True, horizontal="left")),
    "F1": dict(protection=Protection(locked=False)),
    "F2": dict(protection=Protection(locked=True, hidden=True)),
}
for ref, st in cells.items():
    c = ws[ref]
    c.value = 1.5
    for k, v in st.items():
        setattr(c, k, v)
ws["G1"] = 3
ws.conditional_formatting.add("G1:G5", CellIsRule(operator="greaterThan", formula=["2"], font=Font(color="FF9C0006", bold=True), fill=PatternFill(bgColor="FFFFC7CE")))
ws.conditional_formatting.add("H1:H5", FormulaRule(formula=["H1>0"], font=Font(italic=True, color="FF006100"), fill=PatternFill(bgColor="FFC6EFCE")))
wb.create_sheet("Segunda")["A1"] = "x"
wb.save(sys.argv[1])
