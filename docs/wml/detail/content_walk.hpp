#pragma once
// Walks an object-model story at any depth: every paragraph, table and paragraph child (inside
// hyperlinks, insertions and deletions too), in document order. The builder collects fonts,
// style ids and relationship ids with it.
#include <vector>

#include "docs/wml/model.hpp"

namespace ondrel::docs::wml::detail {

struct ContentVisitor {
    virtual ~ContentVisitor() = default;
    virtual void paragraph(const Paragraph&) {}
    virtual void table(const Table&) {}
    virtual void inline_child(const ParagraphChild&) {}
};

void walk_blocks(const std::vector<BlockChild>& blocks, ContentVisitor& visitor);

}  // namespace ondrel::docs::wml::detail
