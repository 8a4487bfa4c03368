#!/usr/bin/python3
"""Writes slides/animation/preset_effects.inc: the built-in animation effect templates as JSON
lines ("kind", "category", "slide", "xml"), one p:par per supported kind and category, authored
for a 1250 ms effect on shape id 2. The effect builder patches times, shape ids, triggers and
node ids; the lookup derives shrink, the custom path and the filter exits from these.

The behaviours are written below in a short notation (one tuple per behaviour) so the table can
be checked by eye against the effects a presentation player knows. Run it again only when the
table changes: python3 scripts/gen_preset_effects.py
"""
import json
import pathlib
import re

OUT = pathlib.Path(__file__).resolve().parent.parent / "slides" / "animation" / "preset_effects.inc"
TARGET = '<p:tgtEl><p:spTgt spid="2"/></p:tgtEl>'
VISIBLE = ("set", "style.visibility", "visible", dict(dur=1, at=0, hold=True))
HIDDEN = ("set", "style.visibility", "hidden", dict(dur=1, at=1249, hold=True))


def time_node(ids, notes):
    text = f'<p:cTn id="{next(ids)}" dur="{notes["dur"]}"'
    for key in ("tmFilter", "autoRev", "accel", "decel"):
        if key in notes:
            text += f' {key}="{notes[key]}"'
    if notes.get("hold"):
        text += ' fill="hold"'
    if "at" in notes:
        return text + f'><p:stCondLst><p:cond delay="{notes["at"]}"/></p:stCondLst></p:cTn>'
    return text + "/>"


def behaviour_start(notes):
    attrs = ""
    if notes.get("base"):
        attrs += ' additive="base"'
    if notes.get("rctx"):
        attrs += f' rctx="{notes["rctx"]}"'
    if notes.get("override"):
        attrs += f' override="{notes["override"]}"'
    return f"<p:cBhvr{attrs}>"


def attr_names(*names):
    return "<p:attrNameLst>" + "".join(f"<p:attrName>{n}</p:attrName>" for n in names) + "</p:attrNameLst>"


def key_value(value):
    if re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", value):
        return f'<p:fltVal val="{value}"/>'
    return f'<p:strVal val="{value}"/>'


def behaviour(ids, item):
    form = item[0]
    notes = item[-1]
    if form == "set":
        _, attr, value, _ = item
        return (f"<p:set>{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}{attr_names(attr)}</p:cBhvr>"
                f'<p:to><p:strVal val="{value}"/></p:to></p:set>')
    if form == "effect":
        _, transition, filt, _ = item
        head = f'<p:animEffect transition="{transition}" filter="{filt}">'
        if transition is None:
            head = f'<p:animEffect filter="{filt}" prLst="{notes["prLst"]}">'
        return f"{head}{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}</p:cBhvr></p:animEffect>"
    if form == "anim":
        # keys: list of (tm, formula or None, value)
        _, attr, keys, _ = item
        tavs = ""
        for tm, formula, value in keys:
            fmla = f' fmla="{formula}"' if formula is not None else ""
            tavs += f'<p:tav tm="{tm}"{fmla}><p:val>{key_value(value)}</p:val></p:tav>'
        return (f'<p:anim calcmode="lin" valueType="num">{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}'
                f"{attr_names(attr)}</p:cBhvr><p:tavLst>{tavs}</p:tavLst></p:anim>")
    if form in ("scale_by", "scale_to"):
        _, x, y, _ = item
        element = "by" if form == "scale_by" else "to"
        return (f"<p:animScale>{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}</p:cBhvr>"
                f'<p:{element} x="{x}" y="{y}"/></p:animScale>')
    if form == "rot":
        _, by, _ = item
        return (f'<p:animRot by="{by}">{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}{attr_names("r")}'
                "</p:cBhvr></p:animRot>")
    if form == "color":
        _, attr, _ = item
        return (f'<p:animClr clrSpc="rgb" dir="cw">{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}'
                f'{attr_names(attr)}</p:cBhvr><p:to><a:schemeClr val="accent2"/></p:to></p:animClr>')
    if form == "motion":
        _, path, _ = item
        return (f'<p:animMotion origin="layout" path="{path}" pathEditMode="relative" ptsTypes="">'
                f'{behaviour_start(notes)}{time_node(ids, notes)}{TARGET}{attr_names("ppt_x", "ppt_y")}'
                "</p:cBhvr></p:animMotion>")
    raise ValueError(form)


def anim(attr, a, b, **notes):
    return ("anim", attr, [(0, None, a), (100000, None, b)], notes)


def keys(attr, pairs, **notes):
    return ("anim", attr, pairs, notes)


def effect_in(filt, **notes):
    return ("effect", "in", filt, dict(dur=1250, **notes))


def effect_out(filt, **notes):
    return ("effect", "out", filt, dict(dur=1250, **notes))


def hold(**notes):
    return dict(dur=1250, hold=True, **notes)


def filter_entrance(filt):
    return [VISIBLE, effect_in(filt)]


def filter_exit(filt):
    return [effect_out(filt), HIDDEN]


SINE_FILTER = "0, 0; 0.125,0.2665; 0.25,0.4; 0.375,0.465; 0.5,0.5;  0.625,0.535; 0.75,0.6; 0.875,0.7335; 1,1"


def squash_pairs(first_t1, first_t2):
    items = []
    for y, t1, t2 in ((60000, first_t1, first_t2), (80000, 820, 836), (90000, 1026, 1042), (95000, 1130, 1146)):
        items.append(("scale_to", 100000, y, dict(dur=16, at=t1)))
        items.append(("scale_to", 100000, 100000, dict(dur=104, at=t2, decel=50000)))
    return items


def bounce_entrance():
    falls = [("#ppt_y-sin(pi*$)/3", "0.5", 415, 0, "0.0,0.0; 0.25,0.07; 0.50,0.2; 0.75,0.467; 1.0,1.0"),
             ("#ppt_y-sin(pi*$)/9", "0", 415, 415, SINE_FILTER),
             ("#ppt_y-sin(pi*$)/27", "0", 207, 828, SINE_FILTER),
             ("#ppt_y-sin(pi*$)/81", "0", 103, 1035, SINE_FILTER)]
    items = [VISIBLE, ("effect", "in", "wipe(down)", dict(dur=362, at=0)),
             anim("ppt_x", "#ppt_x-0.25", "#ppt_x", dur=1139, at=0,
                  tmFilter="0,0; 0.14,0.36; 0.43,0.73; 0.71,0.91; 1.0,1.0")]
    for formula, first, dur, at, tm_filter in falls:
        items.append(keys("ppt_y", [(0, formula, first), (100000, None, "1")], dur=dur, at=at, tmFilter=tm_filter))
    return items + squash_pairs(406, 423)


def bounce_exit():
    drop = ["0.026", "0.052", "0.078", "0.103", "0.151", "0.196", "0.236", "0.270", "0.297", "0.317", "0.329", "0.333"]
    drop_times = [5000, 10000, 15000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000]
    arcs = [(415, 415, ["0.034", "0.065", "0.090", "0.106", "0.111", "0.106", "0.090", "0.065", "0.034"]),
            (207, 827, ["0.011", "0.022", "0.030", "0.035", "0.037", "0.035", "0.030", "0.022", "0.011"]),
            (102, 1035, ["0.004", "0.007", "0.010", "0.012", "0.0123", "0.012", "0.010", "0.007", "0.004"])]
    items = [("effect", "out", "wipe(down)", dict(dur=113, at=1137, accel=50000)),
             anim("ppt_x", "ppt_x", "#ppt_x+0.25", dur=1139, at=0,
                  tmFilter="0,0; 0.14,0.31; 0.43,0.73; 0.71,0.91; 1.0,1.0"),
             anim("ppt_x", "ppt_x", "ppt_x", dur=111, at=1139),
             keys("ppt_y", [(0, None, "ppt_y")] + [(t, None, "ppt_y+" + d) for t, d in zip(drop_times, drop)],
                  dur=415, at=0, tmFilter="0.0,0.0;0.25,0.07;0.50,0.2;0.75,0.467;1.0,1.0")]
    for dur, at, rise in arcs:
        pairs = [(0, None, "ppt_y")] + [(10000 * (i + 1), None, "ppt_y-" + d) for i, d in enumerate(rise)]
        pairs.append((100000, None, "ppt_y"))
        items.append(keys("ppt_y", pairs, dur=dur, at=at, tmFilter=SINE_FILTER))
    items.append(anim("ppt_y", "ppt_y", "ppt_y+ppt_h", dur=113, at=1137, accel=50000))
    return items + squash_pairs(387, 404) + [HIDDEN]


ENTR, EXIT, EMPH, PATH = "entrance", "exit", "emphasis", "motion_path"
CLASS = {ENTR: "entr", EXIT: "exit", EMPH: "emph", PATH: "path"}

# (kind, category, presetID, presetSubtype, behaviours, options)
CATALOGUE = [
    ("appear", ENTR, 1, 0, [("set", "style.visibility", "visible", dict(dur=1, at=1249, hold=True))], {}),
    ("fade", ENTR, 10, 0, filter_entrance("fade"), {}),
    ("fly", ENTR, 2, 4, [VISIBLE, anim("ppt_x", "#ppt_x", "#ppt_x", **hold(base=True)),
                         anim("ppt_y", "1+#ppt_h/2", "#ppt_y", **hold(base=True))], {}),
    ("wipe", ENTR, 22, 4, filter_entrance("wipe(down)"), {}),
    ("split", ENTR, 16, 21, filter_entrance("barn(inVertical)"), {}),
    ("zoom", ENTR, 23, 16, [VISIBLE, anim("ppt_w", "0", "#ppt_w", **hold()), anim("ppt_h", "0", "#ppt_h", **hold())], {}),
    ("faded_zoom", ENTR, 53, 16, [VISIBLE, anim("ppt_w", "0", "#ppt_w", **hold()), anim("ppt_h", "0", "#ppt_h", **hold()),
                                  effect_in("fade")], {}),
    ("grow_turn", ENTR, 31, 0, [VISIBLE, anim("ppt_w", "0", "#ppt_w", **hold()), anim("ppt_h", "0", "#ppt_h", **hold()),
                                anim("style.rotation", "90", "0", **hold()), effect_in("fade")], {}),
    ("float", ENTR, 42, 0, [VISIBLE, effect_in("fade"), anim("ppt_x", "#ppt_x", "#ppt_x", **hold()),
                            anim("ppt_y", "#ppt_y+.1", "#ppt_y", **hold())], {}),
    ("shape", ENTR, 6, 16, filter_entrance("circle(in)"), {}),
    ("wheel", ENTR, 21, 1, filter_entrance("wheel(1)"), {}),
    ("bounce", ENTR, 26, 0, bounce_entrance(), {}),
    ("random_bars", ENTR, 14, 10, filter_entrance("randombar(horizontal)"), {}),
    ("blinds", ENTR, 3, 10, filter_entrance("blinds(horizontal)"), {}),
    ("checkerboard", ENTR, 5, 10, filter_entrance("checkerboard(across)"), {}),
    ("dissolve", ENTR, 9, 0, filter_entrance("dissolve"), {}),
    ("diamond", ENTR, 8, 16, filter_entrance("diamond(in)"), {}),
    ("plus", ENTR, 13, 16, filter_entrance("plus(in)"), {}),
    ("wedge", ENTR, 20, 0, filter_entrance("wedge"), {}),
    ("strips", ENTR, 18, 12, filter_entrance("strips(downLeft)"), {}),
    ("expand", ENTR, 55, 0, [VISIBLE, anim("ppt_w", "#ppt_w*0.70", "#ppt_w", **hold()),
                             anim("ppt_h", "#ppt_h", "#ppt_h", **hold()), effect_in("fade")], {}),
    ("swivel", ENTR, 19, 10, [VISIBLE, keys("ppt_w", [(0, "#ppt_w*sin(2.5*pi*$)", "0"), (100000, None, "1")], **hold()),
                              anim("ppt_h", "#ppt_h", "#ppt_h", **hold())], {}),
    ("rise_up", ENTR, 37, 0, [VISIBLE, effect_in("fade"), anim("ppt_x", "#ppt_x", "#ppt_x", **hold()),
                              anim("ppt_y", "#ppt_y+1", "#ppt_y-.03", dur=1125, hold=True, decel=100000),
                              anim("ppt_y", "#ppt_y-.03", "#ppt_y", dur=125, at=1125, hold=True, accel=100000)], {}),
    ("appear", EXIT, 1, 0, [HIDDEN], {}),
    ("fade", EXIT, 10, 0, filter_exit("fade"), {}),
    ("fly", EXIT, 2, 4, [anim("ppt_x", "ppt_x", "ppt_x", dur=1250, base=True),
                         anim("ppt_y", "ppt_y", "1+ppt_h/2", dur=1250, base=True), HIDDEN], {}),
    ("wipe", EXIT, 22, 4, filter_exit("wipe(down)"), {}),
    ("split", EXIT, 16, 21, filter_exit("barn(inVertical)"), {}),
    ("zoom", EXIT, 23, 16, [anim("ppt_w", "ppt_w", "4*ppt_w", dur=1250), anim("ppt_h", "ppt_h", "4*ppt_h", dur=1250),
                            HIDDEN], {}),
    ("faded_zoom", EXIT, 53, 32, [anim("ppt_w", "ppt_w", "0", dur=1250), anim("ppt_h", "ppt_h", "0", dur=1250),
                                  effect_out("fade"), HIDDEN], {}),
    ("shape", EXIT, 6, 16, filter_exit("circle(in)"), {}),
    ("wheel", EXIT, 21, 1, filter_exit("wheel(1)"), {}),
    ("bounce", EXIT, 26, 0, bounce_exit(), {}),
    ("float", EXIT, 42, 0, [effect_out("fade"), anim("ppt_x", "ppt_x", "ppt_x", dur=1250),
                            anim("ppt_y", "ppt_y", "ppt_y+.1", dur=1250), HIDDEN], {}),
    ("grow_turn", EXIT, 31, 0, [anim("ppt_w", "ppt_w", "0", dur=1250), anim("ppt_h", "ppt_h", "0", dur=1250),
                                anim("style.rotation", "0", "90", dur=1250), effect_out("fade"), HIDDEN], {}),
    ("pulse", EMPH, 26, 0, [effect_out("fade", tmFilter="0, 0; .2, .5; .8, .5; 1, 0"),
                            ("scale_by", 105000, 105000, dict(dur=625, hold=True, autoRev=1))], {}),
    ("spin", EMPH, 8, 0, [("rot", 21600000, hold())], {}),
    ("grow", EMPH, 6, 0, [("scale_by", 150000, 150000, hold())], {}),
    ("transparency", EMPH, 9, 0, [("set", "style.opacity", "0.5", dict(dur=1250)),
                                  ("effect", None, "image", dict(dur=1250, rctx="IE", prLst="opacity: 0.5"))],
     {"no_fill": True}),
    ("fill_color", EMPH, 1, 2, [("color", "fillcolor", hold()), ("set", "fill.type", "solid", hold()),
                                ("set", "fill.on", "true", hold())], {"no_group": True}),
    ("font_color", EMPH, 3, 2, [("color", "style.color", hold(override="childStyle"))], {}),
    ("teeter", EMPH, 32, 0, [("rot", 120000, dict(dur=125, at=0, hold=True)),
                             ("rot", -240000, dict(dur=250, at=250, hold=True)),
                             ("rot", 240000, dict(dur=250, at=500, hold=True)),
                             ("rot", -240000, dict(dur=250, at=750, hold=True)),
                             ("rot", 120000, dict(dur=250, at=1000, hold=True))], {}),
    ("line_color", EMPH, 7, 2, [("color", "stroke.color", hold()), ("set", "stroke.on", "true", hold())],
     {"no_group": True}),
    ("motion_path", PATH, 63, 0, [("motion", "M 0 0 L 0.25 0 E", hold())], {"accel": True}),
    ("path_arc", PATH, 37, 0, [("motion", "M 0 0 L 0.067 0.04 C 0.081 0.049 0.102 0.054 0.124 0.054 C 0.149 0.054 "
                                          "0.169 0.049 0.183 0.04 L 0.25 0 E", hold())], {"accel": True}),
    ("path_curve", PATH, 59, 0, [("motion", "M 0 0 C 0 -0.035 0.028 -0.062 0.062 -0.062 C 0.097 -0.062 0.125 -0.035 "
                                            "0.125 0 C 0.125 0.035 0.153 0.062 0.188 0.062 C 0.222 0.062 0.25 0.035 "
                                            "0.25 0 E", hold())], {"accel": True}),
]


def template(kind, category, preset_id, subtype, behaviours, options):
    ids = iter(range(6, 1000))
    extra = ' accel="50000" decel="50000"' if options.get("accel") else ""
    fill = "" if options.get("no_fill") else ' fill="hold"'
    group = "" if options.get("no_group") else ' grpId="0"'
    body = "".join(behaviour(ids, item) for item in behaviours)
    return (f'<p:par><p:cTn id="5" presetID="{preset_id}" presetClass="{CLASS[category]}" presetSubtype="{subtype}"'
            f'{extra}{fill}{group} nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst>'
            f"<p:childTnLst>{body}</p:childTnLst></p:cTn></p:par>")


def main():
    lines = []
    for position, row in enumerate(CATALOGUE, start=1):
        slide = position if position < 44 else position + 1
        entry = {"kind": row[0], "category": row[1], "slide": slide, "xml": template(*row)}
        lines.append(json.dumps(entry, ensure_ascii=False, separators=(",", ":")))
    text = "\n".join(lines) + "\n"
    assert len(lines) == 46
    OUT.write_text("// Generated by scripts/gen_preset_effects.py; do not edit. The effect templates as JSON lines.\n"
                   f'R"jsonl({text})jsonl"\n', encoding="utf-8")
    print(len(text.encode("utf-8")), "bytes")


main()
