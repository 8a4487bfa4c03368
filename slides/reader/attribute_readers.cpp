#include "slides/reader/attribute_readers.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "slides/api/shape_utils.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

bool flag_true(std::string_view value) { return value == "1" || text::equals_ignoring_ascii_case(value, "true"); }

// b and i: "1" or one of the three spellings of true; everything else is false.
bool rpr_bool(std::string_view value) { return value == "1" || value == "true" || value == "True" || value == "TRUE"; }

}  // namespace

void for_each_attr(const xml::Event& tag, const std::function<void(std::string_view, std::string_view)>& visit) {
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        const auto value = decode_xml_entities((*next)->raw_value);
        if (!value) continue;
        visit(xml_local_name((*next)->name), *value);
    }
}

std::pair<std::int64_t, std::int64_t> read_off(const xml::Event& tag) {
    std::pair<std::int64_t, std::int64_t> out{0, 0};
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "x") out.first = parse_owned_i64(value).value_or(0);
        if (name == "y") out.second = parse_owned_i64(value).value_or(0);
    });
    return out;
}

std::pair<std::int64_t, std::int64_t> read_ext(const xml::Event& tag) {
    std::pair<std::int64_t, std::int64_t> out{0, 0};
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "cx") out.first = parse_owned_i64(value).value_or(0);
        if (name == "cy") out.second = parse_owned_i64(value).value_or(0);
    });
    return out;
}

std::int32_t read_xfrm_rotation(const xml::Event& tag) {
    std::optional<std::int32_t> rotation;
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (!rotation && name == "rot") rotation = parse_i32(value);
    });
    return rotation.value_or(0);
}

std::pair<bool, bool> read_xfrm_flips(const xml::Event& tag) {
    std::pair<bool, bool> flips{false, false};
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "flipH") flips.first = flag_true(value);
        if (name == "flipV") flips.second = flag_true(value);
    });
    return flips;
}

void read_ppr_attrs(const xml::Event& tag, Paragraph& paragraph) {
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "lvl") {
            if (const auto level = parse_u8(value)) paragraph.indent_level = std::min<std::uint8_t>(*level, 8);
        } else if (name == "algn") {
            paragraph.align = std::string(value);
        } else if (name == "marL") {
            if (const auto margin = parse_owned_i64(value)) paragraph.margin_left_emu = margin;
        } else if (name == "indent") {
            if (const auto indent = parse_owned_i64(value)) paragraph.indent_emu = indent;
        }
    });
}

void read_rpr_attrs(const xml::Event& tag, Run& run) {
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "b") {
            run.bold = rpr_bool(value);
        } else if (name == "i") {
            run.italic = rpr_bool(value);
        } else if (name == "u") {
            if (!text::equals_ignoring_ascii_case(value, "none")) run.underline = true;
        } else if (name == "sz") {
            if (const auto size = parse_owned_u32(value)) run.size_hundredths = size;
        } else if (name == "spc") {
            if (const auto spc = parse_i32(value)) run.spc = spc;
        } else if (name == "kern") {
            if (const auto kern = parse_owned_u32(value)) run.kern = kern;
        } else if (name == "baseline") {
            if (const auto baseline = parse_i32(value)) run.baseline = baseline;
        } else if (!value.empty() && name == "cap") {
            run.caps = std::string(value);
        } else if (!value.empty() && name == "lang") {
            run.lang = std::string(value);
        } else if (!value.empty() && name == "strike") {
            run.strike = std::string(value);
        }
    });
}

Placeholder read_placeholder_attrs(const xml::Event& tag) {
    Placeholder placeholder{PlaceholderType{PlaceholderType::Body{}}, std::nullopt};
    for_each_attr(tag, [&](std::string_view name, std::string_view value) {
        if (name == "idx") placeholder.idx = parse_owned_u32(value);
        if (name != "type") return;
        placeholder.ph_type = placeholder_type_from_attr(value);
    });
    return placeholder;
}

std::map<std::string, std::string> read_root_namespaces(const xml::Event& tag) {
    std::map<std::string, std::string> out;
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        const std::string_view key = (*next)->name;
        if (key.size() < 7 || !key.starts_with("xmlns:")) continue;
        if (auto value = decode_xml_entities((*next)->raw_value)) out[std::string(key.substr(6))] = std::move(*value);
    }
    return out;
}

std::optional<bool> read_thru_blk(const xml::Event& tag) {
    const auto value = find_attr(tag, "thruBlk");
    if (value == "1" || value == "true") return true;
    if (value == "0" || value == "false") return false;
    return std::nullopt;
}

std::optional<std::uint8_t> list_level_index(std::string_view local_name) {
    if (local_name.size() != 7 || !local_name.starts_with("lvl") || !local_name.ends_with("pPr")) return std::nullopt;
    const char digit = local_name[3];
    if (digit < '1' || digit > '9') return std::nullopt;
    return static_cast<std::uint8_t>(digit - '1');
}

void set_f64_at(std::vector<double>& list, std::size_t index, double value) {
    if (index >= list.size()) list.resize(index + 1, 0.0);
    list[index] = value;
}

void set_string_at(std::vector<std::string>& list, std::size_t index, std::string value) {
    if (index >= list.size()) list.resize(index + 1);
    list[index] = std::move(value);
}

std::optional<TextBodyProperties> read_body_props(const xml::Event& tag) {
    TextBodyProperties props;
    if (const auto anchor = find_attr(tag, "anchor")) {
        if (anchor == "t") props.anchor = TextAnchor::Top;
        if (anchor == "ctr") props.anchor = TextAnchor::Middle;
        if (anchor == "b") props.anchor = TextAnchor::Bottom;
        if (anchor == "just") props.anchor = TextAnchor::Justify;
        if (anchor == "dist") props.anchor = TextAnchor::Distribute;
    }
    if (const auto rot = find_attr(tag, "rot")) props.rotation_60k = parse_i32(*rot);
    if (const auto columns = find_attr(tag, "numCol")) {
        if (const auto count = parse_owned_u32(*columns); count && *count > 0) props.column_count = count;
    }
    if (const auto spacing = find_attr(tag, "spcCol")) props.column_spacing_emu = parse_owned_i64(*spacing);
    if (auto vert = find_attr(tag, "vert"); vert && !vert->empty() && vert != "horz") props.vert = std::move(*vert);
    if (find_attr(tag, "wrap") == "none") props.wrap = TextWrap::None;
    if (props == TextBodyProperties{}) return std::nullopt;
    return props;
}

std::optional<TextInsets> read_body_insets(const xml::Event& tag) {
    const auto inset = [&](std::string_view name) -> std::optional<std::int64_t> {
        const auto value = find_attr(tag, name);
        return value ? parse_owned_i64(*value) : std::nullopt;
    };
    const auto l = inset("lIns");
    const auto t = inset("tIns");
    const auto r = inset("rIns");
    const auto b = inset("bIns");
    if (!l && !t && !r && !b) return std::nullopt;
    // The DrawingML defaults: 0.1 inch left and right, 0.05 inch top and bottom.
    return TextInsets{l.value_or(91440), t.value_or(45720), r.value_or(91440), b.value_or(45720)};
}

void read_autofit(std::optional<TextBodyProperties>& props, std::string_view local_name, const xml::Event& tag) {
    std::optional<AutofitKind> kind;
    if (local_name == "normAutofit") {
        const auto scale = find_attr(tag, "fontScale");
        const auto reduction = find_attr(tag, "lnSpcReduction");
        kind = AutofitKind{AutofitKind::NormalAutofit{scale ? parse_owned_u32(*scale) : std::nullopt,
                                                      reduction ? parse_owned_u32(*reduction) : std::nullopt}};
    } else if (local_name == "noAutofit") {
        kind = AutofitKind{AutofitKind::NoAutofit{}};
    } else if (local_name == "spAutoFit") {
        kind = AutofitKind{AutofitKind::ShapeAutofit{}};
    }
    if (!kind) return;
    if (!props) props.emplace();
    props->autofit = std::move(kind);
}

void record_level_size(std::array<std::optional<std::uint32_t>, 9>& sizes, const xml::Event& tag, bool inside_level,
                       std::uint8_t level) {
    if (!inside_level || level >= sizes.size() || sizes[level]) return;
    if (const auto sz = find_attr(tag, "sz")) sizes[level] = parse_owned_u32(*sz);
}

}  // namespace ondrel::slides
