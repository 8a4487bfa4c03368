#!/usr/bin/python3
"""Writes a small deck as a flat ODP, has LibreOffice Impress save it as PPTX and convert that PPTX
to PDF, and writes the slide engine input that describes the same deck.

usage: make_slides_deck.py OUTDIR [SLIDE_COUNT]
       make_slides_deck.py --overlap OURS.pdf THEIRS.pdf
The first form writes OUTDIR/deck.fodp, OUTDIR/deck.pptx, OUTDIR/deck.pdf (LibreOffice's) and
OUTDIR/input.json; with SLIDE_COUNT the deck has that many slides, the four kinds in turn (for
timing a larger deck). The second rasterises both files at 96 dpi and prints, one line per page, the share
of the page's painted pixels in THEIRS that are painted in OURS as well.
"""
import base64
import hashlib
import io
import json
import os
import subprocess
import sys
import zipfile

from PIL import Image

CM = 360000  # EMU per centimetre
SLIDE_W, SLIDE_H = 28.0, 15.75
FONT = "Liberation Sans"


def png(color, size):
    out = io.BytesIO()
    image = Image.new("RGB", size, color)
    for x in range(size[0] // 2):
        for y in range(size[1] // 2):
            image.putpixel((x, y), (255, 255, 255))
    image.save(out, "PNG")
    return out.getvalue()


STRETCHED = png((30, 140, 60), (64, 48))
TILE = png((200, 60, 20), (32, 32))

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" '
      'xmlns:loext="urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"')


def box(x, y, w, h):
    return f'svg:x="{x}cm" svg:y="{y}cm" svg:width="{w}cm" svg:height="{h}cm"'


def para(text, style="P1"):
    return f'<text:p text:style-name="{style}"><text:span text:style-name="T1">{text}</text:span></text:p>'


def slides_xml():
    bullets = ('<text:list text:style-name="L1">' +
               "".join(f'<text:list-item>{para(t)}</text:list-item>' for t in ("Primeiro item", "Segundo item")) +
               '</text:list>')
    s1 = (f'<draw:frame draw:style-name="gr-text" {box(2, 2, 12, 4)}><draw:text-box>{para("Lista de tópicos")}'
          f'{bullets}</draw:text-box></draw:frame>'
          f'<draw:frame draw:style-name="gr-text" {box(2, 8, 12, 4)}><draw:text-box>{para("שלום עולם", "P2")}'
          f'{para("مرحبا بالعالم", "P2")}</draw:text-box></draw:frame>')
    s2 = (f'<draw:rect draw:style-name="gr-solid" {box(2, 2, 8, 5)}/>'
          f'<draw:ellipse draw:style-name="gr-gradient" {box(12, 2, 8, 5)}/>'
          f'<draw:custom-shape draw:style-name="gr-solid" {box(2, 9, 8, 5)}>'
          '<draw:enhanced-geometry svg:viewBox="0 0 21600 21600" draw:type="round-rectangle" '
          'draw:modifiers="3600" draw:enhanced-path="M ?f7 0 X 0 ?f8 L 0 ?f9 Y ?f7 21600 L ?f10 21600 X 21600 ?f9 '
          'L 21600 ?f8 Y ?f10 0 Z N"><draw:equation draw:name="f0" draw:formula="45"/>'
          '<draw:equation draw:name="f1" draw:formula="$0 *sin(?f0 *(pi/180))"/>'
          '<draw:equation draw:name="f2" draw:formula="?f1 *3163/7636"/>'
          '<draw:equation draw:name="f3" draw:formula="left+?f2 "/>'
          '<draw:equation draw:name="f4" draw:formula="top+?f2 "/>'
          '<draw:equation draw:name="f5" draw:formula="right-?f2 "/>'
          '<draw:equation draw:name="f6" draw:formula="bottom-?f2 "/>'
          '<draw:equation draw:name="f7" draw:formula="left+$0 "/>'
          '<draw:equation draw:name="f8" draw:formula="top+$0 "/>'
          '<draw:equation draw:name="f9" draw:formula="bottom-$0 "/>'
          '<draw:equation draw:name="f10" draw:formula="right-$0 "/>'
          '<draw:handle draw:handle-position="$0 top" draw:handle-switched="true" '
          'draw:handle-range-x-minimum="0" draw:handle-range-x-maximum="10800"/>'
          '</draw:enhanced-geometry></draw:custom-shape>')
    cells = [["Nome", "Valor"], ["Maçã", "três"]]
    rows = "".join('<table:table-row table:style-name="ro1">' +
                   "".join(f'<table:table-cell table:style-name="ce1">{para(t)}</table:table-cell>' for t in row) +
                   '</table:table-row>' for row in cells)
    s3 = (f'<draw:frame draw:style-name="gr-table" {box(3, 3, 12, 2)}><table:table>'
          '<table:table-column table:style-name="co1"/><table:table-column table:style-name="co1"/>'
          f'{rows}</table:table></draw:frame>')
    s4 = (f'<draw:frame draw:style-name="gr-picture" {box(2, 2, 8, 6)}><draw:image>'
          f'<office:binary-data>{base64.b64encode(STRETCHED).decode()}</office:binary-data></draw:image></draw:frame>'
          f'<draw:rect draw:style-name="gr-tiled" {box(12, 2, 10, 7)}/>')
    return [s1, s2, s3, s4]


def fodp(count):
    kinds = slides_xml()
    pages = [f'<draw:page draw:name="s{n}" draw:master-page-name="M">{kinds[n % len(kinds)]}</draw:page>'
             for n in range(count)]
    tile = base64.b64encode(TILE).decode()
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:font-face-decls><style:font-face style:name="{FONT}" svg:font-family="'{FONT}'"/></office:font-face-decls>
<office:styles>
<draw:gradient draw:name="G1" draw:style="linear" draw:start-color="#ff0000" draw:end-color="#0000ff" draw:angle="0" draw:border="0%" draw:start-intensity="100%" draw:end-intensity="100%"/>
<draw:fill-image draw:name="B1"><office:binary-data>{tile}</office:binary-data></draw:fill-image>
</office:styles>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="{SLIDE_W}cm" fo:page-height="{SLIDE_H}cm" style:print-orientation="landscape"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="none"/></style:style>
<style:style style:name="gr-text" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="none" draw:auto-grow-height="false" draw:textarea-vertical-align="top" fo:padding-top="0.127cm" fo:padding-bottom="0.127cm" fo:padding-left="0.254cm" fo:padding-right="0.254cm" fo:wrap-option="wrap"/></style:style>
<style:style style:name="gr-solid" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="#4472c4"/></style:style>
<style:style style:name="gr-gradient" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="gradient" draw:fill-gradient-name="G1"/></style:style>
<style:style style:name="gr-table" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="none"/></style:style>
<style:style style:name="gr-picture" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="none"/></style:style>
<style:style style:name="gr-tiled" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="bitmap" draw:fill-image-name="B1" style:repeat="repeat" draw:fill-image-ref-point="top-left"/></style:style>
<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="6cm"/></style:style>
<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="1cm"/></style:style>
<style:style style:name="ce1" style:family="table-cell"><style:graphic-properties draw:fill="solid" draw:fill-color="#dddddd"/><style:paragraph-properties fo:border="0.03cm solid #000000"/></style:style>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:text-align="start" fo:margin-top="0cm" fo:margin-bottom="0cm"/></style:style>
<style:style style:name="P2" style:family="paragraph"><style:paragraph-properties fo:text-align="end" fo:margin-top="0cm" fo:margin-bottom="0cm" style:writing-mode="rl-tb"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties style:font-name="{FONT}" fo:font-size="18pt" style:font-name-complex="DejaVu Sans" style:font-size-complex="18pt" fo:color="#000000"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="●"><style:list-level-properties text:space-before="0cm" text:min-label-width="0.6cm"/><style:text-properties fo:font-family="{FONT}"/></text:list-level-style-bullet></text:list-style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="M" style:page-layout-name="PM1" draw:style-name="dp1"/></office:master-styles>
<office:body><office:presentation>{"".join(pages)}</office:presentation></office:body>
</office:document>
'''


# The render input's pieces.
def emu(cm):
    return round(cm * CM)


def xfrm(x, y, w, h):
    return {"off_x_emu": emu(x), "off_y_emu": emu(y), "ext_cx_emu": emu(w), "ext_cy_emu": emu(h),
            "rot_60k": 0, "flip_h": False, "flip_v": False}


def srgb(r, g, b):
    return {"base": {"base": "srgb", "r": r, "g": g, "b": b}}


NONE = {"kind": "none"}
PX = 4 / 3  # pixels per point at 96 dpi


def run(text):
    return {"text": text, "font_family": FONT, "size_px": 18 * PX}


def paragraph(text, bullet=False, rtl=False):
    p = {"runs": [run(text)]}
    if bullet:
        p["bullet"] = {"text": "●", "font_family": FONT, "size_px": 18 * PX}
        p["indent_left_px"] = 0.6 * CM / 9525
        p["indent_first_line_px"] = -0.6 * CM / 9525
    if rtl:
        p["rtl"] = True
        p["align"] = "right"
    return p


def text_box(x, y, w, h, paragraphs):
    return {"xfrm": xfrm(x, y, w, h), "style": {"fill": NONE}, "preset": "rect", "effects": [],
            "text": {"paragraphs": paragraphs, "l_ins_emu": emu(0.254), "r_ins_emu": emu(0.254),
                     "t_ins_emu": emu(0.127), "b_ins_emu": emu(0.127), "anchor": "top"}}


def shape(x, y, w, h, fill, preset="rect"):
    return {"xfrm": xfrm(x, y, w, h), "style": {"fill": fill}, "preset": preset, "effects": []}


def cell(text):
    return {"text": {"paragraphs": [paragraph(text)]},
            "style": {"fill": {"kind": "solid", "color": srgb(221, 221, 221)},
                      "line": {"fill": {"kind": "solid", "color": srgb(0, 0, 0)}, "width_emu": emu(0.03)}}}


def blip(image_id, size, mode):
    return {"kind": "blip", "image_id": image_id, "src_cx_emu": size[0] * 9525, "src_cy_emu": size[1] * 9525,
            "mode": mode}


def engine_slides(ids):
    s1 = [text_box(2, 2, 12, 4, [paragraph("Lista de tópicos"), paragraph("Primeiro item", True),
                                 paragraph("Segundo item", True)]),
          text_box(2, 8, 12, 4, [paragraph("שלום עולם", rtl=True), paragraph("مرحبا بالعالم", rtl=True)])]
    gradient = {"kind": "gradient", "angle_deg": 90, "radial": False,
                "stops": [{"pos": 0, "color": srgb(255, 0, 0)}, {"pos": 1, "color": srgb(0, 0, 255)}]}
    s2 = [shape(2, 2, 8, 5, {"kind": "solid", "color": srgb(68, 114, 196)}),
          shape(12, 2, 8, 5, gradient, "ellipse"),
          shape(2, 9, 8, 5, {"kind": "solid", "color": srgb(68, 114, 196)}, {"roundRect": {"radius_frac": 3600 / 21600}})]
    table = shape(3, 3, 12, 2, NONE)
    table["table"] = {"columns": [{"width_emu": emu(6)}, {"width_emu": emu(6)}],
                      "rows": [{"height_emu": emu(1), "cells": [cell("Nome"), cell("Valor")]},
                               {"height_emu": emu(1), "cells": [cell("Maçã"), cell("três")]}]}
    s3 = [table]
    s4 = [shape(2, 2, 8, 6, blip(ids.get(STRETCHED, ""), (64, 48), {"kind": "stretch", "fill_rect": {"l": 0, "t": 0, "r": 0, "b": 0}})),
          shape(12, 2, 10, 7, blip(ids.get(TILE, ""), (32, 32), {"kind": "tile", "tx_emu": 0, "ty_emu": 0, "sx": 1, "sy": 1,
                                                          "align": "tl"}))]
    return [s1, s2, s3, s4]


THEME = {k: [0, 0, 0] for k in ("dk1", "dk2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6")}
THEME.update({"lt1": [255, 255, 255], "lt2": [255, 255, 255], "hlink": [0, 0, 255], "fol_hlink": [128, 0, 128]})


def picture_ids(pptx):
    """Content ids (the first 16 hex digits of the SHA-256 of the bytes) of the deck's two pictures,
    recognised by their colour whatever name and encoding LibreOffice gave them."""
    ids = {}
    with zipfile.ZipFile(pptx) as package:
        for name in package.namelist():
            if not name.startswith("ppt/media/"):
                continue
            data = package.read(name)
            image = Image.open(io.BytesIO(data)).convert("RGB")
            corner = image.getpixel((image.width - 1, image.height - 1))
            key = STRETCHED if corner[1] > corner[0] else TILE
            ids[key] = hashlib.sha256(data).hexdigest()[:16]
    return ids


def painted(pdf, folder, prefix):
    subprocess.run(["pdftoppm", "-r", "96", "-png", pdf, os.path.join(folder, prefix)], check=True)
    pages = sorted(f for f in os.listdir(folder) if f.startswith(prefix + "-"))
    masks = []
    for name in pages:
        image = Image.open(os.path.join(folder, name)).convert("L")
        masks.append((image.size, {i for i, v in enumerate(image.getdata()) if v < 235}))
    return masks


def overlap(ours, theirs):
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        mine, reference = painted(ours, folder, "ours"), painted(theirs, folder, "theirs")
    for (size_a, a), (size_b, b) in zip(mine, reference):
        if size_a != size_b:
            print(0.0)
            continue
        # Pixels one step away count as shared: anti-aliased edges land on neighbours.
        width = size_a[0]
        grown = set()
        for i in a:
            grown.update((i - 1, i, i + 1, i - width, i + width))
        print(f"{len(b & grown) / len(b) if b else 1.0:.4f}")


def main():
    if sys.argv[1] == "--overlap":
        overlap(sys.argv[2], sys.argv[3])
        return
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "deck.fodp"), "w", encoding="utf-8") as f:
        f.write(fodp(count))
    env = dict(os.environ, HOME=os.environ.get("HOME", out))
    subprocess.run(["soffice", "--headless", "--convert-to", "pptx:Impress MS PowerPoint 2007 XML", "--outdir", out,
                    os.path.join(out, "deck.fodp")], check=True, capture_output=True, env=env)
    subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", os.path.join(out, "lo"),
                    os.path.join(out, "deck.pptx")], check=True, capture_output=True, env=env)
    os.replace(os.path.join(out, "lo", "deck.pdf"), os.path.join(out, "deck.pdf"))
    ids = picture_ids(os.path.join(out, "deck.pptx"))
    kinds = engine_slides(ids)
    slides = [{"slide_w_emu": emu(SLIDE_W), "slide_h_emu": emu(SLIDE_H), "dpi": 96, "theme": THEME,
               "shapes": kinds[n % len(kinds)]} for n in range(count)]
    with open(os.path.join(out, "input.json"), "w", encoding="utf-8") as f:
        json.dump({"fonts": [FONT], "slides": slides}, f, ensure_ascii=False)


if __name__ == "__main__":
    main()
