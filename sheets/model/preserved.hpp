#pragma once
// What a workbook keeps of its source package that the model does not own (themes, media, the
// VBA project, external links, drawings the model does not read, ...), carried from open to save
// so that a saved file loses as little as possible. Never part of the JSON form.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondrel::sheets {

using Bytes = std::vector<std::uint8_t>;

// The bytes of one kept part, shared by every copy of the workbook that holds them (the live
// workbook, its opening snapshot, a reconciled copy): a picture of the file exists once in memory
// however many copies are made. The bytes never change; a new content replaces the buffer.
class SharedBytes {
public:
    SharedBytes() : bytes_(std::make_shared<const Bytes>()) {}
    SharedBytes(Bytes bytes) : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {}  // NOLINT: implicit

    const Bytes& get() const { return *bytes_; }
    operator const Bytes&() const { return *bytes_; }  // NOLINT: implicit
    const std::uint8_t* data() const { return bytes_->data(); }
    std::size_t size() const { return bytes_->size(); }
    bool empty() const { return bytes_->empty(); }
    Bytes::const_iterator begin() const { return bytes_->begin(); }
    Bytes::const_iterator end() const { return bytes_->end(); }

    bool same_buffer(const SharedBytes& other) const { return bytes_ == other.bytes_; }
    bool operator==(const SharedBytes& other) const { return same_buffer(other) || *bytes_ == *other.bytes_; }
    bool operator==(const Bytes& other) const { return *bytes_ == other; }

private:
    std::shared_ptr<const Bytes> bytes_;
};

struct ChartSidePart {
    std::string file_name;  // last "/" segment of the part's path (style1.xml, colors1.xml)
    Bytes bytes;
    std::optional<std::string> content_type;
    bool operator==(const ChartSidePart&) const = default;
};

struct ChartSideParts {
    Bytes rels_xml;
    std::vector<ChartSidePart> side_parts;
    bool operator==(const ChartSideParts&) const = default;
};

// The objects of a drawing that the writer rewrites for its charts: the other anchors, kept as
// XML text to be merged into the new drawing.
struct DrawingRemnant {
    std::vector<std::pair<std::string, std::string>> root_attributes;
    std::vector<std::optional<std::string>> anchors;  // absent: a chart frame the writer supplies
    std::vector<std::string> relationships;
    bool operator==(const DrawingRemnant&) const = default;
};

// Part paths have no leading "/"; Target texts are stored as written in the relationship parts;
// sheet indices are zero-based positions in workbook order.
struct PreservedParts {
    std::vector<std::string> external_link_parts;
    std::optional<Bytes> core_xml;
    std::optional<std::string> styles_xml;
    std::unordered_map<std::string, SharedBytes> parts;
    std::unordered_map<std::string, std::string> content_types;
    std::unordered_map<std::string, std::vector<std::string>> extra_relationships;
    std::unordered_map<std::uint64_t, std::string> sheet_vml_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_printer_settings_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_drawing_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_comments_targets;
    std::unordered_map<std::uint64_t, std::vector<std::string>> sheet_table_targets;
    std::unordered_map<std::string, ChartSideParts> chart_side_parts;
    std::unordered_map<std::uint64_t, DrawingRemnant> drawing_remnants;
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::int32_t, std::int32_t>>>
        legacy_comment_cells;
    bool operator==(const PreservedParts&) const = default;
};

}  // namespace ondrel::sheets
