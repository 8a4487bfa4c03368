"""Prints, as JSON, what openpyxl reads from a saved workbook: per sheet its cells (value, formula,
number format, font, fill, border, alignment), merges, column and row layout and panes."""
import datetime
import json
import sys

import openpyxl


def colour(c):
    if c is None or c.type != "rgb":
        return None
    return c.rgb


def plain(v):
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.isoformat()
    if hasattr(v, "text") and not isinstance(v, str):  # array formula
        return {"array": v.ref, "text": v.text}
    return v


wb = openpyxl.load_workbook(sys.argv[1])
out = {"epoch1904": wb.epoch == openpyxl.utils.datetime.CALENDAR_MAC_1904, "sheets": []}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            value = c.value
            entry = {"type": c.data_type, "number_format": c.number_format,
                     "bold": c.font.b, "italic": c.font.i, "underline": c.font.u, "strike": c.font.strike,
                     "font_color": colour(c.font.color), "font_size": c.font.sz, "font_name": c.font.name,
                     "fill": colour(c.fill.fgColor) if c.fill.fill_type == "solid" else None,
                     "border_left": c.border.left.style, "border_top": c.border.top.style,
                     "horizontal": c.alignment.horizontal, "vertical": c.alignment.vertical,
                     "wrap": c.alignment.wrap_text, "quote_prefix": bool(c.quotePrefix), "rotation": c.alignment.text_rotation,
                     "hyperlink": c.hyperlink.location or c.hyperlink.target if c.hyperlink else None}
            entry["value"] = plain(value)
            array = getattr(ws, "formula_attributes", {}).get(c.coordinate)
            if array and array.get("t") == "array":
                entry["array"] = array.get("ref")
            cells[c.coordinate] = entry
    out["sheets"].append({
        "title": ws.title, "state": ws.sheet_state, "cells": cells,
        "merges": sorted(str(r) for r in ws.merged_cells.ranges),
        "freeze": ws.freeze_panes,
        "hidden_columns": sorted(k for k, d in ws.column_dimensions.items() if d.hidden),
        "hidden_rows": sorted(k for k, d in ws.row_dimensions.items() if d.hidden),
        "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth},
        "heights": {str(k): d.height for k, d in ws.row_dimensions.items() if d.height},
    })
print(json.dumps(out, default=str))
