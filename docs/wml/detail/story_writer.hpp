#pragma once
// Writes the content of one story part (the document body, the header or the footer) as
// WordprocessingML, collecting the relationships and media that the content needs.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/wml/builder.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::wml::detail {

enum class StoryKind : std::uint8_t { Body, Header, Footer };

// Counters shared by all parts of one package, so that drawing and revision ids stay unique.
struct IdCounters {
    std::uint32_t drawing = 0;
    std::uint64_t revision = 0;
};

class StoryWriter {
public:
    StoryWriter(StoryKind kind, std::string part_name,
                const std::map<std::string, std::string>& pictures, IdCounters& ids);

    void blocks(const std::vector<BlockChild>& blocks);
    void section(const SectionProperties& section);

    std::string& xml() { return xml_; }
    // The relationships the content names (hyperlinks, pictures), in first-use order.
    const std::vector<Relationship>& relationships() const { return relationships_; }
    // Media entries the content needs: entry name to bytes.
    const std::map<std::string, std::string>& media() const { return media_; }
    const std::optional<BuildError>& error() const { return error_; }

private:
    void block(const BlockChild& block);
    void paragraph(const Paragraph& paragraph);
    void paragraph_properties(const ParagraphProperties& properties);
    void inline_children(const std::vector<ParagraphChild>& children);
    void run(const Run& run);
    void run_properties(const RunProperties& properties);
    void drawing(const Drawing& drawing);
    void table(const Table& table);
    void cell(const TableCell& cell, std::int64_t default_width);
    void sdt(const StructuredDocumentTag& sdt);
    void relationship(std::string id, std::string_view type, std::string target, TargetMode mode);
    void fail(std::string message);

    StoryKind kind_;
    std::string part_name_;
    const std::map<std::string, std::string>& pictures_;
    IdCounters& ids_;
    std::string xml_;
    std::vector<Relationship> relationships_;
    std::map<std::string, std::string> media_;
    std::optional<BuildError> error_;
};

inline constexpr std::string_view kHyperlinkRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::string_view kImageRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

}  // namespace ondrel::docs::wml::detail
