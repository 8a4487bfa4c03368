"""Independent side of the workbook save tests: writes the source workbook with openpyxl, applies
the same edit the test sends to the back end, and reads saved files back (cells, cached values,
defined names with their hidden flag).

    make FILE                 Dados!A1:A5 = 1..5; Calc with cross-sheet formulas, the name Taxa
                              and the hidden name Oculto
    edit IN OUT SHEET CELL N  sets one number and saves under OUT
    dump FILE                 JSON: {"names": [[name, value, hidden]...], "sheets": {name: [[cell...]...]}}
                              cells as written (formulas with their "="), cached values with "values"
"""
import json
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName


def add_name(wb, name, value, hidden=False):
    defined = DefinedName(name, attr_text=value, hidden=hidden)
    try:
        wb.defined_names[name] = defined
    except (TypeError, AttributeError):
        wb.defined_names.append(defined)


def make(path):
    wb = openpyxl.Workbook()
    dados = wb.active
    dados.title = "Dados"
    for i in range(5):
        dados.cell(row=i + 1, column=1, value=i + 1)
    calc = wb.create_sheet("Calc")
    calc["A1"] = "=Dados!A1*Taxa"
    calc["A2"] = "=SUM(Dados!A1:A5)"
    calc["A3"] = "=A1+A2+Oculto"
    add_name(wb, "Taxa", "3")
    add_name(wb, "Oculto", "Dados!$A$2", hidden=True)
    wb.save(path)


def edit(src, out, sheet, cell, number):
    wb = openpyxl.load_workbook(src)
    wb[sheet][cell] = float(number)
    wb.save(out)


def names_of(wb):
    items = wb.defined_names.items() if hasattr(wb.defined_names, "items") else [(d.name, d) for d in wb.defined_names.definedName]
    return sorted([name, d.attr_text, bool(d.hidden)] for name, d in items)


def dump(path, values):
    wb = openpyxl.load_workbook(path, data_only=values)
    sheets = {}
    for ws in wb.worksheets:
        sheets[ws.title] = [[c.value for c in row] for row in ws.iter_rows()]
    print(json.dumps({"names": names_of(wb), "sheets": sheets}, sort_keys=True))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2])
    elif command == "edit":
        edit(*sys.argv[2:7])
    elif command == "dump":
        dump(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "values")
    else:
        sys.exit("comando desconhecido: " + command)
