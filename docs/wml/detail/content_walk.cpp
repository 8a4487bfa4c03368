#include "docs/wml/detail/content_walk.hpp"

namespace ondrel::docs::wml::detail {
namespace {

void walk_inlines(const std::vector<ParagraphChild>& children, ContentVisitor& visitor) {
    for (const ParagraphChild& child : children) {
        visitor.inline_child(child);
        if (const auto* ins = std::get_if<Insertion>(&child.value)) {
            walk_inlines(ins->children, visitor);
        } else if (const auto* del = std::get_if<Deletion>(&child.value)) {
            walk_inlines(del->children, visitor);
        } else if (const auto* link = std::get_if<Hyperlink>(&child.value)) {
            walk_inlines(link->children, visitor);
        }
    }
}

}  // namespace

void walk_blocks(const std::vector<BlockChild>& blocks, ContentVisitor& visitor) {
    for (const BlockChild& block : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            visitor.paragraph(*p);
            walk_inlines(p->children, visitor);
        } else if (const auto* t = std::get_if<Table>(&block.value)) {
            visitor.table(*t);
            for (const TableRow& row : t->rows) {
                for (const TableCell& cell : row.cells) walk_blocks(cell.content, visitor);
            }
        } else if (const auto* s = std::get_if<StructuredDocumentTag>(&block.value)) {
            walk_blocks(s->content, visitor);
        }
    }
}

}  // namespace ondrel::docs::wml::detail
