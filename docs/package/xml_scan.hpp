#pragma once
// Plain byte-search helpers over WordprocessingML text, shared by the save passes and the
// reader's raw scans so that all of them see the same elements. Prefixes are matched as written
// ("w:" is never resolved), entities are never decoded, comments and CDATA are not recognised.
// Offsets are byte offsets into the text given; ranges are half-open. None of them fails: an
// absent answer is the only negative result.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::docs {

struct ElementSpan {
    std::string name;
    std::size_t end = 0;
};

// The "<" of the first start tag of `name`: "<w:r" matches "<w:r>" and "<w:r w:rsid", never
// "<w:rPr".
std::optional<std::size_t> find_element_start(std::string_view xml, std::string_view name);
// The element starting at `start` and the end of its first closing tag (nesting not counted);
// a self-closing or unclosed element ends with its start tag.
std::optional<ElementSpan> element_span(std::string_view xml, std::size_t start);
// The double-quoted w:val of the start tag that `xml` begins with.
std::optional<std::string_view> start_tag_w_val(std::string_view xml);
std::optional<std::string> child_w_val(std::string_view xml, std::string_view name);
// A toggle property: absent, else off only for a value of "0", "off" or "false" (trimmed).
std::optional<bool> child_toggle(std::string_view xml, std::string_view name);
// The w:r elements of a stretch of body XML, in text order, never overlapping.
std::vector<std::pair<std::size_t, std::size_t>> run_spans(std::string_view xml);
// The first double-quoted value of the attribute, else the first single-quoted one.
std::optional<std::string> quoted_attr_value(std::string_view xml, std::string_view attribute);

}  // namespace ondrel::docs
