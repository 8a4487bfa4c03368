#pragma once
// Writes the content of one story part (the document body, the header or the footer) as
// WordprocessingML, collecting the relationships and media that the content needs.
#include <cstdint>
#include <functional>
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

// The builder owns the header and footer references of every section it writes: a section
// read from a file names relationships of that file, which mean nothing (or something else) in
// the package being built. The relationship ids of the builder's own default header and footer.
struct SectionReferences {
    std::optional<std::string> header;
    std::optional<std::string> footer;
};

// w:rPr with the properties in schema order; nothing when there are none.
void append_run_properties(std::string& out, const RunProperties& properties);

// w:pPr with the properties in schema order; nothing when there are none. `section` writes the
// paragraph's section properties in their place when the paragraph has them.
void append_paragraph_properties(std::string& out, const ParagraphProperties& properties,
                                 const std::function<void(const SectionProperties&)>& section);

class StoryWriter {
public:
    StoryWriter(StoryKind kind, std::string part_name,
                const std::map<std::string, std::string>& pictures, IdCounters& ids);

    void set_section_references(SectionReferences references) { references_ = std::move(references); }
    void blocks(const std::vector<BlockChild>& blocks);
    // The section properties that end a paragraph or (`last`) the body. The body's last section
    // names the builder's header and footer; another section names them only where it named a
    // default header or footer itself (elsewhere it inherits, as before), and first-page and
    // even-page references go, since the builder writes no such parts.
    void section(const SectionProperties& section, bool last = false);

    std::string& xml() { return xml_; }
    // The relationships the content names (hyperlinks, pictures), in first-use order.
    const std::vector<Relationship>& relationships() const { return relationships_; }
    // Media entries the content needs: entry name to bytes.
    const std::map<std::string, std::string>& media() const { return media_; }
    const std::optional<BuildError>& error() const { return error_; }

private:
    void block(const BlockChild& block);
    void paragraph(const Paragraph& paragraph);
    void inline_children(const std::vector<ParagraphChild>& children);
    void run(const Run& run);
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
    SectionReferences references_;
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
