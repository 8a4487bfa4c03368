"""Independent readings for the CSV and JSON interop tests, printed as JSON.

csv-read FILE DELIM   rows of FILE as Python's csv module reads them (DELIM "tab" or one character)
xlsx-read FILE        values of the first sheet as openpyxl reads them, row by row
json-make DIR         writes JSON files with Python's json module into DIR and prints, for each,
                      the columns, kinds, array warning and error line that Python computes
"""
import csv
import json
import os
import sys


def csv_read(path, delim):
    delim = "\t" if delim == "tab" else delim
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f, delimiter=delim)]


def xlsx_read(path):
    import openpyxl

    ws = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    for row in ws.iter_rows(values_only=True):
        rows.append([v for v in row])
    return rows


def flatten(obj, prefix, out):
    for key, value in obj.items():
        full = key if prefix is None else prefix + "." + key
        if isinstance(value, dict) and value:
            flatten(value, full, out)
        else:
            out.append((full, value))


def kind_of(values):
    kinds = set()
    for v in values:
        if v is None:
            continue
        if isinstance(v, bool):
            kinds.add("sim_nao")
        elif isinstance(v, (int, float)):
            kinds.add("num_frac" if float(v) != int(v) else "num_whole")
        else:
            kinds.add("texto")  # strings, arrays and empty objects are text cells
    if kinds <= {"num_whole"} and kinds:
        return "inteiro"
    if kinds <= {"num_whole", "num_frac"} and kinds:
        return "numero"
    if len(kinds) == 1:
        return kinds.pop()
    return None


def expectations(records):
    columns, by_column, array_columns, with_array = [], {}, [], 0
    for rec in records:
        pairs = []
        flatten(rec, None, pairs)
        has_array = False
        row = {}
        for key, value in pairs:
            if key not in by_column:
                by_column[key] = []
                columns.append(key)
            if isinstance(value, list):
                has_array = True
                if key not in array_columns:
                    array_columns.append(key)
            row[key] = value
        for key, value in row.items():
            by_column[key].append(value)
        with_array += has_array
    return {
        "colunas": columns,
        "tipos": [kind_of(by_column[c]) for c in columns],
        "array_colunas": array_columns,
        "array_registros": with_array,
        "total": len(records),
    }


def json_make(folder):
    people = [
        {"nome": "Ana", "idade": 31, "altura": 1.62, "ativo": True,
         "endereco": {"cidade": "Recife", "cep": "50000-000", "geo": {"lat": -8.05, "lon": -34.9}},
         "tags": ["a", "b"], "extra": {}},
        {"nome": "Bruno", "idade": 45, "altura": 1.8, "ativo": False,
         "endereco": {"cidade": "Natal", "cep": None}, "notas": [7.5, {"prova": 2}], "codigo": "B1"},
        {"nome": "Çécile ☃", "idade": None, "altura": 2, "ativo": None, "saldo": -12.25,
         "endereco": {"cidade": "Belém", "geo": {"lat": -1.45, "lon": -48.5}}, "codigo": 7},
    ]
    cases = {}
    with open(os.path.join(folder, "array.json"), "w", encoding="utf-8") as f:
        json.dump(people, f, ensure_ascii=False, indent=2)
    cases["array.json"] = expectations(people)
    with open(os.path.join(folder, "objeto.json"), "w", encoding="utf-8") as f:
        json.dump(people[0], f)
    cases["objeto.json"] = expectations([people[0]])
    with open(os.path.join(folder, "linhas.jsonl"), "w", encoding="utf-8") as f:
        for p in people:
            f.write(json.dumps(p) + "\n")
        f.write("\n")
    cases["linhas.jsonl"] = expectations(people)
    # A broken line: the first line json cannot read is the error line.
    lines = [json.dumps(people[0]), "", json.dumps(people[1]), '{"nome": "x", "idade": }', json.dumps(people[2])]
    with open(os.path.join(folder, "quebrado.jsonl"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    error_line = None
    for number, line in enumerate(lines, start=1):
        if not line.strip():
            continue
        try:
            json.loads(line)
        except json.JSONDecodeError as e:
            error_line = number + e.lineno - 1
            break
    cases["quebrado.jsonl"] = {"erro_linha": error_line}
    # A broken array: json reports the line of the fault.
    text = json.dumps(people, indent=2)
    cut = text.index('"Bruno"')
    broken = text[:cut] + text[cut:].replace(",", ";", 1)
    with open(os.path.join(folder, "quebrado.json"), "w", encoding="utf-8") as f:
        f.write(broken)
    try:
        json.loads(broken)
        error_line = None
    except json.JSONDecodeError as e:
        error_line = e.lineno
    cases["quebrado.json"] = {"erro_linha": error_line}
    return cases


def main():
    command = sys.argv[1]
    if command == "csv-read":
        result = csv_read(sys.argv[2], sys.argv[3])
    elif command == "xlsx-read":
        result = xlsx_read(sys.argv[2])
    elif command == "json-make":
        result = json_make(sys.argv[2])
    else:
        raise SystemExit("unknown command " + command)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
