#pragma once
// The comments of an opened package: id, author, date and text from word/comments.xml; where each
// range lies in the body (paragraph, character offsets, a preview of the commented text) from
// word/document.xml; replies and the resolved state from word/commentsExtended.xml. Plain text
// scans; a missing part only leaves the fields it would fill empty, and nothing fails.
#include <optional>
#include <string_view>
#include <vector>

#include "docs/model/run.hpp"

namespace ondrel::docs::notes {

// The double-quoted value of the first `name="` in a start tag, as written.
std::optional<std::string_view> quoted_attribute(std::string_view tag, std::string_view name);

std::vector<Comment> read_comments(std::string_view package);

}  // namespace ondrel::docs::notes
