"""Prints, as JSON, what openpyxl reads of a saved workbook's formats: per sheet the conditional
formats in priority order with their differential formats, the auto filter's columns, the hidden
rows and the sort state (openpyxl reads it only inside the autoFilter element, so a worksheet-level
sortState is read from the part itself), and the font and fill of every formatted cell; and the
workbook's defined names."""
import json
import sys
import warnings
import xml.etree.ElementTree as ET
import zipfile

from openpyxl import load_workbook

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def rgb(color):
    return color.rgb if color is not None and color.type == "rgb" else None


def cfvos(items):
    # The lowest and highest value need no val: writers differ in leaving it out or writing 0.
    return [{"type": v.type, "val": None if v.val is None or v.type in ("min", "max") else str(v.val)}
            for v in items or []]


def dxf_of(wb, index):
    if index is None or index >= len(wb._differential_styles.dxf):
        return None
    d = wb._differential_styles.dxf[index]
    f, fill, a = d.font, d.fill, d.alignment
    return {"font_color": rgb(f.color) if f is not None else None,
            "bold": None if f is None else f.b, "italic": None if f is None else f.i,
            "fill": rgb(fill.bgColor) if fill is not None and fill.bgColor is not None else None,
            "fill_fg": rgb(fill.fgColor) if fill is not None and fill.fgColor is not None else None,
            "halign": a.horizontal if a is not None else None, "valign": a.vertical if a is not None else None}


def rules_of(wb, ws):
    rules = []
    for fmt in ws.conditional_formatting:
        for r in fmt.rules:
            d = {"range": str(fmt.sqref), "type": r.type, "priority": r.priority, "stop": bool(r.stopIfTrue),
                 "operator": r.operator, "dxf": dxf_of(wb, r.dxfId),
                 "formula": list(r.formula or []) if r.type in ("cellIs", "expression", "containsText") else []}
            # Attributes that only some rule types read: writers differ in spelling out defaults.
            if r.type == "top10":
                d.update({"rank": r.rank, "bottom": bool(r.bottom), "percent": bool(r.percent)})
            if r.type == "aboveAverage":
                d.update({"above": r.aboveAverage is not False, "equal_average": bool(r.equalAverage),
                          "std_dev": r.stdDev})
            if r.colorScale is not None:
                d["colors"] = [rgb(c) for c in r.colorScale.color]
                d["cfvos"] = cfvos(r.colorScale.cfvo)
            if r.dataBar is not None:
                d["colors"] = [rgb(r.dataBar.color)]
                d["cfvos"] = cfvos(r.dataBar.cfvo)
                d["show_value"] = r.dataBar.showValue
            if r.iconSet is not None:
                d["icon_set"] = r.iconSet.iconSet
                d["cfvos"] = cfvos(r.iconSet.cfvo)
            rules.append(d)
    rules.sort(key=lambda d: d["priority"])
    for d in rules:
        del d["priority"]
    return rules


def filter_of(wb, ws):
    af = ws.auto_filter
    if af.ref is None:
        return None
    columns = []
    for fc in sorted(af.filterColumn, key=lambda c: c.colId):
        d = {"col": fc.colId}
        if fc.filters is not None:
            d["values"] = list(fc.filters.filter)
            d["blank"] = bool(fc.filters.blank)
        if fc.customFilters is not None:
            d["and"] = bool(fc.customFilters._and)
            d["custom"] = [{"operator": c.operator or "equal", "val": c.val} for c in fc.customFilters.customFilter]
        if fc.top10 is not None:
            t = fc.top10
            d["top10"] = {"top": t.top is not False, "percent": bool(t.percent), "val": t.val}
        if fc.colorFilter is not None:
            d["color"] = {"fill": dxf_of(wb, fc.colorFilter.dxfId), "cell": fc.colorFilter.cellColor is not False}
        if fc.dynamicFilter is not None:
            d["dynamic"] = {"type": fc.dynamicFilter.type, "val": fc.dynamicFilter.val}
        if fc.iconFilter is not None:
            d["icon"] = {"set": fc.iconFilter.iconSet, "id": fc.iconFilter.iconId}
        columns.append(d)
    return {"ref": af.ref, "columns": columns}


def sort_of(archive, ws, index):
    state = ws.auto_filter.sortState
    if state is not None:
        return {"ref": state.ref, "conditions": [[c.ref, bool(c.descending)] for c in state.sortCondition]}
    root = ET.fromstring(archive.read("xl/worksheets/sheet%d.xml" % (index + 1)))
    node = root.find("m:sortState", NS)
    if node is None:
        return None
    return {"ref": node.get("ref"),
            "conditions": [[c.get("ref"), c.get("descending") in ("1", "true")] for c in node.findall("m:sortCondition", NS)]}


def cells_of(ws):
    out = {}
    for row in ws.iter_rows():
        for c in row:
            if not c.has_style:
                continue
            f, p = c.font, c.fill
            out[c.coordinate] = {"name": f.name, "size": f.sz, "bold": bool(f.b), "italic": bool(f.i),
                                 "color": rgb(f.color), "pattern": p.patternType,
                                 "fg": rgb(p.fgColor), "bg": rgb(p.bgColor)}
    return out


warnings.simplefilter("ignore")  # unsupported extensions: only the JSON goes to the output
path = sys.argv[1]
wb = load_workbook(path)
archive = zipfile.ZipFile(path)
sheets = []
for i, ws in enumerate(wb.worksheets):
    sheets.append({"name": ws.title, "rules": rules_of(wb, ws), "filter": filter_of(wb, ws),
                   "hidden_rows": sorted(i for i, d in ws.row_dimensions.items() if d.hidden),
                   "sort": sort_of(archive, ws, i), "cells": cells_of(ws)})
names = sorted([d.name, d.value, d.localSheetId, bool(d.hidden)] for d in wb.defined_names.definedName)
print(json.dumps({"sheets": sheets, "names": names}, ensure_ascii=False, sort_keys=True))
