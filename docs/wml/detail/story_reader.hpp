#pragma once
// Reads the content of one story part (the document body, a header or a footer) into the object
// model: block children with their paragraphs, runs, tables and content controls.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/xml/xml_error.hpp"
#include "docs/wml/detail/ns_reader.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::wml::detail {

// Tables and block content controls nested deeper than this are skipped whole: what a reader
// builds from them recurses, and no document a person wrote nests anywhere near it.
inline constexpr std::size_t kMaxBlockNesting = 32;
// Hyperlinks, insertions and deletions nested inside each other deeper than this are skipped.
inline constexpr std::size_t kMaxInlineNesting = 16;

class StoryReader {
public:
    // `hyperlink_target` gives the target of a relationship id of the part ("" when none).
    StoryReader(NsReader& reader, std::function<std::string(std::string_view)> hyperlink_target);

    // Reads the children of the element whose start tag was just read, up to its end tag. With
    // `section` set, a w:sectPr child is read into it (the body's own section properties);
    // otherwise it is reported as an other block.
    Result<std::vector<BlockChild>, xml::XmlError> blocks(std::optional<SectionProperties>* section);

    // Tables, content controls and inline wrappers skipped for nesting too deep.
    std::uint64_t skipped() const { return skipped_; }

    // The children of the w:pPr or w:rPr whose start tag was just read, up to its end tag (also
    // for the properties of styles and numbering levels).
    Result<void, xml::XmlError> paragraph_properties(ParagraphProperties& out);
    Result<void, xml::XmlError> run_properties(RunProperties& out);

private:
    Result<void, xml::XmlError> block_children(std::vector<BlockChild>& out, std::size_t nesting,
                                               std::optional<SectionProperties>* section);
    Result<void, xml::XmlError> block_child(const xml::Event& tag, std::vector<BlockChild>& out,
                                            std::size_t nesting, std::optional<SectionProperties>* section);
    Result<Paragraph, xml::XmlError> paragraph(const xml::Event& start);
    Result<void, xml::XmlError> inline_children(std::vector<ParagraphChild>& out, std::size_t nesting);
    Result<std::optional<ParagraphChild>, xml::XmlError> inline_child(const xml::Event& tag,
                                                                      std::size_t nesting);
    Result<Run, xml::XmlError> run(const xml::Event& start);
    Result<Drawing, xml::XmlError> drawing(const xml::Event& start);
    Result<SectionProperties, xml::XmlError> section_properties(const xml::Event& start);
    Result<Table, xml::XmlError> table(const xml::Event& start, std::size_t nesting);
    Result<void, xml::XmlError> table_rows(Table& table, std::size_t nesting);
    Result<void, xml::XmlError> row_cells(TableRow& row, std::size_t nesting);
    Result<TableCell, xml::XmlError> cell(const xml::Event& start, std::size_t nesting);
    Result<void, xml::XmlError> cell_properties(TableCellProperties& out);
    Result<StructuredDocumentTag, xml::XmlError> sdt(const xml::Event& start, std::size_t nesting);
    Result<void, xml::XmlError> sdt_properties(SdtProperties& out);

    NsReader& r_;
    std::function<std::string(std::string_view)> hyperlink_target_;
    std::uint64_t skipped_ = 0;
};

}  // namespace ondrel::docs::wml::detail
