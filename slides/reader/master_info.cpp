#include "slides/reader/master_info.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "slides/reader/attribute_readers.hpp"
#include "slides/reader/background.hpp"
#include "slides/reader/master_theme.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/theme/theme_parts.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view first_master = "ppt/slideMasters/slideMaster1.xml";
constexpr std::array<std::string_view, 12> scheme_slots = {"dk1",     "lt1",     "dk2",     "lt2",
                                                           "accent1", "accent2", "accent3", "accent4",
                                                           "accent5", "accent6", "hlink",   "folHlink"};
constexpr std::array<std::string_view, 12> mapped_slots = {"bg1",     "tx1",     "bg2",     "tx2",
                                                           "accent1", "accent2", "accent3", "accent4",
                                                           "accent5", "accent6", "hlink",   "folHlink"};

std::optional<std::string> six_hex_upper(std::string_view value) {
    if (value.size() != 6) return std::nullopt;
    std::string out(value);
    for (char& c : out) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    }
    return out;
}

bool is_start(const xml::Event& event) { return event.kind == xml::EventKind::StartTag; }

// Scans the master's p:bg, calling `decide` for every empty element inside `inner` (solidFill or
// bgRef); `decide` ends the scan by returning a result (possibly no colour). The end of p:bg or of
// the document ends it with no colour.
template <typename Decide>
std::optional<std::string> scan_background(std::string_view master, std::string_view inner, Decide decide) {
    xml::Reader reader(master, xml::ReaderOptions{.validate_utf8 = false});
    bool in_bg = false;
    bool in_inner = false;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        const std::string_view local = event->local_name();
        if (local == "bg") {
            if (is_start(*event)) in_bg = true;
            else if (event->kind == xml::EventKind::EndTag && in_bg) return std::nullopt;
        } else if (in_bg && local == inner) {
            if (is_start(*event)) in_inner = true;
            else if (event->kind == xml::EventKind::EndTag) in_inner = false;
        } else if (in_inner && event->kind == xml::EventKind::EmptyTag) {
            if (auto decided = decide(*event, local)) return std::move(*decided);
        }
    }
}

using Decision = std::optional<std::optional<std::string>>;

// The first empty srgbClr inside a solid fill of the background decides.
std::optional<std::string> direct_background_colour(std::string_view master) {
    return scan_background(master, "solidFill", [](const xml::Event& tag, std::string_view local) -> Decision {
        if (local != "srgbClr") return std::nullopt;
        const auto value = find_attr(tag, "val");
        return value ? six_hex_upper(*value) : std::nullopt;
    });
}

// The colour inside a p:bgRef: an empty srgbClr, or an empty schemeClr through the colour map.
std::optional<std::string> referenced_background_colour(std::string_view master, const ClrMap& map,
                                                        const std::vector<ColorSchemeEntry>& scheme) {
    return scan_background(master, "bgRef", [&](const xml::Event& tag, std::string_view local) -> Decision {
        const auto value = find_attr(tag, "val");
        if (local == "srgbClr") {
            if (auto hex = value ? six_hex_upper(*value) : std::nullopt) return hex;
            return std::nullopt;
        }
        if (local != "schemeClr" || !value) return std::nullopt;
        const std::string slot = apply_clr_map(map, *value);
        for (const auto& entry : scheme) {
            if (entry.slot == slot) return std::optional<std::string>(entry.hex);
        }
        return std::optional<std::string>();
    });
}

std::vector<std::optional<std::uint32_t>> level_list(const LevelSizes& sizes) {
    for (const auto& size : sizes) {
        if (size) return {sizes.begin(), sizes.end()};
    }
    return {};
}

void read_text_styles(std::string_view master, SlideMasterInfo& info) {
    const LevelSizes body = read_style_level_sizes(master, "bodyStyle");
    const LevelSizes title = read_style_level_sizes(master, "titleStyle");
    const LevelSizes other = read_style_level_sizes(master, "otherStyle");
    info.body_default_size_hundredths = body[0];
    info.title_default_size_hundredths = title[0];
    info.other_default_size_hundredths = other[0];
    info.body_level_sizes_hundredths = level_list(body);
    info.title_level_sizes_hundredths = level_list(title);
    info.other_level_sizes_hundredths = level_list(other);
    info.title_font_ref = master_style_level1_latin_typeface(master, "titleStyle");
    info.body_font_ref = master_style_level1_latin_typeface(master, "bodyStyle");
    info.other_font_ref = master_style_level1_latin_typeface(master, "otherStyle");
}

void read_theme_summary(const std::optional<std::string>& theme, SlideMasterInfo& info) {
    if (!theme) return;
    const ThemeColors colors = parse_color_scheme(*theme);
    for (const std::string_view slot : scheme_slots) {
        if (const auto found = colors.scheme.find(slot); found != colors.scheme.end()) {
            info.color_scheme.push_back(ColorSchemeEntry{std::string(slot), found->second});
        }
    }
    const ThemeFonts fonts = read_theme_fonts(*theme);
    info.theme_major_font = fonts.major;
    info.theme_minor_font = fonts.minor;
    if (!text::is_valid_utf8(*theme)) return;
    info.theme_name = start_tag_name_attr(*theme, "<a:theme ");
    info.color_scheme_name = start_tag_name_attr(*theme, "<a:clrScheme ");
    if (!info.theme_name || !info.color_scheme_name) return;
    if (const auto builtin = match_builtin_theme(*info.theme_name, *info.color_scheme_name)) {
        info.theme_id = builtin->first;
        if (builtin->second <= UINT32_MAX) info.theme_variant = static_cast<std::uint32_t>(builtin->second);
    }
}

}  // namespace

std::optional<SlideMasterInfo> parse_slide_master_info(const zip::Archive& package) {
    if (!has_package_entry(package, first_master)) return std::nullopt;
    auto master_bytes = read_package_entry(package, first_master);
    if (!master_bytes) return std::nullopt;
    const std::string_view master = *master_bytes;
    SlideMasterInfo info;

    auto shapes = parse_sp_tree_shapes(master, SpTreeContext{});
    if (shapes) {
        for (const Shape& shape : *shapes) {
            const auto* text = std::get_if<Shape::Text>(&shape.value);
            if (text != nullptr && text->placeholder) info.placeholders.push_back(*text->placeholder);
        }
    } else {
        log::warn("ondrel_slides::reader",
                  "parse_slide_master_info: falha ao parsear shapes do master — placeholders vazios",
                  {{"error", shapes.error()}});
    }

    const std::optional<std::string> theme = read_first_master_theme(package);
    read_theme_summary(theme, info);
    info.background_xml =
        resolve_background_xml(master, theme ? std::optional<std::string_view>(*theme) : std::nullopt);

    const ClrMap map = parse_clr_map(master);
    for (const std::string_view slot : mapped_slots) {
        if (const auto found = map.find(slot); found != map.end()) {
            info.color_map.push_back(ColorMapEntry{std::string(slot), found->second});
        }
    }
    info.background_color = direct_background_colour(master);
    if (!info.background_color) info.background_color = referenced_background_colour(master, map, info.color_scheme);
    read_text_styles(master, info);
    return info;
}

std::map<std::string, std::string, std::less<>> color_scheme_of_theme_bytes(std::string theme_bytes) {
    const std::string bytes = std::move(theme_bytes);
    return parse_color_scheme(bytes).scheme;
}

LevelSizes read_style_level_sizes(std::string_view master_xml, std::string_view style_name) {
    LevelSizes sizes;
    xml::Reader reader(master_xml, xml::ReaderOptions{.validate_utf8 = false});
    bool inside = false;
    bool in_level = false;
    std::uint8_t level = 0;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return sizes;
        const std::string_view local = event->local_name();
        if (event->kind == xml::EventKind::StartTag) {
            if (local == style_name) {
                inside = true;
            } else if (inside) {
                if (const auto index = list_level_index(local)) {
                    in_level = true;
                    level = *index;
                } else if (local == "defRPr") {
                    record_level_size(sizes, *event, in_level, level);
                }
            }
        } else if (event->kind == xml::EventKind::EmptyTag) {
            if (inside && local == "defRPr") record_level_size(sizes, *event, in_level, level);
        } else if (event->kind == xml::EventKind::EndTag && inside) {
            if (local == style_name) return sizes;
            if (list_level_index(local)) in_level = false;
        }
    }
}

bool is_slide_id_element(const xml::Event& tag) {
    const std::string_view prefix = tag.prefix();
    return tag.local_name() == "sldId" && (prefix.empty() || prefix == "p");
}

void record_slide_id(const xml::Event& tag, std::uint32_t& counter, SlideIdIndex& index) {
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        const std::string_view name = (*next)->name;
        if (name != "id") continue;
        const auto decoded = decode_xml_entities((*next)->raw_value);
        if (const auto id = decoded ? parse_owned_u32(*decoded) : std::nullopt) index[*id] = counter++;
        return;
    }
}

}  // namespace ondrel::slides
