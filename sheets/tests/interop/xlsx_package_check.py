"""Checks an XLSX package the way a strict reader would, independently of our own code.

Usage: xlsx_package_check.py FILE. Prints one line per problem and exits 1 when there is any:
every XML part well-formed (xmllint), every relationship target present, every part with a
content type, unique sheet ids, count attributes equal to the children they count, schema child
order in worksheets, the workbook and the styles, no overlapping <col> ranges or merges.
"""
import posixpath
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"

WORKSHEET_ORDER = ["sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
                   "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
                   "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
                   "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks",
                   "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
                   "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
                   "webPublishItems", "tableParts", "extLst"]
WORKBOOK_ORDER = ["fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
                  "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
                  "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                  "fileRecoveryPr", "webPublishObjects", "extLst"]
STYLES_ORDER = ["numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                "tableStyles", "colors", "extLst"]
COUNTED = ["numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "mergeCells"]


def local(tag):
    return tag.split("}")[-1]


def check_order(problems, part, root, order):
    positions = [order.index(local(c.tag)) for c in root if local(c.tag) in order]
    if positions != sorted(positions):
        problems.append(f"{part}: filhos fora da ordem do esquema: {[local(c.tag) for c in root]}")


def ranges_overlap(problems, part, ranges, what):
    ranges = sorted(ranges)
    for a, b in zip(ranges, ranges[1:]):
        if b[0] <= a[1]:
            problems.append(f"{part}: {what} sobrepostos {a} e {b}")


def cell_box(ref):
    m = re.fullmatch(r"([A-Z]+)(\d+)", ref)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)), col


def main(path):
    problems = []
    z = zipfile.ZipFile(path)
    names = set(z.namelist())
    malformed = set()
    for name in sorted(names):
        if name.endswith(".xml") or name.endswith(".rels"):
            lint = subprocess.run(["xmllint", "--noout", "-"], input=z.read(name), capture_output=True)
            if lint.returncode != 0:
                malformed.add(name)
                problems.append(f"{name}: xmllint: {lint.stderr.decode(errors='replace').strip()}")
    types = ET.fromstring(z.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower() for d in types.iter(CT + "Default")}
    overrides = {o.get("PartName").lstrip("/") for o in types.iter(CT + "Override")}
    for name in names:
        if name == "[Content_Types].xml" or name.endswith("/"):
            continue
        if name not in overrides and name.rsplit(".", 1)[-1].lower() not in defaults:
            problems.append(f"{name}: sem tipo de conteúdo")
    for name in names:
        if not name.endswith(".rels") or name in malformed:
            continue
        base = posixpath.dirname(posixpath.dirname(name))
        ids = set()
        for rel in ET.fromstring(z.read(name)).iter(REL + "Relationship"):
            if rel.get("Id") in ids:
                problems.append(f"{name}: Id repetido {rel.get('Id')}")
            ids.add(rel.get("Id"))
            if rel.get("TargetMode") == "External":
                continue
            target = rel.get("Target")
            full = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(base, target))
            if full not in names:
                problems.append(f"{name}: alvo ausente {target}")
    for name in sorted(names):
        if not name.endswith(".xml") or name == "[Content_Types].xml" or name in malformed:
            continue
        root = ET.fromstring(z.read(name))
        tag = local(root.tag)
        if tag == "worksheet":
            check_order(problems, name, root, WORKSHEET_ORDER)
            cols = [(int(c.get("min")), int(c.get("max"))) for c in root.iter(MAIN + "col")]
            ranges_overlap(problems, name, cols, "<col>")
            boxes = []
            for m in root.iter(MAIN + "mergeCell"):
                a, b = (m.get("ref").split(":") + [m.get("ref")])[:2]
                boxes.append((cell_box(a), cell_box(b)))
            for i, (p1, p2) in enumerate(boxes):
                for q1, q2 in boxes[i + 1:]:
                    if p1[0] <= q2[0] and q1[0] <= p2[0] and p1[1] <= q2[1] and q1[1] <= p2[1]:
                        problems.append(f"{name}: merges sobrepostos")
        elif tag == "workbook":
            check_order(problems, name, root, WORKBOOK_ORDER)
            ids = [s.get("sheetId") for s in root.iter(MAIN + "sheet")]
            if len(ids) != len(set(ids)):
                problems.append(f"{name}: sheetId repetido")
        elif tag == "styleSheet":
            check_order(problems, name, root, STYLES_ORDER)
        for element in root.iter():
            if local(element.tag) in COUNTED and element.get("count") is not None:
                if int(element.get("count")) != len(list(element)):
                    problems.append(f"{name}: count errado em {local(element.tag)}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
