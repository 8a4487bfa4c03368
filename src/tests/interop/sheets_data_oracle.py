"""Independent makers and readers for the spreadsheet data command interop tests, printed as JSON.

make-xlsx FILE     writes a two-sheet workbook with openpyxl; prints nothing
xlsx-read FILE     values of the sheet "Dados" (or the first sheet) as openpyxl reads them
csv-read FILE      rows of FILE as Python's csv module reads them
json-big FILE N    writes N flat records with Python's json module; prints nothing
"""
import csv
import json
import sys


def make_xlsx(path):
    import openpyxl

    wb = openpyxl.Workbook()
    first = wb.active
    first.title = "Primeira"
    first["A1"] = "outra aba"
    ws = wb.create_sheet("Dados")
    rows = [
        ["nome", "valor", "ok"],
        ["a, b", 1234.5, True],
        ['diz "oi"', -0.1, False],
        ["linha1\nlinha2", 1e20, None],
        [None, 3, "  espaços  "],
        ["ação ☃ €", 0.1 + 0.2, 42],
        ["pequeno", 1.5e-7, -7],
    ]
    for row in rows:
        ws.append(row)
    wb.save(path)


def xlsx_read(path):
    import openpyxl

    wb = openpyxl.load_workbook(path)
    ws = wb["Dados"] if "Dados" in wb.sheetnames else wb.worksheets[0]
    return [list(row) for row in ws.iter_rows(values_only=True)]


def csv_read(path):
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f)]


def json_big(path, n):
    with open(path, "w", encoding="utf-8") as f:
        json.dump([{"id": i, "nome": "n%d" % i} for i in range(n)], f)


def main():
    command = sys.argv[1]
    if command == "make-xlsx":
        make_xlsx(sys.argv[2])
    elif command == "xlsx-read":
        print(json.dumps(xlsx_read(sys.argv[2])))
    elif command == "csv-read":
        print(json.dumps(csv_read(sys.argv[2])))
    elif command == "json-big":
        json_big(sys.argv[2], int(sys.argv[3]))


main()
