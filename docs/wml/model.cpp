// Out-of-line parts of the object-model tree: the comparisons of the recursive records (the
// child types are complete only here).
#include "docs/wml/model.hpp"

namespace ondrel::docs::wml {

bool Insertion::operator==(const Insertion&) const = default;
bool Deletion::operator==(const Deletion&) const = default;
bool Hyperlink::operator==(const Hyperlink&) const = default;
bool ParagraphChild::operator==(const ParagraphChild&) const = default;
bool Paragraph::operator==(const Paragraph&) const = default;
bool TableCell::operator==(const TableCell&) const = default;
bool TableRow::operator==(const TableRow&) const = default;
bool Table::operator==(const Table&) const = default;
bool StructuredDocumentTag::operator==(const StructuredDocumentTag&) const = default;
bool BlockChild::operator==(const BlockChild&) const = default;
bool HeaderFooter::operator==(const HeaderFooter&) const = default;
bool Body::operator==(const Body&) const = default;

bool StructuredDocumentTag::is_table_of_contents() const {
    return properties.doc_part_gallery == "Table of Contents";
}

}  // namespace ondrel::docs::wml
