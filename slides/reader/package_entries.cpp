#include "slides/reader/package_entries.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "slides/reader/background.hpp"

namespace ondrel::slides {
namespace {

// The text after `name="` up to the next double quote, without entity decoding.
std::optional<std::string_view> raw_attr_value(std::string_view tag, std::string_view name) {
    const std::string key = std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    const std::size_t end = tag.find('"', begin);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(begin, end - begin);
}

}  // namespace

bool has_package_entry(const zip::Archive& package, std::string_view name) { return zip::zip_entry_exists(package, name); }

Result<std::string, PackageEntryError> read_package_entry(const zip::Archive& package, std::string_view name) {
    return zip::read_zip_entry(package, name);
}

std::vector<std::string> zip_entry_names(const zip::Archive& package) {
    std::vector<std::string> names;
    names.reserve(package.entries().size());
    for (const auto& entry : package.entries()) names.push_back(entry.name);
    return names;
}

std::optional<std::string> read_package_entry_opt(const zip::Archive& package, std::string_view name) {
    auto bytes = read_package_entry(package, name);
    if (bytes) return std::move(*bytes);
    // A part past the ceiling is most likely a decompression bomb: worth a line in the log even
    // though the read goes on without it.
    if (bytes.error().kind == zip::PackageReadError::Kind::EntryTooLarge) {
        log::warn("ondrel_slides::reader", "part opcional ignorada", {{"part", name}, {"error", bytes.error().message()}});
    }
    return std::nullopt;
}

std::optional<RelationshipMap> parse_rels_map(std::string_view bytes) {
    auto map = parse_rels(bytes);
    if (!map) return std::nullopt;
    return std::move(*map);
}

std::string template_part_name(std::string_view part_name) {
    const std::size_t slash = part_name.rfind('/');
    const std::size_t segment = slash == std::string_view::npos ? 0 : slash + 1;
    if (part_name.substr(segment).starts_with(template_part_prefix)) return std::string(part_name);
    std::string out(part_name.substr(0, segment));
    out.append(template_part_prefix).append(part_name.substr(segment));
    return out;
}

std::vector<OverridePair> override_entries_for_parts(std::string_view content_types,
                                                     const std::set<std::string, std::less<>>& wanted,
                                                     const std::set<std::string, std::less<>>& declared) {
    constexpr std::string_view marker = "<Override";
    std::vector<OverridePair> out;
    std::size_t at = content_types.find(marker);
    while (at != std::string_view::npos) {
        const std::size_t begin = at + marker.size();
        const std::size_t next = content_types.find(marker, begin);
        std::string_view piece = content_types.substr(begin, next == std::string_view::npos ? next : next - begin);
        at = next;
        piece = piece.substr(0, piece.find('>'));
        const auto part = raw_attr_value(piece, "PartName");
        const auto type = raw_attr_value(piece, "ContentType");
        if (!part || !type) continue;
        std::string_view bare = *part;
        while (bare.starts_with('/')) bare.remove_prefix(1);
        if (wanted.contains(bare)) {
            out.emplace_back(std::string(*part), std::string(*type));
            continue;
        }
        const std::string carried = template_part_name(bare);
        if (declared.contains(carried) || !wanted.contains(carried)) continue;
        out.emplace_back("/" + carried, std::string(*type));
    }
    return out;
}

std::optional<LayoutMeta> read_layout_meta(const zip::Archive& package, const LayoutEntry& entry,
                                           std::optional<std::string_view> theme) {
    auto bytes = read_package_entry(package, entry.part_name);
    if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
    const std::string_view text = *bytes;
    const std::size_t begin = text.find("<p:sldLayout");
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find('>', begin);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view start_tag = text.substr(begin, end - begin);
    LayoutMeta meta;
    meta.id = entry.id;
    constexpr std::string_view type_key = " type=\"";
    if (const std::size_t type = start_tag.find(type_key); type != std::string_view::npos) {
        const std::string_view value = start_tag.substr(type + type_key.size());
        meta.layout_type = std::string(value.substr(0, value.find('"')));
    }
    meta.background_xml = resolve_background_xml(text, theme);
    return meta;
}

}  // namespace ondrel::slides
