#pragma once
// What the open does when a piece of a sheet fails to read: before going on without it, it looks
// whether the package really holds that content. Content present but unreadable ends the open
// (the next save would silently write the file without it); a package or part that cannot even
// be reread to tell counts as present. Only a part absent from the package has nothing to lose.
// The searches are plain text walks over the part's bytes, so they still work on XML that the
// pull reader refuses.
#include "core/zip/archive.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::sheets::reader {

// A start tag (or empty-element tag) whose local name equals the given one.
struct ElementProbe {
    std::string local_name;
};
// Any of these byte texts anywhere in the part.
struct NeedleProbe {
    std::vector<std::string> needles;
};
using ContentProbe = std::variant<ElementProbe, NeedleProbe>;

struct ContentCheck {
    std::string part;  // empty: the sheet's own worksheet part
    ContentProbe probe;
};

struct UnreadablePart {
    std::string feature;
    std::string part;
    std::string detail;
    bool operator==(const UnreadablePart&) const = default;
};

struct TagPosition {
    std::size_t open = 0;      // of the "<"
    std::size_t name_end = 0;  // just after the tag's name
};

// The first (or last) start tag with that local name; comments, CDATA, declarations, processing
// instructions and end tags are passed over.
std::optional<TagPosition> locate_start_tag(std::string_view xml, std::string_view local_name, bool last);

// A report when the content is in the package or the package cannot be reread to tell; none when
// it is not there.
std::optional<UnreadablePart> probe_unreadable_content(const zip::Archive& package, std::string_view sheet_part,
                                                       std::string feature, std::string detail,
                                                       const std::vector<ContentCheck>& checks);

// The raw text of the first (or last) element with that local name; none when it is not found,
// its end tag is missing or it is not UTF-8.
std::optional<std::string> cut_raw_element(std::string_view xml, std::string_view local_name, bool last);

}  // namespace ondrel::sheets::reader
