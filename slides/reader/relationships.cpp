// Relationship parts and content ids. parse_rels is the one reader of a .rels part for the
// presentation readers: it fails on malformed XML so that a slide with broken relationships is
// reported instead of silently losing its pictures and links.
#include "slides/reader/relationships.hpp"

#include "core/hash/sha256.hpp"
#include "core/text/ascii.hpp"
#include "core/zip/package.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/raw_capture.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {

void RelationshipMap::insert(std::string id, RelEntry entry) {
    if (const auto found = index_.find(id); found != index_.end()) {
        items_[found->second].second = std::move(entry);
        return;
    }
    index_.emplace(id, items_.size());
    items_.emplace_back(std::move(id), std::move(entry));
}

const RelEntry* RelationshipMap::find(std::string_view id) const {
    const auto found = index_.find(std::string(id));
    return found == index_.end() ? nullptr : &items_[found->second].second;
}

const RelationshipMap::Item* RelationshipMap::first_of_type(std::string_view kind) const {
    for (const Item& item : items_) {
        if (rel_type_is(item.second.rel_type, kind)) return &item;
    }
    return nullptr;
}

bool rel_type_is(std::string_view rel_type, std::string_view kind) {
    return rel_type.size() > kind.size() && rel_type.ends_with(kind) && rel_type[rel_type.size() - kind.size() - 1] == '/';
}

Result<RelationshipMap, std::string> parse_rels(std::string_view bytes) {
    RelationshipMap map;
    xml::Reader reader(bytes, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event) return std::unexpected(std::string(xml_reader_prefix) + ": " + event.error().message());
        if (event->kind == xml::EventKind::EndOfInput) return map;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        if (xml_local_name(event->name) != "Relationship") continue;
        std::optional<std::string> id;
        std::optional<std::string> type;
        std::optional<std::string> target;
        bool external = false;
        auto cursor = event->attributes();
        while (auto next = cursor.next()) {
            if (!*next) continue;
            auto value = decode_xml_entities((*next)->raw_value);
            if (!value) continue;
            const std::string_view name = xml_local_name((*next)->name);
            if (name == "Id") id = std::move(value);
            else if (name == "Type") type = std::move(value);
            else if (name == "Target") target = std::move(value);
            else if (name == "TargetMode") external = text::equals_ignoring_ascii_case(*value, "External");
        }
        if (id && type && target) map.insert(std::move(*id), RelEntry{std::move(*target), std::move(*type), external});
    }
}

std::string rels_part_path(std::string_view part_name) {
    const std::size_t slash = part_name.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part_name) + ".rels";
    return std::string(part_name.substr(0, slash)) + "/_rels/" + std::string(part_name.substr(slash + 1)) + ".rels";
}

Result<RelationshipMap, PptxReadError> read_part_rels(const zip::Archive& archive, std::string_view rels_name) {
    if (!zip::zip_entry_exists(archive, rels_name)) return RelationshipMap{};
    auto bytes = zip::read_zip_entry(archive, rels_name);
    if (!bytes) return std::unexpected(PptxReadError{PptxReadError::Zip{std::move(bytes.error())}});
    auto map = parse_rels(*bytes);
    if (!map) return std::unexpected(PptxReadError{PptxReadError::Xml{std::string(rels_name), std::move(map.error())}});
    return std::move(*map);
}

std::optional<std::string> read_rel_id_attr(const xml::Event& tag) {
    std::optional<std::string> plain;
    bool plain_seen = false;
    auto cursor = tag.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        const std::string_view name = (*next)->name;
        if (xml_local_name(name) != "id") continue;
        if (name.find(':') != std::string_view::npos) return decode_xml_entities((*next)->raw_value);
        if (!plain_seen) {
            plain_seen = true;
            plain = decode_xml_entities((*next)->raw_value);
        }
    }
    return plain;
}

void add_custom_show_slide(CustomShow* show, const xml::Event& sld_tag, const SlidePositionMap& positions) {
    if (show == nullptr) return;
    const auto id = read_rel_id_attr(sld_tag);
    if (!id) return;
    const auto found = positions.find(*id);
    if (found == positions.end()) return;
    show->slide_indices.push_back(found->second);
}

std::string short_sha256_hex(std::string_view bytes) { return hash::sha256_hex(bytes).substr(0, 16); }

std::string image_content_type_for_name(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    if (lower.size() < 4) return "application/octet-stream";
    static constexpr std::pair<std::string_view, std::string_view> endings[] = {
        {".png", "image/png"},  {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".bmp", "image/bmp"},  {".svg", "image/svg+xml"},  {".webp", "image/webp"},
    };
    for (const auto& [ending, type] : endings) {
        if (std::string_view(lower).ends_with(ending)) return std::string(type);
    }
    return "application/octet-stream";
}

}  // namespace ondrel::slides
