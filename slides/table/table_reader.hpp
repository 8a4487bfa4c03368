#pragma once
// The DrawingML table of a slide's graphic frame (a:tbl) read into the model's columns, rows and
// cells. Cell text bodies go through a callback (the shape reader's own text-body reader); the
// table's tblPr and each cell's tcPr travel as raw XML, written back unchanged on save.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/xml/reader.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

struct ParsedTable {
    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;
    std::optional<std::string> tbl_pr_xml;

    bool operator==(const ParsedTable&) const = default;
};

// Takes the XML of one txBody and returns its paragraphs.
using CellTextReader = std::function<std::vector<Paragraph>(std::string_view)>;

// `xml` is one a:tbl element; prefixes need not be declared. Fails only on malformed XML.
Result<ParsedTable, std::string> read_table(std::string_view xml, const CellTextReader& read_text_body);

// The value of the first attribute with that local name, as written (entities not decoded).
std::optional<std::string> attr_value_raw(const xml::Event& tag, std::string_view name);
// The same, with the five named entities decoded once.
std::optional<std::string> attr_value_unescaped(const xml::Event& tag, std::string_view name);

}  // namespace ondrel::slides
