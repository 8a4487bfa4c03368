#pragma once
// Read-only scans of the comment parts: the 2018 comment list (every comment with its replies,
// text and position, and the byte offsets an in-place edit needs) and the authors parts (modern
// and legacy) as a map from author id to name and initials. Elements and attributes are matched
// by local name, whatever their prefix.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/annotations.hpp"

namespace ondrel::slides {

using ByteRange = std::pair<std::size_t, std::size_t>;  // [begin, end)

struct ScannedReply {
    SlideCommentReply reply;  // id, author_id, created and text
    ByteRange element;        // the whole reply element
};

struct ScannedComment {
    std::string id;
    std::string author_id;
    std::string created;
    std::optional<std::string> status;
    ByteRange start_tag;
    ByteRange element;  // the whole cm element
    std::string text;
    std::vector<ScannedReply> replies;
    std::optional<CommentPos> pos;
    std::optional<std::size_t> end_tag;         // "<" of </cm>
    std::optional<std::size_t> reply_list_end;  // "<" of </replyLst>
    std::optional<ByteRange> body;              // the comment's own txBody element
};

struct CommentListScan {
    std::optional<std::size_t> root_end;  // "<" of the root's end tag
    std::string prefix;
    std::vector<ScannedComment> comments;
};

// Nothing when the text is not well-formed.
std::optional<CommentListScan> scan_comment_list(std::string_view xml);

struct CommentAuthor {
    std::string name;
    std::string initials;
};
// Every author and cmAuthor element with an id, read up to the first error.
std::map<std::string, CommentAuthor, std::less<>> read_comment_authors(std::string_view xml);

}  // namespace ondrel::slides
