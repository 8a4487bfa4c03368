#!/usr/bin/python3
"""Writes paragraphs of short lines into an A4 DOCX for the page-break interop test.

Usage: make_pages_docx.py request.json out.docx

request.json: {"space_after_pt": number, "paragraphs": [{"text": str, "keep": bool}, ...]}
The page is A4 with 2 cm margins and no header or footer; every paragraph is Carlito 12 pt with
single line spacing, the given space after, widow and orphan control off (the layout has none)
and keep-with-next when asked. Line feeds in a text are line breaks.
"""
import json
import sys

from docx import Document
from docx.enum.text import WD_LINE_SPACING
from docx.oxml.ns import qn
from docx.shared import Emu, Pt


def main():
    request = json.load(open(sys.argv[1], encoding="utf-8"))
    doc = Document()
    section = doc.sections[0]
    section.page_width = Emu(7560310)
    section.page_height = Emu(10692130)
    for margin in ("left_margin", "right_margin", "top_margin", "bottom_margin"):
        setattr(section, margin, Emu(720000))
    for entry in request["paragraphs"]:
        p = doc.add_paragraph()
        fmt = p.paragraph_format
        fmt.space_before = Pt(0)
        fmt.space_after = Pt(request["space_after_pt"])
        fmt.line_spacing_rule = WD_LINE_SPACING.SINGLE
        fmt.widow_control = False
        fmt.keep_with_next = entry.get("keep", False)
        run = p.add_run(entry["text"])
        run.font.size = Pt(12)
        run.font.name = "Carlito"
        fonts = run._r.get_or_add_rPr().find(qn("w:rFonts"))
        for attr in ("w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"):
            fonts.set(qn(attr), "Carlito")
    doc.save(sys.argv[2])


if __name__ == "__main__":
    main()
