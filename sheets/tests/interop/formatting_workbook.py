"""Writes a workbook whose first sheet carries worksheet formatting: the eight kinds of conditional
format and a containsText rule, list and whole-number validations, a SHA-512 sheet protection,
page setup with header, footer, breaks, print area and titles, frozen panes, zoom and tab colour,
column and row layout, and an auto filter with custom, top-10 and colour criteria and a sort
state. The formatting interop test reads it (and the peers' re-saves of it).

With --sem-top10 the top-10 filter criterion is left out: Gnumeric 1.12 writes a filter column
holding one as an unclosed element, so its re-save of the full workbook is not well-formed."""
import sys

from openpyxl import Workbook
from openpyxl.formatting.rule import (CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, IconSetRule, Rule)
from openpyxl.styles import Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.filters import (ColorFilter, CustomFilter, CustomFilters, FilterColumn, Filters, Top10)
from openpyxl.worksheet.pagebreak import Break

wb = Workbook()
ws = wb.active
ws.title = "Formatos"
for r in range(1, 31):
    for c in range(1, 7):
        ws.cell(row=r, column=c, value=r * c if c != 1 else "item %d" % r)
ws["A1"], ws["B1"], ws["C1"], ws["D1"] = "Nome", "Valor", "Quantidade", "Preço"

red = DifferentialStyle(font=Font(color="FF9C0006"), fill=PatternFill(bgColor="FFFFC7CE"))
green = DifferentialStyle(font=Font(color="FF006100", bold=True), fill=PatternFill(bgColor="FFC6EFCE"))
cf = ws.conditional_formatting
cf.add("B2:B30", CellIsRule(operator="between", formula=["5", "20"], font=Font(color="FF9C0006"),
                            fill=PatternFill(bgColor="FFFFC7CE")))
cf.add("C2:C30", ColorScaleRule(start_type="min", start_color="FFF8696B", mid_type="percentile", mid_value=50,
                                mid_color="FFFFEB84", end_type="max", end_color="FF63BE7B"))
cf.add("D2:D30", Rule(type="duplicateValues", dxf=red))
cf.add("D2:D30", Rule(type="uniqueValues", dxf=green))
cf.add("E2:E30", DataBarRule(start_type="num", start_value=0, end_type="max", color="FF638EC6", showValue=False))
cf.add("F2:F30", IconSetRule("4Rating", "percent", [0, 25, 50, 75]))
cf.add("B2:B30", Rule(type="top10", rank=3, bottom=True, dxf=green))
cf.add("C2:C30", Rule(type="aboveAverage", aboveAverage=False, equalAverage=True, dxf=red))
cf.add("A2:F30", FormulaRule(formula=["MOD(ROW(),2)=0"], fill=PatternFill(bgColor="FFEEEEEE"), stopIfTrue=True))
cf.add("A2:A30", Rule(type="containsText", operator="containsText", text="item",
                      formula=['NOT(ISERROR(SEARCH("item",A2)))'], dxf=red))

lista = DataValidation(type="list", formula1='"sim,não,talvez"', allow_blank=True, showErrorMessage=True,
                       error="Escolha da lista", errorTitle="Valor inválido", prompt="Escolha", promptTitle="Ajuda",
                       showInputMessage=True)
lista.add("G2:G30")
inteiro = DataValidation(type="whole", operator="between", formula1="1", formula2="100", allow_blank=False,
                         errorStyle="warning", showErrorMessage=True)
inteiro.add("H2:H30")
ws.add_data_validation(lista)
ws.add_data_validation(inteiro)

p = ws.protection
p.sheet = True
p.algorithmName = "SHA-512"
p.hashValue = "c2VncmVkb2RlYm9zcXVlbWVzbW9xdWVuYW9zZWphZGVzZXNzZW50YWVxdWF0cm9jYXJhY3RlcmVz"
p.saltValue = "c2FsZ2Fkb2RlZXhlbXBsbw=="
p.spinCount = 100000
p.formatColumns = False
p.sort = False
p.autoFilter = False

ws.page_margins.left = 0.5
ws.page_margins.right = 0.4
ws.page_margins.top = 1.0
ws.page_margins.bottom = 0.9
ws.page_margins.header = 0.2
ws.page_margins.footer = 0.25
ws.page_setup.orientation = "landscape"
ws.page_setup.paperSize = 9
ws.page_setup.scale = 85
ws.oddHeader.center.text = "Relatório"
ws.oddFooter.right.text = "Página &P de &N"
ws.row_breaks.append(Break(id=15))
ws.col_breaks.append(Break(id=4))
ws.print_area = "A1:F30"
ws.print_title_rows = "1:1"
ws.print_title_cols = "A:A"

ws.freeze_panes = "B2"
ws.sheet_view.zoomScale = 85
ws.sheet_properties.tabColor = "FF00B050"

ws.column_dimensions["B"].width = 18.5
ws.column_dimensions["C"].width = 9.25
ws.column_dimensions.group("D", "E", outline_level=1, hidden=True)
ws.column_dimensions["G"].hidden = True
ws.row_dimensions[3].height = 30
ws.row_dimensions[5].hidden = True
ws.row_dimensions.group(7, 8, outline_level=2, hidden=False)

ws.auto_filter.ref = "A1:F30"
ws.auto_filter.filterColumn.append(FilterColumn(colId=1, customFilters=CustomFilters(
    _and=True, customFilter=[CustomFilter(operator="greaterThan", val="5"),
                             CustomFilter(operator="lessThanOrEqual", val="50")])))
if "--sem-top10" not in sys.argv:
    ws.auto_filter.filterColumn.append(FilterColumn(colId=2, top10=Top10(top=False, percent=True, val=20)))
ws.auto_filter.filterColumn.append(FilterColumn(colId=3, colorFilter=ColorFilter(dxfId=0, cellColor=True)))
ws.auto_filter.filterColumn.append(FilterColumn(colId=0, filters=Filters(filter=["item 2", "item 3"])))
ws.auto_filter.add_sort_condition("B2:B30", descending=True)

outra = wb.create_sheet("Outra")
outra["A1"] = 1
wb.save(sys.argv[1])
