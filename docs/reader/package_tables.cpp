#include "docs/reader/package_tables.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "core/text/ascii.hpp"
#include "core/zip/archive.hpp"
#include "docs/image/image_cache.hpp"

namespace ondrel::docs::reader {
namespace {

constexpr std::uint64_t kEntryCeiling = std::uint64_t{1} << 30;

bool starts_with_bytes(std::string_view bytes, std::size_t at, std::string_view prefix) {
    return bytes.size() >= at + prefix.size() && bytes.substr(at, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The value of ` name="..."` or ` name='...'` in one relationship's attribute text, as written.
std::optional<std::string> rel_attribute(std::string_view attributes, std::string_view name) {
    for (std::size_t from = 0;;) {
        const auto at = attributes.find(name, from);
        if (at == std::string_view::npos) return std::nullopt;
        from = at + 1;
        const bool boundary = at == 0 || attributes[at - 1] == ' ' || attributes[at - 1] == '\t' ||
                              attributes[at - 1] == '\n' || attributes[at - 1] == '\r';
        std::size_t p = at + name.size();
        if (!boundary || p >= attributes.size() || attributes[p] != '=') continue;
        ++p;
        if (p >= attributes.size() || (attributes[p] != '"' && attributes[p] != '\'')) continue;
        const char quote = attributes[p];
        const auto close = attributes.find(quote, p + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(attributes.substr(p + 1, close - p - 1));
    }
}

std::optional<std::string> read_entry(const zip::Archive& archive, std::size_t index) {
    auto prefix = archive.read_up_to(index, kEntryCeiling);
    if (!prefix || !prefix->complete) return std::nullopt;
    return std::move(prefix->bytes);
}

struct PartRels {
    ImageRels images;
    HyperlinkRels hyperlinks;
    std::size_t declared = 0;
};

PartRels read_part_rels(std::string_view text, PackageTables& tables) {
    PartRels out;
    constexpr std::string_view kOpen = "<Relationship ";
    auto at = text.find(kOpen);
    while (at != std::string_view::npos) {
        const std::size_t begin = at + kOpen.size();
        const auto next = text.find(kOpen, begin);
        std::string_view piece = text.substr(begin, next == std::string_view::npos ? std::string_view::npos : next - begin);
        if (const auto gt = piece.find('>'); gt != std::string_view::npos) piece = piece.substr(0, gt);
        const std::string attributes = " " + std::string(piece);
        at = next;
        auto id = rel_attribute(attributes, "Id");
        auto target = rel_attribute(attributes, "Target");
        auto type = rel_attribute(attributes, "Type");
        if (!id || !target || !type) continue;
        ++out.declared;
        if (type->size() >= 10 && ends_with(*type, "/hyperlink")) {
            // A hyperlink without TargetMode is not a link to an address the reader can follow.
            if (rel_attribute(attributes, "TargetMode")) out.hyperlinks[*id] = xml::unescape(*target);
            continue;
        }
        if (rel_attribute(attributes, "TargetMode") == "External") continue;
        if (type->size() < 6 || !ends_with(*type, "/image")) continue;
        std::string path = normalize_media_path(*target);
        const auto media = tables.media_by_path.find(path);
        if (media == tables.media_by_path.end()) continue;
        std::string key = docx_media_key(*id, media->second);
        tables.media_bytes[key] = media->second;
        out.images[*id] = ImageRel{std::move(path), std::move(key)};
    }
    return out;
}

}  // namespace

std::string normalize_media_path(std::string_view target) {
    std::string path(target);
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto first = path.find_first_not_of('/');
    path.erase(0, first == std::string::npos ? path.size() : first);
    if (path.starts_with("word/")) path.erase(0, 5);
    return "word/" + path;
}

bool picture_signature(std::string_view bytes) {
    static constexpr std::array<std::string_view, 8> kLeading = {
        std::string_view("\x89PNG\r\n\x1a\n", 8), std::string_view("\xFF\xD8\xFF", 3), "GIF87a", "GIF89a", "BM",
        std::string_view("II*\0", 4),            std::string_view("MM\0*", 4),        std::string_view("\0\0\1\0", 4),
    };
    for (std::string_view lead : kLeading) {
        if (starts_with_bytes(bytes, 0, lead)) return true;
    }
    return starts_with_bytes(bytes, 0, "RIFF") && starts_with_bytes(bytes, 8, "WEBP");
}

PackageTables read_package_tables(std::string_view package) {
    PackageTables tables;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return tables;
    const auto entries = archive->entries();

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (name.size() <= 10 || !name.starts_with("word/media/")) continue;
        auto bytes = read_entry(*archive, i);
        if (!bytes || !picture_signature(*bytes)) continue;
        tables.media_by_path[normalize_media_path(name)] = std::move(*bytes);
    }

    struct RelsPart {
        std::string part;
        std::string bytes;
    };
    std::vector<RelsPart> rels;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].name;
        if (name.size() < 16 || !name.starts_with("word/_rels/") || !ends_with(name, ".rels")) continue;
        auto bytes = read_entry(*archive, i);
        if (!bytes) continue;
        rels.push_back({"word/" + name.substr(11, name.size() - 16), std::move(*bytes)});
    }
    // The main document's relationships come last so that they win in the merged table.
    std::stable_sort(rels.begin(), rels.end(), [](const RelsPart& a, const RelsPart& b) {
        return (a.part == kMainPart) < (b.part == kMainPart);
    });
    for (RelsPart& part : rels) {
        if (!text::is_valid_utf8(part.bytes)) continue;
        PartRels read = read_part_rels(part.bytes, tables);
        for (const auto& [id, rel] : read.images) tables.merged_image_rels[id] = rel;
        if (read.declared == 0) continue;
        tables.image_rels_by_part[part.part] = std::move(read.images);
        tables.hyperlink_rels_by_part[part.part] = std::move(read.hyperlinks);
    }
    return tables;
}

const ImageRels& image_rels_of(const PackageTables& tables, std::string_view part) {
    const auto found = tables.image_rels_by_part.find(part);
    return found == tables.image_rels_by_part.end() ? tables.merged_image_rels : found->second;
}

const HyperlinkRels& hyperlink_rels_of(const PackageTables& tables, std::string_view part,
                                       const HyperlinkRels& fallback) {
    const auto found = tables.hyperlink_rels_by_part.find(part);
    return found == tables.hyperlink_rels_by_part.end() ? fallback : found->second;
}

ListKinds list_kinds(const wml::Numbering& numbering) {
    std::map<std::int64_t, ListKind> by_abstract;
    for (const wml::AbstractNumbering& abstract : numbering.abstract_numberings) {
        const wml::NumberingLevel* first = nullptr;
        for (const wml::NumberingLevel& level : abstract.levels) {
            if (level.level == 0) {
                first = &level;
                break;
            }
        }
        if (first == nullptr && !abstract.levels.empty()) first = &abstract.levels.front();
        const bool bullet = first != nullptr && first->format && text::equals_ignoring_ascii_case(*first->format, "bullet");
        by_abstract[abstract.id] = bullet ? ListKind::Bullet : ListKind::Numbered;
    }
    ListKinds kinds;
    for (const wml::NumberingInstance& instance : numbering.instances) {
        if (instance.id < 0) continue;
        const auto kind = by_abstract.find(instance.abstract_id);
        if (kind != by_abstract.end()) kinds[static_cast<std::uint64_t>(instance.id)] = kind->second;
    }
    return kinds;
}

NumberingLevel read_numbering_level(const wml::NumberingLevel& level) {
    NumberingLevel out;
    out.level = level.level >= 0 && level.level < 256 ? static_cast<std::uint8_t>(level.level) : 0;
    out.format = level.format.value_or("decimal");
    out.text = level.text.value_or("");
    out.start = level.start && *level.start >= 0 ? static_cast<std::uint32_t>(*level.start) : 1;
    if (level.indentation) {
        auto fit = [](std::optional<std::int64_t> v) -> std::optional<std::int32_t> {
            if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
                return std::nullopt;
            }
            return static_cast<std::int32_t>(*v);
        };
        Indent indent;
        indent.left = fit(level.indentation->start);
        indent.right = fit(level.indentation->end);
        // One special indentation: hanging wins over first line.
        if (level.indentation->hanging) indent.hanging = fit(level.indentation->hanging);
        else indent.first_line = fit(level.indentation->first_line);
        if (indent.left || indent.right || indent.first_line || indent.hanging) out.indent = indent;
    }
    switch (level.suffix) {
        case wml::LevelSuffix::Tab: out.suffix = "tab"; break;
        case wml::LevelSuffix::Space: out.suffix = "space"; break;
        case wml::LevelSuffix::Nothing: out.suffix = "nothing"; break;
    }
    if (level.restart && *level.restart >= 0 && *level.restart <= std::numeric_limits<std::uint32_t>::max()) {
        out.restart = static_cast<std::uint32_t>(*level.restart);
    }
    return out;
}

NumberingTable numbering_levels(const wml::Numbering& numbering) {
    std::map<std::int64_t, std::vector<NumberingLevel>> by_abstract;
    for (const wml::AbstractNumbering& abstract : numbering.abstract_numberings) {
        std::vector<NumberingLevel> levels;
        levels.reserve(abstract.levels.size());
        for (const wml::NumberingLevel& level : abstract.levels) levels.push_back(read_numbering_level(level));
        by_abstract[abstract.id] = std::move(levels);
    }
    NumberingTable table;
    for (const wml::NumberingInstance& instance : numbering.instances) {
        const auto levels = by_abstract.find(instance.abstract_id);
        if (instance.id < 0 || levels == by_abstract.end() || levels->second.empty()) continue;
        table[static_cast<std::uint64_t>(instance.id)] = levels->second;
    }
    return table;
}

}  // namespace ondrel::docs::reader
