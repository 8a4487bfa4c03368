"""Writes a workbook whose sheet "Regras" carries one rule of each kind the rules JSON test checks:
a three-colour scale, a data bar, an icon set, a top-10 rule and an expression rule with a fill,
an auto filter with custom and top-10 criteria and a sort state, a list and a decimal validation,
and sheet protection. Each rule has a range of its own, so that the test finds it by range."""
import sys

from openpyxl import Workbook
from openpyxl.formatting.rule import ColorScaleRule, DataBarRule, FormulaRule, IconSetRule, Rule
from openpyxl.styles import PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.filters import CustomFilter, CustomFilters, FilterColumn, Top10

wb = Workbook()
ws = wb.active
ws.title = "Regras"
for r in range(1, 21):
    for c in range(1, 7):
        ws.cell(row=r, column=c, value=r * c)

cf = ws.conditional_formatting
cf.add("B2:B20", ColorScaleRule(start_type="min", start_color="FFF8696B", mid_type="percentile", mid_value=40,
                                mid_color="FFFFEB84", end_type="max", end_color="FF63BE7B"))
cf.add("C2:C20", DataBarRule(start_type="num", start_value=2, end_type="max", color="FF638EC6"))
cf.add("D2:D20", IconSetRule("3Arrows", "percent", [0, 30, 70]))
cf.add("E2:E20", Rule(type="top10", rank=4, percent=True,
                      dxf=DifferentialStyle(fill=PatternFill(bgColor="FFC6EFCE"))))
cf.add("F2:F20", FormulaRule(formula=["$F2>$E2"], fill=PatternFill(bgColor="FFFFC7CE")))

ws.auto_filter.ref = "A1:F20"
ws.auto_filter.filterColumn.append(FilterColumn(colId=1, customFilters=CustomFilters(
    _and=True, customFilter=[CustomFilter(operator="greaterThanOrEqual", val="4"),
                             CustomFilter(operator="lessThan", val="30")])))
ws.auto_filter.filterColumn.append(FilterColumn(colId=3, top10=Top10(top=False, percent=False, val=5)))
ws.auto_filter.add_sort_condition("C2:C20", descending=True)

lista = DataValidation(type="list", formula1='"alto,médio,baixo"', allow_blank=False, showErrorMessage=True,
                       errorTitle="Valor inválido", error="Escolha da lista", showInputMessage=True,
                       promptTitle="Nível", prompt="Escolha um nível")
lista.add("G2:G20")
decimal = DataValidation(type="decimal", operator="greaterThan", formula1="0.5", errorStyle="warning")
decimal.add("H2:H20")
ws.add_data_validation(lista)
ws.add_data_validation(decimal)

p = ws.protection
p.sheet = True
p.password = "segredo"
p.selectLockedCells = True  # the file's flags lock: locked cells may not be selected
p.sort = False
p.autoFilter = False
p.insertRows = False

wb.save(sys.argv[1])
