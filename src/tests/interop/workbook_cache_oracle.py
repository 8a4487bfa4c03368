"""Independent maker and reader for the workbook open and cell-window interop tests.

make FILE ROWS     writes with openpyxl a workbook of three sheets: "Grande" (ROWS rows of
                   three cells, the active sheet), "Larga" (a first row of 30 cells, columns
                   C, D and F 20 wide) and "Mista" (text, numbers, booleans, gaps), with one
                   visible and one hidden defined name; prints nothing
small FILE         the same without "Grande"; prints nothing
read FILE SHEET COLS ROW0:ROWS...
                   for each ROW0:ROWS, the values of rows ROW0 .. ROW0+ROWS-1 (zero-based), first
                   COLS columns, of the sheet at index SHEET, as openpyxl reads them, trailing
                   empty cells dropped; one pass over the sheet for all the spans
names FILE         the sheet names and row counts
"""
import json
import sys


def add_names(wb, target):
    from openpyxl.workbook.defined_name import DefinedName

    wb.defined_names.append(DefinedName("Visivel", attr_text=target))
    wb.defined_names.append(DefinedName("Oculto", attr_text=target, hidden=True))


def fill_small(wb):
    larga = wb.create_sheet("Larga")
    for letter in ("C", "D", "F"):
        larga.column_dimensions[letter].width = 20.0
    larga.append([f"c{c}" if c % 2 else c * 1.25 for c in range(30)])
    larga.append(["segunda", None, 7])
    mista = wb.create_sheet("Mista")
    mista.append(["nome", "valor", "ok"])
    mista.append(["ação ☃", 1234.5, True])
    mista.append([None, -0.1, False])
    mista.append(["fim", 1e20, None, "longe"])


def make(path, rows):
    import openpyxl

    wb = openpyxl.Workbook(write_only=True)
    grande = wb.create_sheet("Grande")
    for r in range(rows):
        grande.append([r, r * 0.5, f"t{r}"])
    fill_small(wb)
    add_names(wb, "Grande!$A$1")
    wb.save(path)


def small(path):
    import openpyxl

    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    fill_small(wb)
    add_names(wb, "Larga!$A$1")
    wb.save(path)


def plain(value):
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return value
    return float(value)


def read(path, sheet, cols, spans):
    import openpyxl

    # Cached values: LibreOffice writes booleans as =TRUE() with the value beside it.
    wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
    ws = wb.worksheets[sheet]
    spans = [tuple(int(x) for x in s.split(":")) for s in spans]
    out = [[] for _ in spans]
    last = max(r0 + n for r0, n in spans)
    for index, row in enumerate(ws.iter_rows(min_row=1, max_row=last, values_only=True)):
        for k, (r0, n) in enumerate(spans):
            if r0 <= index < r0 + n:
                values = [plain(v) for v in row[:cols]]
                while values and values[-1] is None:
                    values.pop()
                out[k].append(values)
    return out


def names(path):
    import openpyxl

    wb = openpyxl.load_workbook(path, read_only=True)
    return [[ws.title, ws.max_row] for ws in wb.worksheets]


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "make":
        make(path, int(sys.argv[3]))
    elif command == "small":
        small(path)
    elif command == "read":
        print(json.dumps(read(path, int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:])))
    elif command == "names":
        print(json.dumps(names(path)))


if __name__ == "__main__":
    main()
