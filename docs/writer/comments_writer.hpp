#pragma once
// The comments of the document model written into a saved package: word/comments.xml (one
// comment, one paragraph), word/commentsExtended.xml with the reply links and resolved states
// when any comment needs them, their declarations, and in word/document.xml the range marks and
// reference runs of each comment at the paragraph and character offsets the model gives.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/model/run.hpp"

namespace ondrel::docs::writer {

// Eight upper-case hexadecimal digits from 32-bit FNV-1a of the id, low 31 bits, never 0.
std::string comment_para_id(std::string_view id);
std::string comments_part_xml(const std::vector<Comment>& comments);
// None when no comment is a reply or resolved.
std::optional<std::string> comments_extended_part_xml(const std::vector<Comment>& comments);

// "&lt;", "&gt;", "&quot;", "&apos;", then "&amp;", each replaced over the whole text.
std::string unescape_xml_entities(std::string_view text);
// The text of each body paragraph outside tables, markers removed, for finding commented text.
std::vector<std::string> paragraph_texts(std::string_view body);
// Whether the paragraphs from `index` through `index + span`, joined, contain the needle.
bool paragraphs_contain(const std::vector<std::string>& texts, std::size_t index, std::size_t span,
                        std::string_view needle);

struct CommentMark {
    std::string id;
    std::optional<std::uint64_t> offset;
};
struct CommentAnchors {
    std::map<std::uint64_t, std::vector<CommentMark>> starts;
    std::map<std::uint64_t, std::vector<CommentMark>> ends;
    std::map<std::uint64_t, std::vector<std::string>> references;
};
std::string inject_comment_anchors(std::string_view body, const CommentAnchors& anchors);
// The main part with each anchored comment's marks; the input when nothing can be anchored.
std::string anchor_comments_in_body(std::string_view document, const std::vector<Comment>& comments);

// The package with the comments parts written from the list; the input for an empty list.
Result<std::string, std::string> write_comments_parts(std::string_view package, const std::vector<Comment>& comments);

}  // namespace ondrel::docs::writer
