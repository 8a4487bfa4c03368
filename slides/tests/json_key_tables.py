#!/usr/bin/python3
"""Checks presentation JSON answers against the key tables of their records, typed by hand.

Usage: json_key_tables.py RECORD FILE...   (each FILE holds one JSON value of RECORD)

Each table lists a record's keys in writing order with the kind of value and when the key is
written. The checker refuses a key the table does not hold, keys out of order, a key the table
always writes that is missing, false written where only true is, an empty list, map or text
written where the table leaves it out, and null where the table writes a value only when present.
Shapes, paragraphs, positions and the other records of a shape are checked only as objects.
"""
import json
import sys

# kinds: str, int, uint, bool, json, any-object ("obj"), "rec:Name", "enum:Name",
# "list:<kind>", "map:<kind>", "opt:<kind>" (value or null), "pair" (two strings)
# when: always, present (left out when absent), not_empty, true, not_default=<json>, null_ok (always, null when absent)
A, P, NE, T, N = "always", "present", "not_empty", "true", "null_ok"

OPAQUE = "obj"

# A comment and a reply share their first six keys.
COMMENT_KEYS = [
    ("id", "str", A),
    ("author_id", "str", A),
    ("author", "str", A),
    ("initials", "str", NE),
    ("created", "str", NE),
    ("text", "str", A),
]

TABLES = {
    "Presentation": [
        ("slides", "list:rec:Slide", A),
        ("available_layouts", "list:rec:AvailableLayout", NE),
        ("layouts", "list:rec:SlideLayout", NE),
        ("sections", "list:rec:PresentationSection", NE),
        ("footer_settings", "rec:FooterSettings", P),
        ("custom_show_list_xml", "str", P),
        ("custom_shows", "list:rec:CustomShow", NE),
        ("slide_width_emu", "int", "not_default=12192000"),
        ("slide_height_emu", "int", "not_default=6858000"),
        ("slide_size_type", "str", P),
        ("embedded_font_lst_xml", "str", P),
        ("embedded_font_rels", "list:rec:EmbeddedFontRel", NE),
        ("default_text_style_xml", "str", P),
        ("presentation_root_attrs", "str", P),
        ("master", "rec:SlideMasterInfo", P),
        ("master_theme_edit", "rec:MasterThemeEdit", P),
        ("main_part_content_type", "str", P),
        ("authors_xml", "str", P),
        ("template_package", "rec:TemplatePackage", P),
        ("show_props", "rec:ShowProps", P),
        ("page_mode", "json", P),
    ],
    "PresentationSection": [("name", "str", A), ("slide_indices", "list:uint", A), ("id", "str", P)],
    "CustomShow": [("name", "str", A), ("id", "uint", A), ("slide_indices", "list:uint", A)],
    "FooterSettings": [
        ("date_visible", "bool", A),
        ("date_fixed", "str", P),
        ("slide_number_visible", "bool", A),
        ("footer_visible", "bool", A),
        ("footer_text", "str", NE),
        ("skip_on_title_slide", "bool", A),
    ],
    "AvailableLayout": [("id", "str", A), ("name", "str", A), ("layout_xml_path", "str", A), ("layout_type", "str", P)],
    "EmbeddedFontRel": [("rid", "str", A), ("target", "str", A)],
    "ShowProps": [("loop_show", "bool", T), ("pen_color", "str", P)],
    "Slide": [
        ("shapes", "list:obj", A),
        ("notes", "rec:NotesSlide", P),
        ("transition_xml", "str", P),
        ("timing_xml", "str", P),
        ("layout_id", "str", NE),
        ("transition", "rec:SlideTransition", P),
        ("hidden", "bool", T),
        ("ole_objects_xml", "list:str", NE),
        ("diagram_frames_xml", "list:str", NE),
        ("background", "enum:SlideBackground", P),
        ("master_shapes_hidden", "bool", T),
        ("master_placeholder_anim_hidden", "bool", T),
        ("ext_lst_xml", "str", P),
        ("csld_ext_lst_xml", "str", P),
        ("csld_cust_data_xml", "str", P),
        ("clr_map_ovr_xml", "str", P),
        ("raw_rels_xml", "str", P),
        ("root_ns_decls", "map:str", NE),
        ("comments", "list:rec:SlideComment", NE),
        ("comments_part_xml", "str", P),
        ("legacy_comments_part_xml", "str", P),
        ("origin_shapes", "map:obj", NE),
        ("effects", "list:rec:SlideEffect", NE),
        ("timeline_cleared", "bool", T),
        ("ole_previews", "list:rec:OlePreview", NE),
        ("diagram_previews", "list:obj", NE),
        ("ink", "list:rec:InkAnnotation", NE),
    ],
    "NotesSlide": [("text_blocks", "list:obj", A), ("raw_xml", "str", P), ("raw_rels_xml", "str", P)],
    "SlideComment": COMMENT_KEYS + [
        ("resolved", "bool", T),
        ("pos", "rec:CommentPos", P),
        ("replies", "list:rec:SlideCommentReply", NE),
        ("legacy", "bool", T),
    ],
    "SlideCommentReply": COMMENT_KEYS,
    "CommentPos": [("x", "int", A), ("y", "int", A)],
    "SlideTransition": [
        ("kind", "enum:TransitionKind", A),
        ("duration_ms", "uint", P),
        ("speed", "speed", P),
        ("sound_action_xml", "str", P),
        ("advance_on_time_ms", "uint", P),
        ("through_black", "bool", P),
        ("reset_on_click", "bool", P),
    ],
    "OlePreview": [
        ("source_id", "uint", A),
        ("name", "str", NE),
        ("prog_id", "str", P),
        ("position", "obj", A),
        ("image_id", "str", P),
        ("mime_type", "str", P),
        ("source_format", "str", P),
        ("before_source_id", "uint", P),
    ],
    "InkAnnotation": [
        ("block_xml", "str", A),
        ("ink_part_id", "str", A),
        ("rel_type", "str", A),
        ("fallback_image_id", "opt:str", N),
        ("fallback_mime_type", "opt:str", N),
        ("position", "obj", P),
    ],
    "SlideEffect": [
        ("spid", "uint", A),
        ("animation", "obj", A),
        ("ctn_id", "uint", P),
        ("interactive", "bool", T),
        ("trigger_spid", "uint", P),
    ],
    "SlideMasterInfo": [
        ("placeholders", "list:obj", NE),
        ("color_scheme", "list:rec:ColorSchemeEntry", NE),
        ("background_color", "str", P),
        ("body_default_size_hundredths", "uint", P),
        ("title_default_size_hundredths", "uint", P),
        ("body_level_sizes_hundredths", "list:opt:uint", NE),
        ("title_level_sizes_hundredths", "list:opt:uint", NE),
        ("other_default_size_hundredths", "uint", P),
        ("other_level_sizes_hundredths", "list:opt:uint", NE),
        ("color_map", "list:rec:ColorMapEntry", NE),
        ("title_font_ref", "str", P),
        ("body_font_ref", "str", P),
        ("other_font_ref", "str", P),
        ("theme_major_font", "str", P),
        ("theme_minor_font", "str", P),
        ("theme_name", "str", P),
        ("color_scheme_name", "str", P),
        ("theme_id", "str", P),
        ("theme_variant", "uint", P),
        ("background_xml", "str", P),
        ("shapes", "list:obj", NE),
        ("layouts", "list:rec:LayoutMeta", NE),
    ],
    "ColorSchemeEntry": [("slot", "str", A), ("hex", "str", A)],
    "ColorMapEntry": [("slot", "str", A), ("target", "str", A)],
    "LayoutMeta": [("id", "str", A), ("layout_type", "str", P), ("background_xml", "str", P)],
    "SlideLayout": [("id", "str", A), ("shapes", "list:obj", A)],
    "MasterThemeEdit": [
        ("colors", "list:pair", NE),
        ("major_font", "str", NE),
        ("minor_font", "str", NE),
        ("background_color", "str", P),
    ],
    "TemplatePackage": [("parts", "map:str", A), ("media", "map:str", NE), ("theme_id", "str", P), ("variant", "uint", P)],
    "Caixa": [("x", "int", A), ("y", "int", A), ("cx", "int", A), ("cy", "int", A)],
    "Crop": [("l", "int", A), ("t", "int", A), ("r", "int", A), ("b", "int", A)],
    "ShapePlacement": [
        ("shape_idx", "uint", A),
        ("x_emu", "int", A),
        ("y_emu", "int", A),
        ("width_emu", "int", A),
        ("height_emu", "int", A),
        ("crop", "rec:Crop", P),
    ],
    "SlideArrangement": [("layout_id", "str", P), ("placements", "list:rec:ShapePlacement", A)],
    "InsertedImageResult": [
        ("shape_idx", "uint", A),
        ("image_id", "str", A),
        ("mime_type", "str", A),
        ("position", "obj", A),
        ("svg_image_id", "str", P),
    ],
    "InsertedMediaResult": [
        ("shape_idx", "uint", A),
        ("media_kind", "media_kind", A),
        ("media_id", "str", A),
        ("media_mime_type", "str", A),
        ("media_filename", "str", A),
        ("image_id", "str", A),
        ("mime_type", "str", A),
        ("position", "obj", A),
        ("size_bytes", "uint", A),
    ],
    "MediaInsertExtras": [("filename_prefix", "str", P), ("options", "obj", P)],
    "MonitorKey": [("name", "opt:str", N), ("x", "int", A), ("y", "int", A)],
}

DIRECTION = [("direction", "str", P)]
# Tagged enums: tag key, then each variant's own keys.
ENUMS = {
    "TransitionKind": ("kind", {
        "none": [], "fade": [], "push": DIRECTION, "wipe": DIRECTION, "cut": [], "cover": DIRECTION,
        "reveal": DIRECTION, "split": [], "morph": [("option", "str", P)], "dissolve": [], "circle": [],
        "diamond": [], "plus": [], "wedge": [], "newsflash": [], "random_bar": DIRECTION, "blinds": DIRECTION,
        "checker": DIRECTION, "comb": DIRECTION, "strips": DIRECTION, "zoom": DIRECTION,
        "wheel": [("spokes", "uint", P)], "flash": [], "unknown": [("tag", "str", A)],
    }),
    "SlideBackground": ("kind", {"solid_fill": [("color", "str", A)], "raw": [("xml", "str", A)]}),
    "TemplatePart": ("kind", {"master": [], "layout": [("id", "str", A)]}),
    "TemplateEdit": ("op", {
        "move": [("part", "enum:TemplatePart", A), ("shape_id", "uint", A), ("caixa", "rec:Caixa", A)],
        "delete": [("part", "enum:TemplatePart", A), ("shape_id", "uint", A)],
        "insert_rect": [("part", "enum:TemplatePart", A), ("caixa", "rec:Caixa", A)],
        "insert_text": [("part", "enum:TemplatePart", A), ("caixa", "rec:Caixa", A), ("text", "str", A)],
        "insert_image": [("part", "enum:TemplatePart", A), ("caixa", "rec:Caixa", A), ("image_id", "str", A),
                         ("mime_type", "str", A)],
        "background": [("part", "enum:TemplatePart", A), ("hex", "str", A)],
    }),
}

WORDS = {"speed": ("slow", "medium", "fast"), "media_kind": ("video", "audio")}


class Checker:
    def __init__(self):
        self.faults = []

    def fault(self, where, text):
        self.faults.append(f"{where}: {text}")

    def value(self, where, kind, v):
        if kind.startswith("opt:"):
            if v is not None:
                self.value(where, kind[4:], v)
        elif kind == "str":
            if not isinstance(v, str):
                self.fault(where, "expected a string")
        elif kind in ("int", "uint"):
            if not isinstance(v, int) or isinstance(v, bool) or (kind == "uint" and v < 0):
                self.fault(where, f"expected {kind}")
        elif kind == "bool":
            if not isinstance(v, bool):
                self.fault(where, "expected a boolean")
        elif kind == "json":
            pass
        elif kind == OPAQUE:
            if not isinstance(v, dict):
                self.fault(where, "expected an object")
        elif kind == "pair":
            if not (isinstance(v, list) and len(v) == 2 and all(isinstance(x, str) for x in v)):
                self.fault(where, "expected a pair of strings")
        elif kind in WORDS:
            if v not in WORDS[kind]:
                self.fault(where, f"expected one of {WORDS[kind]}")
        elif kind.startswith("list:"):
            if not isinstance(v, list):
                self.fault(where, "expected an array")
                return
            for i, item in enumerate(v):
                self.value(f"{where}[{i}]", kind[5:], item)
        elif kind.startswith("map:"):
            if not isinstance(v, dict):
                self.fault(where, "expected an object")
                return
            keys = list(v)
            if kind == "map:obj":  # keyed by number, in numeric order
                if not all(k.isdigit() for k in keys) or keys != sorted(keys, key=int):
                    self.fault(where, "keys must be numbers in ascending order")
            elif keys != sorted(keys, key=lambda k: k.encode()):
                self.fault(where, "keys must be in ascending byte order")
            for k, item in v.items():
                self.value(f"{where}.{k}", kind[4:], item)
        elif kind.startswith("rec:"):
            self.record(where, kind[4:], v)
        elif kind.startswith("enum:"):
            self.enum(where, kind[5:], v)
        else:
            raise ValueError(kind)

    def keys(self, where, table, obj, skip=()):
        names = [k for k, _, _ in table]
        last = -1
        for key, v in obj.items():
            if key in skip:
                continue
            if key not in names:
                self.fault(where, f"unknown key {key!r}")
                continue
            index = names.index(key)
            if index < last:
                self.fault(where, f"key {key!r} out of order")
            last = index
            _, kind, when = table[index]
            self.value(f"{where}.{key}", kind, v)
            if when == T and v is not True:
                self.fault(where, f"{key!r} is written only when true")
            if when == NE and v in ([], {}, ""):
                self.fault(where, f"{key!r} is left out when empty")
            if when in (P, NE, T) and v is None:
                self.fault(where, f"{key!r} is written only when present")
            if when.startswith("not_default=") and v == json.loads(when.split("=", 1)[1]):
                self.fault(where, f"{key!r} is left out at its default")
        for key, _, when in table:
            if when in (A, N) and key not in obj:
                self.fault(where, f"missing key {key!r}")

    def record(self, where, name, obj):
        if not isinstance(obj, dict):
            self.fault(where, f"expected a {name} object")
            return
        self.keys(where, TABLES[name], obj)

    def enum(self, where, name, obj):
        tag, variants = ENUMS[name]
        if not isinstance(obj, dict) or not obj or next(iter(obj)) != tag:
            self.fault(where, f"expected a {name} object with {tag!r} first")
            return
        if obj[tag] not in variants:
            self.fault(where, f"unknown {name} {obj[tag]!r}")
            return
        self.keys(where, variants[obj[tag]], obj, skip=(tag,))


def main(argv):
    if len(argv) < 3 or (argv[1] not in TABLES and argv[1] not in ENUMS):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    checker = Checker()
    for path in argv[2:]:
        with open(path, encoding="utf-8") as f:
            value = json.load(f)
        checker.value(path, ("rec:" if argv[1] in TABLES else "enum:") + argv[1], value)
    for fault in checker.faults:
        print(fault)
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
