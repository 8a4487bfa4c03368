#include "slides/reader/master_theme.hpp"

#include <array>

#include "core/log/log.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/reader/part_paths.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

constexpr std::array<std::string_view, 12> mapped_names = {"bg1",     "tx1",     "bg2",     "tx2",
                                                           "accent1", "accent2", "accent3", "accent4",
                                                           "accent5", "accent6", "hlink",   "folHlink"};

std::optional<std::string> related_part(const RelationshipMap& rels, std::string_view source, std::string_view kind) {
    const auto* rel = rels.first_of_type(kind);
    if (rel == nullptr) return std::nullopt;
    return resolve_part_target(source, rel->second.target);
}

std::optional<RelationshipMap> rels_of_part(const zip::Archive& archive, std::string_view part) {
    auto rels = read_part_rels(archive, rels_part_path(part));
    if (!rels) return std::nullopt;
    return std::move(*rels);
}

ClrMap master_colour_map(const zip::Archive& archive, const std::string& master, PackageReadState& state) {
    if (const auto cached = state.colour_maps.find(master); cached != state.colour_maps.end()) return cached->second;
    ++state.parses.colour_maps;
    auto bytes = read_package_entry(archive, master);
    ClrMap map = bytes ? parse_clr_map(*bytes) : ClrMap{};
    state.colour_maps.emplace(master, map);
    return map;
}

ThemeColors theme_of_master(const zip::Archive& archive, std::string_view part_name, const std::string& theme,
                            PackageReadState& state) {
    if (const auto cached = state.themes.find(theme); cached != state.themes.end()) return cached->second;
    ThemeColors colors;
    if (!has_package_entry(archive, theme)) {
        log::warn("ondrel_slides::reader", "theme referenciado pelo master não existe no pacote",
                  {{"slide", part_name}, {"theme", theme}});
    } else if (auto bytes = read_package_entry(archive, theme)) {
        ++state.parses.themes;
        colors = parse_color_scheme(*bytes);
    }
    state.themes.emplace(theme, colors);
    return colors;
}

}  // namespace

ThemeColors read_master_theme(const zip::Archive& archive, const RelationshipMap& part_rels, std::string_view part_name,
                              PackageReadState& state) {
    if (const auto own = related_part(part_rels, part_name, "theme")) {
        if (const auto cached = state.themes.find(*own); cached != state.themes.end()) return cached->second;
        if (has_package_entry(archive, *own)) {
            if (auto bytes = read_package_entry(archive, *own)) {
                ++state.parses.themes;
                ThemeColors colors = parse_color_scheme(*bytes);
                state.themes.emplace(*own, colors);
                return colors;
            }
        }
    }
    const auto layout = related_part(part_rels, part_name, "slideLayout");
    if (!layout) return {};
    const auto layout_rels = rels_of_part(archive, *layout);
    if (!layout_rels) return {};
    const auto master = related_part(*layout_rels, *layout, "slideMaster");
    if (!master) return {};
    const auto master_rels = rels_of_part(archive, *master);
    if (!master_rels) return {};
    const auto theme = related_part(*master_rels, *master, "theme");
    if (!theme) return {};
    ClrMap map = master_colour_map(archive, *master, state);
    ThemeColors colors = theme_of_master(archive, part_name, *theme, state);
    colors.clr_map = std::move(map);
    return colors;
}

ClrMap parse_clr_map(std::string_view xml_text) {
    xml::Reader reader(xml_text, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return {};
        if (!event->is_tag("clrMap")) continue;
        ClrMap map;
        for (const std::string_view name : mapped_names) {
            if (auto value = find_attr(*event, name)) map.emplace(std::string(name), std::move(*value));
        }
        return map;
    }
}

}  // namespace ondrel::slides
