#!/usr/bin/python3
"""Writes render/presets/preset_guide_table.cpp from definitions.txt.

definitions.txt is a transcription of the DrawingML preset shape definitions published with
ECMA-376 Part 1 (presetShapeDefinitions) for the 36 presets drawn through the guide evaluator.
Three presets are changed on the way, deliberately:
  - mathPlus: its path is not stroked (the plus sign is filled, never outlined);
  - wedgeRectCallout: the guides xl, xr, yt and yb are each replaced by three guides that keep
    the wedge's tip on or outside the rectangle's edge, so a tip inside the box flattens the wedge
    instead of cutting into the rectangle;
  - noSmoking: the outer ring is one full-turn arc instead of four quarter arcs.

Run from the repository root:  /usr/bin/python3 scripts/preset_shapes/generate_preset_table.py [OUT]
(OUT defaults to render/presets/preset_guide_table.cpp)
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCE = pathlib.Path(__file__).with_name("definitions.txt")
TARGET = ROOT / "render" / "presets" / "preset_guide_table.cpp"

WEDGE_RECT_GUIDES = {
    "xl": [("xlprep", "?: dz l t1"), ("xlcomp", "+- xlprep 0 l"), ("xl", "?: xlcomp l xlprep")],
    "xr": [("xrprep", "?: dz r t3"), ("xrcomp", "+- xrprep 0 r"), ("xr", "?: xrcomp xrprep r")],
    "yt": [("ytprep", "?: dz t6 t"), ("ytcomp", "+- ytprep 0 t"), ("yt", "?: ytcomp t ytprep")],
    "yb": [("ybprep", "?: dz t8 b"), ("ybcomp", "+- ybprep 0 b"), ("yb", "?: ybcomp ybprep b")],
}

NO_SMOKING_PATH = [
    ("M", ["l", "vc"]), ("A", ["wd2", "hd2", "cd2", "21600000"]), ("Z", []),
    ("M", ["x1", "y1"]), ("A", ["iwd2", "ihd2", "stAng1", "swAng"]), ("Z", []),
    ("M", ["x2", "y2"]), ("A", ["iwd2", "ihd2", "stAng2", "swAng"]), ("Z", []),
]

ARITY = {"M": 2, "L": 2, "Q": 4, "C": 6, "A": 4, "Z": 0}


def parse(text):
    shapes = []
    shape = None
    path = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip("\n")
        if not line.strip() or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "shape":
            name, index, standard = rest.split()
            shape = {"name": name, "index": int(index), "standard": standard, "av": [], "gd": [], "paths": []}
            shapes.append(shape)
            path = None
        elif word in ("av", "gd"):
            name, _, formula = rest.partition(" ")
            shape[word].append((name, formula))
        elif word == "path":
            path = {"fill": None, "stroke": True, "w": 0, "h": 0, "commands": []}
            for attribute in rest.split():
                key, _, value = attribute.partition("=")
                if key == "fill":
                    path["fill"] = value
                elif key == "stroke":
                    path["stroke"] = value != "false"
                elif key in ("w", "h"):
                    path[key] = int(value)
                else:
                    sys.exit(f"line {number}: unknown path attribute {key}")
            shape["paths"].append(path)
        elif word in ("cloud-outline", "cloud-inner-arcs"):
            path["commands"].append((word, []))
        elif word in ARITY:
            operands = rest.split() if rest else []
            if len(operands) != ARITY[word]:
                sys.exit(f"line {number}: {word} takes {ARITY[word]} operands")
            path["commands"].append((word, operands))
        else:
            sys.exit(f"line {number}: cannot read {line!r}")
    return shapes


def apply_departures(shapes):
    by_name = {s["name"]: s for s in shapes}
    by_name["mathPlus"]["paths"][0]["stroke"] = False
    wedge = by_name["wedgeRectCallout"]
    guides = []
    for name, formula in wedge["gd"]:
        guides.extend(WEDGE_RECT_GUIDES.get(name, [(name, formula)]))
    wedge["gd"] = guides
    by_name["noSmoking"]["paths"][0]["commands"] = list(NO_SMOKING_PATH)


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def command_code(letter, operands):
    if letter == "cloud-outline":
        return None
    args = ", ".join(cpp_string(o) for o in operands)
    return {"M": f"move_cmd({args})", "L": f"line_cmd({args})", "Q": f"quad_cmd({args})", "C": f"cubic_cmd({args})",
            "A": f"arc_from_texts({args})", "Z": "path_command::Close{}"}[letter]


def path_code(path):
    fill = cpp_string(path["fill"]) if path["fill"] is not None else "std::nullopt"
    stroke = "true" if path["stroke"] else "false"
    commands = path["commands"]
    if commands and commands[0][0] == "cloud-outline":
        body = "    c = cloud_outline_commands();"
    elif commands and commands[0][0] == "cloud-inner-arcs":
        body = "    c = cloud_inner_arcs_commands();"
    else:
        # Built in place: a braced list would copy every command, texts included.
        body = f"    c.clear();\n    c.reserve({len(commands)});\n" + "\n".join(
            f"    c.push_back({command_code(op, operands)});" for op, operands in commands)
    return body + f"\n    g.path_lst.push_back(table_path(std::move(c), {fill}, {stroke}, {path['w']}, {path['h']}));"


def guides_code(target, guides):
    lines = [f"    {target}.reserve({len(guides)});"] if guides else []
    lines += [f"    {target}.push_back({{{cpp_string(n)}, {cpp_string(f)}}});" for n, f in guides]
    return "\n".join(lines)


def generate(shapes):
    parts = [HEADER]
    for shape in sorted(shapes, key=lambda s: s["index"]):
        parts.append(f"// {shape['standard']}\nCustGeom preset_{shape['index']}() {{\n    CustGeom g;")
        for target, key in (("g.av_lst", "av"), ("g.gd_lst", "gd")):
            if shape[key]:
                parts.append(guides_code(target, shape[key]))
        parts.append("    g.path_lst.reserve(" + str(len(shape["paths"])) + ");")
        parts.append("    std::vector<PathCommand> c;")
        for path in shape["paths"]:
            parts.append(path_code(path))
        parts.append("    return g;\n}\n")
    parts.append("}  // namespace\n")
    parts.append("std::optional<CustGeom> preset_guides(std::uint64_t preset) {\n    switch (preset) {")
    for shape in sorted(shapes, key=lambda s: s["index"]):
        parts.append(f"        case {shape['index']}: return preset_{shape['index']}();")
    parts.append("        default: return std::nullopt;\n    }\n}\n\n}  // namespace ondrel::render\n")
    return "\n".join(parts)


HEADER = """// Generated by scripts/preset_shapes/generate_preset_table.py from
// scripts/preset_shapes/definitions.txt, a transcription of the DrawingML preset shape definitions
// of ECMA-376 Part 1 (presetShapeDefinitions). Do not edit by hand: change the transcription or
// the script and run it again. mathPlus, wedgeRectCallout and noSmoking differ from the published
// definitions as the script explains.
#include "render/presets/preset_guide_table.hpp"

#include <utility>

#include "render/presets/operand_builders.hpp"

namespace ondrel::render {
namespace {

PathCommand move_cmd(const char* x, const char* y) { return path_command::MoveTo{point_from_texts(x, y)}; }
PathCommand line_cmd(const char* x, const char* y) { return path_command::LnTo{point_from_texts(x, y)}; }
PathCommand quad_cmd(const char* cx, const char* cy, const char* x, const char* y) {
    return path_command::QuadBezTo{point_from_texts(cx, cy), point_from_texts(x, y)};
}
PathCommand cubic_cmd(const char* x1, const char* y1, const char* x2, const char* y2, const char* x, const char* y) {
    return path_command::CubicBezTo{point_from_texts(x1, y1), point_from_texts(x2, y2), point_from_texts(x, y)};
}

GeomPath table_path(std::vector<PathCommand> commands, std::optional<std::string> fill, bool stroke, double w,
                   double h) {
    GeomPath p;
    p.commands = std::move(commands);
    p.fill = std::move(fill);
    p.stroke = stroke;
    p.w = w;
    p.h = h;
    return p;
}
"""


def main():
    shapes = parse(SOURCE.read_text(encoding="utf-8"))
    if len(shapes) != 36 or len({s["index"] for s in shapes}) != 36:
        sys.exit(f"expected 36 distinct presets, found {len(shapes)}")
    apply_departures(shapes)
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else TARGET
    target.write_text(generate(shapes), encoding="utf-8")


if __name__ == "__main__":
    main()
