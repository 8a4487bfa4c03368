#!/usr/bin/python3
"""Writes a DOCX of plain paragraphs for the engine export's page-break comparison.

Usage: make_flow_docx.py request.json out.docx

request.json: {"font": name, "size_pt": number, "justify": bool, "margin_cm": number, "columns": n,
               "paragraphs": [{"text": str, "break_before": bool, "rtl": bool, "picture": path}, ...]}
The page is A4. Every paragraph gets the font (for every script), the size, no space before or
after, single line spacing and widow control off; "break_before" puts a page break run at the
start of the paragraph, "picture" adds an inline picture 1.5 cm wide after the text. "columns"
gives the section that many equal columns 1.25 cm apart.
"""
import json
import sys

from docx import Document
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK, WD_LINE_SPACING
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Cm, Pt


def set_font(run, font, size_pt):
    run.font.size = Pt(size_pt)
    run.font.name = font
    rpr = run._r.get_or_add_rPr()
    fonts = rpr.find(qn("w:rFonts"))
    for attr in ("w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"):
        fonts.set(qn(attr), font)
    size_cs = OxmlElement("w:szCs")
    size_cs.set(qn("w:val"), str(int(size_pt * 2)))
    rpr.append(size_cs)


def main():
    request = json.load(open(sys.argv[1], encoding="utf-8"))
    doc = Document()
    section = doc.sections[0]
    section.page_width = Cm(21)
    section.page_height = Cm(29.7)
    for margin in ("left_margin", "right_margin", "top_margin", "bottom_margin"):
        setattr(section, margin, Cm(request["margin_cm"]))
    if request.get("columns", 1) > 1:
        cols = section._sectPr.find(qn("w:cols"))
        if cols is None:
            cols = OxmlElement("w:cols")
            section._sectPr.append(cols)
        cols.set(qn("w:num"), str(request["columns"]))
        cols.set(qn("w:space"), "709")
    font, size = request["font"], request["size_pt"]
    for entry in request["paragraphs"]:
        p = doc.add_paragraph()
        fmt = p.paragraph_format
        fmt.space_before = Pt(0)
        fmt.space_after = Pt(0)
        fmt.line_spacing_rule = WD_LINE_SPACING.SINGLE
        fmt.widow_control = False
        if request.get("justify"):
            p.alignment = WD_ALIGN_PARAGRAPH.JUSTIFY
        if entry.get("rtl"):
            p._p.get_or_add_pPr().append(OxmlElement("w:bidi"))
        if entry.get("break_before"):
            set_font(p.add_run(), font, size)
            p.runs[-1].add_break(WD_BREAK.PAGE)
        run = p.add_run(entry["text"])
        set_font(run, font, size)
        if entry.get("rtl"):
            run._r.get_or_add_rPr().append(OxmlElement("w:rtl"))
        if entry.get("picture"):
            p.add_run().add_picture(entry["picture"], width=Cm(1.5))
    doc.save(sys.argv[2])


if __name__ == "__main__":
    main()
