"""Prints, as JSON, the styles openpyxl reads from a workbook: the first font (the default), each
non-empty cell of the first sheet with its font, fill, borders, number format, alignment and
protection, the differential formats and the named styles."""
import json
import sys

from openpyxl import load_workbook


def rgb(color):
    """The colour's ARGB text when it is given as rgb; None when absent or given otherwise."""
    if color is None or color.type != "rgb":
        return None
    return color.rgb


def kind(color):
    return None if color is None else color.type


def edge(side):
    if side is None:
        return {"style": None, "rgb": None, "color_kind": None}
    return {"style": side.style, "rgb": rgb(side.color), "color_kind": kind(side.color)}


wb = load_workbook(sys.argv[1])
ws = wb.worksheets[0]
default = wb._fonts[0]
out = {
    "default_font": {"name": default.name, "size": default.sz, "rgb": rgb(default.color)},
    "cells": [],
    "dxfs": [],
    "named_styles": list(wb.named_styles),
}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        f, fill, b, a, p = c.font, c.fill, c.border, c.alignment, c.protection
        out["cells"].append({
            "ref": c.coordinate,
            "bold": bool(f.b), "italic": bool(f.i), "strike": bool(f.strike), "underline": f.u,
            "size": f.sz, "name": f.name, "rgb": rgb(f.color), "color_kind": kind(f.color),
            "vert_align": f.vertAlign,
            "pattern": fill.patternType, "fg": rgb(fill.fgColor),
            "borders": {side: edge(getattr(b, side)) for side in ("left", "right", "top", "bottom", "diagonal")},
            "number_format": c.number_format, "is_date": c.is_date,
            "horizontal": a.horizontal, "vertical": a.vertical, "wrap": bool(a.wrap_text),
            "shrink": bool(a.shrink_to_fit), "rotation": a.text_rotation or 0, "indent": a.indent or 0,
            "locked": p.locked, "hidden": p.hidden,
        })
for d in wb._differential_styles.styles:
    font_color = d.font.color if d.font is not None else None
    fill = d.fill
    out["dxfs"].append({
        "font_rgb": rgb(font_color), "font_color_kind": kind(font_color),
        "bold": d.font.b if d.font is not None else None,
        "italic": d.font.i if d.font is not None else None,
        "fill_fg": rgb(fill.fgColor) if fill is not None else None,
        "fill_bg": rgb(fill.bgColor) if fill is not None else None,
    })
print(json.dumps(out))
