#!/usr/bin/python3
"""Writes paragraphs into a DOCX for the paragraph layout interop test.

Usage: make_paragraphs_docx.py request.json out.docx

request.json: {"font": name, "size_pt": number, "text_width_in": number,
            "paragraphs": [{"text": str, "rtl": bool}, ...]}
Every paragraph gets the font (also for complex scripts), the size, single line spacing and
no space before or after; the page is as wide as the text plus half an inch each side.
"""
import json
import sys

from docx import Document
from docx.enum.text import WD_LINE_SPACING
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Inches, Pt


def main():
    request = json.load(open(sys.argv[1], encoding="utf-8"))
    doc = Document()
    section = doc.sections[0]
    section.left_margin = Inches(0.5)
    section.right_margin = Inches(0.5)
    section.top_margin = Inches(0.5)
    section.bottom_margin = Inches(0.5)
    section.page_width = Inches(request["text_width_in"] + 1.0)
    section.page_height = Inches(11)
    for entry in request["paragraphs"]:
        p = doc.add_paragraph()
        fmt = p.paragraph_format
        fmt.space_before = Pt(0)
        fmt.space_after = Pt(0)
        fmt.line_spacing_rule = WD_LINE_SPACING.SINGLE
        if entry.get("rtl"):
            p._p.get_or_add_pPr().append(OxmlElement("w:bidi"))
        run = p.add_run(entry["text"])
        run.font.size = Pt(request["size_pt"])
        run.font.name = request["font"]
        rpr = run._r.get_or_add_rPr()
        fonts = rpr.find(qn("w:rFonts"))
        for attr in ("w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"):
            fonts.set(qn(attr), request["font"])
        size_cs = OxmlElement("w:szCs")
        size_cs.set(qn("w:val"), str(int(request["size_pt"] * 2)))
        rpr.append(size_cs)
    doc.save(sys.argv[2])


if __name__ == "__main__":
    main()
