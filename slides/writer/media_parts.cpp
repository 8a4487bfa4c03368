#include "slides/writer/media_parts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "slides/writer/package_parts.hpp"
#include "slides/writer/relationship_remap.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view media_log_target = "ondrel_slides::writer";
constexpr std::size_t max_file_name = 128;

std::size_t content_hash(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

bool is_safe_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::string relative_target(std::string_view part_name) {
    std::string_view rest = part_name;
    if (rest.starts_with("ppt/")) rest.remove_prefix(4);
    return fmt::format("../{}", rest);
}

// The extension of a file name when it is a plain token, else "bin".
std::string file_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size() || name.size() - dot - 1 > 10) return "bin";
    const std::string_view extension = name.substr(dot + 1);
    const bool plain = std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return plain ? std::string(extension) : "bin";
}

void register_picture_rel(std::string bytes, std::string_view mime, const std::optional<std::string>& svg_id,
                          const SaveBytesLookup& lookup, MediaRegistry& media, ImageRel rel, SlideMediaLists& lists) {
    const std::string extension = media_extension_for_mime(mime, bytes);
    rel.target = relative_target(media.register_picture(std::move(bytes), extension));
    if (svg_id && !svg_id->empty()) {
        if (auto svg = lookup(*svg_id)) {
            rel.svg_rid = std::string();
            rel.svg_target = relative_target(media.register_picture(std::move(*svg), "svg"));
        }
    }
    lists.images.push_back(std::move(rel));
}

void collect_picture(const Shape::Image& image, const SaveBytesLookup& lookup, SlideMediaLists& lists,
                     MediaRegistry& media) {
    if (!image.image_id.empty()) {
        if (auto bytes = lookup(image.image_id)) {
            register_picture_rel(std::move(*bytes), image.mime_type, image.svg_image_id, lookup, media,
                                 ImageRel{.rid = {}, .target = {}, .svg_rid = {}, .svg_target = {}, .lookup_key = {},
                                          .image_id = image.image_id},
                                 lists);
        } else {
            log::warn(media_log_target, "write_pptx: bytes da imagem não encontrados no resolver — omitindo do .pptx",
                      {{"image_id", image.image_id}, {"source", image.source_path_in_zip}});
        }
    }
    if (!image.media_kind) return;
    if (image.media_link_target) {
        lists.media.push_back(MediaRel{.rid = {}, .media_rid = {}, .target = *image.media_link_target,
                                       .kind = *image.media_kind, .external = true, .media_key = media_key_of(image)});
        return;
    }
    if (!image.media_filename || !image.media_id) return;
    auto bytes = lookup(*image.media_id);
    if (!bytes) {
        log::warn(media_log_target, "write_pptx: bytes da mídia não encontrados no resolver — omitindo do .pptx",
                  {{"media_id", *image.media_id}, {"filename", *image.media_filename}});
        return;
    }
    const std::string part = media.register_media(std::move(*bytes), *image.media_filename, *image.media_id);
    lists.media.push_back(MediaRel{.rid = {}, .media_rid = {}, .target = relative_target(part), .kind = *image.media_kind,
                                   .external = false, .media_key = media_key_of(image)});
}

void collect_custom_geometry(const Shape::CustomGeometry& shape, const SaveBytesLookup& lookup, SlideMediaLists& lists,
                             MediaRegistry& media) {
    if (!shape.blip_image_id || shape.blip_image_id->empty()) return;
    // Only a fill the kept markup refers to needs a relationship.
    const std::optional<std::size_t> blip = find_tag(shape.raw_xml, "<a:blip", 0);
    if (!blip) return;
    const std::size_t tag_end = shape.raw_xml.find('>', *blip);
    if (tag_end == std::string::npos ||
        std::string_view(shape.raw_xml).substr(*blip, tag_end - *blip).find("r:embed=\"") == std::string_view::npos) {
        return;
    }
    auto bytes = lookup(*shape.blip_image_id);
    if (!bytes) {
        log::warn(media_log_target,
                  "write_pptx: bytes do blipFill do custGeom não encontrados no resolver — forma sai sem imagem",
                  {{"image_id", *shape.blip_image_id}});
        return;
    }
    register_picture_rel(std::move(*bytes), shape.blip_mime.value_or("image/png"), shape.blip_svg_image_id, lookup, media,
                         ImageRel{.rid = {}, .target = {}, .svg_rid = {}, .svg_target = {},
                                  .lookup_key = shape.blip_image_id, .image_id = {}},
                         lists);
}

// The side part's name with the chart's number in place of the digits its stem ended with.
std::string numbered_side_name(std::string_view name, std::size_t number) {
    const std::size_t slash = name.rfind('/');
    const std::size_t file_start = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < file_start) dot = name.size();
    std::size_t stem_end = dot;
    while (stem_end > file_start && name[stem_end - 1] >= '0' && name[stem_end - 1] <= '9') --stem_end;
    return fmt::format("{}{}{}", name.substr(0, stem_end), number, name.substr(dot));
}

void replace_target(std::string& rels, std::string_view from, std::string_view to) {
    const std::string old_value = fmt::format("Target=\"{}\"", from);
    const std::string new_value = fmt::format("Target=\"{}\"", to);
    for (std::size_t at = rels.find(old_value); at != std::string::npos; at = rels.find(old_value, at + new_value.size())) {
        rels.replace(at, old_value.size(), new_value);
    }
}

// The element holding the tag that starts at `start`: through "/>" or its end tag.
std::size_t element_end_at(std::string_view xml, std::size_t start) {
    const std::size_t tag_end = tag_end_outside_quotes(xml, start);
    if (tag_end >= xml.size()) return xml.size();
    if (xml[tag_end - 1] == '/') return tag_end + 1;
    const std::size_t name_end = xml.find_first_of(" \t\r\n/>", start + 1);
    const std::string closing = fmt::format("</{}>", xml.substr(start + 1, name_end - start - 1));
    const std::size_t close = xml.find(closing, tag_end);
    return close == std::string_view::npos ? xml.size() : close + closing.size();
}

// A chart relationship to a part the package will not hold (an embedded workbook, a drawing of
// the opened file) would make the package refer to nothing: the relationship and the chart's
// element that uses it are left out, and the chart keeps its cached values.
void drop_missing_chart_targets(ChartPackagePart& part, const std::set<std::string, std::less<>>& written) {
    std::string& rels = *part.rels;
    std::set<std::string, std::less<>> dropped;
    for (const RelationshipEntry& rel : parse_relationship_list(rels)) {
        std::string_view target = rel.target;
        if (target.starts_with("./")) target.remove_prefix(2);
        if (rel.external || written.contains(target)) continue;
        dropped.insert(rel.id);
        log::warn(media_log_target, "write_pptx: part ligada ao chart ausente — referência omitida",
                  {{"part", part.part_name}, {"target", rel.target}});
    }
    if (dropped.empty()) return;
    const auto remove_elements = [](std::string& xml, std::string_view tag, std::string_view attribute,
                                    const std::set<std::string, std::less<>>& ids) {
        for (auto at = find_tag(xml, tag, 0); at;) {
            const std::size_t end = element_end_at(xml, *at);
            const auto value = decoded_attr_value(std::string_view(xml).substr(*at, tag_end_outside_quotes(xml, *at) - *at), attribute);
            if (value && ids.contains(*value)) {
                xml.erase(*at, end - *at);
                at = find_tag(xml, tag, *at);
            } else {
                at = find_tag(xml, tag, *at + 1);
            }
        }
    };
    remove_elements(rels, "<Relationship", "Id", dropped);
    for (const std::string_view tag : {"<c:externalData", "<c:userShapes"}) remove_elements(part.xml, tag, "r:id", dropped);
}

void collect_chart(const Shape::Chart& chart, std::vector<ChartPackagePart>& charts, SlideMediaLists& lists) {
    if (chart.chart_xml_raw.empty()) {
        log::warn(media_log_target, "write_pptx: chart sem XML cru — omitindo do .pptx", {{"chart_path", chart.chart_xml_path}});
        return;
    }
    const std::size_t number = charts.size() + 1;
    ChartPackagePart part{.part_name = fmt::format("ppt/charts/chart{}.xml", number), .xml = chart.chart_xml_raw,
                          .rels_part_name = {}, .rels = chart.chart_rels_raw, .sidecars = {}};
    if (part.rels) part.rels_part_name = fmt::format("ppt/charts/_rels/chart{}.xml.rels", number);
    std::set<std::string, std::less<>> names;
    for (const ChartSidecar& sidecar : chart.chart_sidecars) {
        if (!is_safe_part_path(sidecar.part_name)) {
            log::warn(media_log_target, "write_pptx: nome de part auxiliar do chart inseguro — omitida",
                      {{"part", sidecar.part_name}});
            continue;
        }
        std::string name = numbered_side_name(sidecar.part_name, number);
        if (names.contains(name)) name = fmt::format("{}_{}", names.size(), name);
        names.insert(name);
        if (part.rels) replace_target(*part.rels, sidecar.part_name, name);
        ChartSidecar renamed = sidecar;
        renamed.part_name = std::move(name);
        part.sidecars.push_back(std::move(renamed));
    }
    if (part.rels) drop_missing_chart_targets(part, names);
    lists.charts.push_back(ChartRel{.rid = {}, .target = fmt::format("../charts/chart{}.xml", number)});
    charts.push_back(std::move(part));
}

}  // namespace

bool is_safe_part_file_name(std::string_view name) {
    return !name.empty() && name.size() <= max_file_name && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), is_safe_name_char);
}

bool is_safe_part_path(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (!is_safe_part_file_name(path.substr(start, slash - start))) return false;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> MediaRegistry::find_equal(std::string_view bytes, std::size_t hash) const {
    const auto [first, last] = by_content_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const MediaPart& part = parts_[it->second];
        if (part.bytes.size() == bytes.size() && part.bytes == bytes) return part.part_name;
    }
    return std::nullopt;
}

std::string MediaRegistry::add(std::string name, std::string bytes, std::size_t hash) {
    taken_.insert(name);
    by_content_.emplace(hash, parts_.size());
    parts_.push_back(MediaPart{name, std::move(bytes)});
    return name;
}

std::string MediaRegistry::register_picture(std::string bytes, std::string_view extension) {
    const std::size_t hash = content_hash(bytes);
    if (auto existing = find_equal(bytes, hash)) return *existing;
    for (std::size_t n = parts_.size() + 1;; ++n) {
        std::string name = fmt::format("ppt/media/image{}.{}", n, extension);
        if (!taken_.contains(name)) return add(std::move(name), std::move(bytes), hash);
    }
}

std::string MediaRegistry::register_media(std::string bytes, std::string_view file_name, std::string_view media_id) {
    const std::size_t hash = content_hash(bytes);
    if (is_safe_part_file_name(file_name)) {
        std::string name = fmt::format("ppt/media/{}", file_name);
        if (!taken_.contains(name)) return add(std::move(name), std::move(bytes), hash);
        const auto same = std::find_if(parts_.begin(), parts_.end(), [&](const MediaPart& p) { return p.part_name == name; });
        if (same != parts_.end() && same->bytes == bytes) return name;
    }
    const std::string extension = file_extension(file_name);
    const bool id_is_safe = is_safe_part_file_name(media_id) && media_id.find('.') == std::string_view::npos;
    for (std::size_t n = 0;; ++n) {
        const std::string stem = id_is_safe ? fmt::format("media_{}", media_id) : fmt::format("media{}", parts_.size() + 1);
        std::string name = n == 0 ? fmt::format("ppt/media/{}.{}", stem, extension)
                                  : fmt::format("ppt/media/{}_{}.{}", stem, n, extension);
        if (!taken_.contains(name)) return add(std::move(name), std::move(bytes), hash);
        const auto same = std::find_if(parts_.begin(), parts_.end(), [&](const MediaPart& p) { return p.part_name == name; });
        if (same != parts_.end() && same->bytes == bytes) return name;
    }
}

std::string media_extension_for_mime(std::string_view mime, std::string_view bytes) {
    static constexpr std::pair<std::string_view, std::string_view> known[] = {
        {"image/png", "png"},  {"image/jpg", "jpeg"},   {"image/jpeg", "jpeg"}, {"image/gif", "gif"},
        {"image/bmp", "bmp"},  {"image/emf", "emf"},    {"image/x-emf", "emf"}, {"image/wmf", "wmf"},
        {"image/x-wmf", "wmf"}, {"image/webp", "webp"}, {"image/tiff", "tiff"}, {"image/svg+xml", "svg"},
    };
    for (const auto& [type, extension] : known) {
        if (mime == type) return std::string(extension);
    }
    return std::string(image_extension(bytes));
}

void collect_shape_media(const std::vector<Shape>& shapes, const SaveBytesLookup& lookup, SlideMediaLists& lists,
                         MediaRegistry& media, std::vector<ChartPackagePart>& charts) {
    for (const Shape& shape : shapes) {
        if (const auto* image = std::get_if<Shape::Image>(&shape.value)) {
            collect_picture(*image, lookup, lists, media);
        } else if (const auto* custom = std::get_if<Shape::CustomGeometry>(&shape.value)) {
            collect_custom_geometry(*custom, lookup, lists, media);
        } else if (const auto* chart = std::get_if<Shape::Chart>(&shape.value)) {
            collect_chart(*chart, charts, lists);
        } else if (const auto* group = std::get_if<Shape::Group>(&shape.value)) {
            collect_shape_media(group->children, lookup, lists, media, charts);
        }
    }
}

}  // namespace ondrel::slides
