#pragma once
// The model-to-package writer: a Document becomes the package builder's tree (body, numbering,
// default header and footer, pictures) and from there the base package that the later save
// stages finish. Blocks the builder cannot express become marker paragraphs (style id
// "RawXmlMarker" + n) or marker texts whose data wait in the per-thread tables of
// writer_state.hpp; collect_marker_blocks gives the blocks behind the body's marker paragraphs.
//
// Writing never fails on content: a picture without bytes becomes an italic "[imagem: ...]" text
// with a fidelity entry, and blocks a cell, header or footer cannot hold become empty paragraphs
// or are skipped, with a warning.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/model/document.hpp"
#include "docs/wml/builder.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::writer {

enum class Story : std::uint8_t { Body, Cell, Header, Footer };

// One block of the body appended to `out`; `counter` numbers the marker paragraphs in document
// order, nested tables included.
void write_body_blocks(std::vector<wml::BlockChild>& out, const Block& block, std::uint64_t& counter);
// A table with its rows and cells; a body table passes the body's counter, a table in a header
// or footer none (its raw blocks become empty paragraphs).
wml::Table write_cell_blocks(const docs::Table& table, std::uint64_t* counter);
wml::CellBorders cell_borders_from_model(const TableCellBorders& borders);
// One block of a header or footer, with the part's own marker counter.
void write_header_footer_blocks(std::vector<wml::BlockChild>& out, const Block& block, std::uint64_t& counter,
                                Story story);

// Abstract numberings 1 (bullets) and 2 (decimal), three levels each.
wml::AbstractNumbering bullet_abstract_numbering();
wml::AbstractNumbering decimal_abstract_numbering();
wml::AbstractNumbering abstract_numbering_from_levels(std::int64_t id, const std::vector<NumberingLevel>& levels);
// The document's own list definitions (ids of 1000 or more that lists use), ascending by id.
std::vector<std::pair<std::uint64_t, std::vector<NumberingLevel>>> custom_list_numberings(const Document& document);

// The writing sequence: state reset, numbering definitions, body, default header and footer.
wml::PackageBuilder write_document(const Document& document);
// write_document packed as a ZIP archive.
Result<std::string, wml::BuildError> write_docx_base(const Document& document);

}  // namespace ondrel::docs::writer
