"""Prints, as JSON, the worksheet formatting openpyxl reads from the first sheet of a workbook:
conditional formats, data validations, protection, page setup, print area and titles, views,
column and row layout, auto filter and sort state; and the workbook's active tab and sheet states."""
import json
import sys
import warnings

from openpyxl import load_workbook


def rgb(color):
    return color.rgb if color is not None and color.type == "rgb" else None


def cfvos(items):
    return [{"type": v.type, "val": None if v.val is None else str(v.val)} for v in items or []]


warnings.simplefilter("ignore")  # unsupported extensions: only the JSON goes to the output
wb = load_workbook(sys.argv[1])
ws = wb.worksheets[0]

rules = []
for fmt in ws.conditional_formatting:
    for r in fmt.rules:
        d = {"range": str(fmt.sqref), "type": r.type, "priority": r.priority, "stop": bool(r.stopIfTrue),
             "dxf": r.dxfId, "operator": r.operator, "formula": list(r.formula or []),
             "rank": r.rank, "bottom": bool(r.bottom), "percent": bool(r.percent),
             "above": r.aboveAverage, "equal_average": bool(r.equalAverage), "std_dev": r.stdDev}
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
        if r.dxfId is not None and r.dxfId < len(wb._differential_styles.dxf):
            font = wb._differential_styles.dxf[r.dxfId].font
            d["dxf_font"] = rgb(font.color) if font is not None else None
        rules.append(d)

validations = []
for v in ws.data_validations.dataValidation:
    validations.append({"sqref": str(v.sqref), "type": v.type, "operator": v.operator, "formula1": v.formula1,
                        "formula2": v.formula2, "allow_blank": bool(v.allow_blank),
                        "show_error": bool(v.showErrorMessage), "show_input": bool(v.showInputMessage),
                        "prompt": v.prompt, "prompt_title": v.promptTitle, "error": v.error,
                        "error_title": v.errorTitle, "error_style": v.errorStyle})

p = ws.protection
flags = ["formatCells", "formatColumns", "formatRows", "insertColumns", "insertRows", "insertHyperlinks",
         "deleteColumns", "deleteRows", "sort", "autoFilter", "pivotTables", "objects", "scenarios",
         "selectLockedCells", "selectUnlockedCells"]
protection = {"sheet": bool(p.sheet), "algorithm": p.algorithmName, "hash": p.hashValue, "salt": p.saltValue,
              "spin": p.spinCount, "password": p.password, "flags": {f: bool(getattr(p, f)) for f in flags}}

m, s = ws.page_margins, ws.page_setup
sections = []
for hf in (ws.oddHeader, ws.oddFooter):
    for part in (hf.left, hf.center, hf.right):
        if part.text:
            sections.append(part.text)
page = {"margins": [m.left, m.right, m.top, m.bottom, m.header, m.footer],
        "orientation": s.orientation, "paper_size": s.paperSize, "scale": s.scale,
        "fit_to_width": s.fitToWidth, "fit_to_height": s.fitToHeight,
        "fit_to_page": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
        "header_texts": sections,
        "row_breaks": [b.id for b in ws.row_breaks.brk], "col_breaks": [b.id for b in ws.col_breaks.brk],
        "print_area": ",".join(ws.print_area) if isinstance(ws.print_area, list) else ws.print_area, "title_rows": ws.print_title_rows, "title_cols": ws.print_title_cols}

view = ws.sheet_view
selection = view.selection[0] if view.selection else None
views = {"freeze": ws.freeze_panes, "zoom": view.zoomScale, "grid": view.showGridLines,
         "tab": rgb(ws.sheet_properties.tabColor),
         "active": [sel.activeCell for sel in view.selection]}

columns = []
for key, cd in ws.column_dimensions.items():
    if cd.min is None:
        continue
    columns.append({"min": cd.min, "max": cd.max, "width": cd.width if cd.customWidth or cd.width != 13 else None,
                    "hidden": bool(cd.hidden), "level": cd.outlineLevel or 0})
rows = []
for idx, rd in ws.row_dimensions.items():
    rows.append({"row": idx, "height": rd.ht, "hidden": bool(rd.hidden), "level": rd.outlineLevel or 0})

af = ws.auto_filter
filter_columns = []
for fc in af.filterColumn:
    d = {"col": fc.colId, "values": list(fc.filters.filter) if fc.filters is not None else []}
    if fc.customFilters is not None:
        d["and"] = bool(fc.customFilters._and)
        d["custom"] = [{"operator": c.operator or "equal", "val": c.val} for c in fc.customFilters.customFilter]
    if fc.top10 is not None:
        t = fc.top10
        d["top10"] = {"top": t.top is not False, "percent": bool(t.percent), "val": t.val}
    if fc.colorFilter is not None:
        d["color"] = {"dxf": fc.colorFilter.dxfId, "cell": fc.colorFilter.cellColor is not False}
    filter_columns.append(d)
sort = None
if af.sortState is not None:
    sort = {"ref": af.sortState.ref,
            "conditions": [{"ref": c.ref, "desc": bool(c.descending)} for c in af.sortState.sortCondition]}
auto_filter = {"ref": af.ref, "columns": filter_columns, "sort": sort, "dxfs": len(wb._differential_styles.dxf)}

print(json.dumps({"rules": rules, "validations": validations, "protection": protection, "page": page,
                  "views": views, "columns": columns, "rows": rows, "auto_filter": auto_filter,
                  "active_tab": wb.active.title and wb.index(wb.active),
                  "states": [w.sheet_state for w in wb.worksheets]}, ensure_ascii=False))
