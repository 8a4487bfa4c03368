#pragma once
// Relationship parts of a presentation package and the small helpers that follow them: the
// relationship map of one part (in document order, so that "the first relationship of a type"
// is the same on every run), the name of a part's relationships part, the relationship id an
// element carries, custom-show slides, the content id of picture and media bytes, and the
// content type of a picture by its name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "slides/error.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::slides {

struct RelEntry {
    std::string target;    // entity-decoded, otherwise as stored
    std::string rel_type;  // the full relationship type URI
    bool external = false;

    bool operator==(const RelEntry&) const = default;
};

// Relationship id to entry. Iteration is document order; a repeated id replaces the entry in
// the place of its first occurrence.
class RelationshipMap {
public:
    using Item = std::pair<std::string, RelEntry>;

    void insert(std::string id, RelEntry entry);
    const RelEntry* find(std::string_view id) const;
    // The first relationship, in document order, whose type ends with "/" + kind.
    const Item* first_of_type(std::string_view kind) const;
    const std::vector<Item>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Whether a relationship type URI ends with "/" + kind ("slide", "image", "theme" ...).
bool rel_type_is(std::string_view rel_type, std::string_view kind);

// Fails only on malformed XML, with the reader's message after xml_reader_prefix.
Result<RelationshipMap, std::string> parse_rels(std::string_view bytes);
// ppt/slides/slide3.xml gives ppt/slides/_rels/slide3.xml.rels.
std::string rels_part_path(std::string_view part_name);
// The relationships of a part. A relationships part the archive cannot open reads as empty; one
// that opens but cannot be read or parsed is the package error (Xml names the part).
Result<RelationshipMap, PptxReadError> read_part_rels(const zip::Archive& archive, std::string_view rels_name);

// A prefixed id attribute (r:id) wins over a plain id, whatever their order.
std::optional<std::string> read_rel_id_attr(const xml::Event& tag);

// Relationship id of each slide of p:sldIdLst to its 0-based place in that list.
using SlidePositionMap = std::unordered_map<std::string, std::uint32_t>;
void add_custom_show_slide(CustomShow* show, const xml::Event& sld_tag, const SlidePositionMap& positions);

// 16 lower-case hexadecimal digits: the first 8 bytes of the SHA-256 digest.
std::string short_sha256_hex(std::string_view bytes);
// By the name's ending only; "application/octet-stream" when unknown.
std::string image_content_type_for_name(std::string_view name);

}  // namespace ondrel::slides
