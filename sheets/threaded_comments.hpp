#pragma once
// Threaded comments name their authors through the workbook's persons part, a list of `person`
// elements. The part is handled as text: each element is cut out and read with a quote-aware
// scan of its start tag and a plain attribute search, and its whole text is kept beside the
// fields so that it can be written back byte for byte.
#include "sheets/model/table_comment.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets {

struct PersonElement {
    Person person;
    std::string person_xml;  // the whole element as received
    bool operator==(const PersonElement&) const = default;
};

// The value of `name` in a start tag: found only as a space, the name, "=" and a double quote; the
// value runs to the next double quote and is unescaped. Single-quoted values are not found.
std::optional<std::string> raw_tag_attr(std::string_view start_tag, std::string_view name);

// The next usable element of `elements` (each one `person` element's text), advancing past it
// and past the unusable ones before it (empty, no end to its start tag, no `id`); none when the
// sequence is exhausted.
std::optional<PersonElement> read_person_element(std::span<const std::string_view>& elements);

// The text of every `person` element of a persons part, in order, from its "<" to the end of its
// end tag (or of its start tag when it is self-closing).
std::vector<std::string_view> person_element_texts(std::string_view persons_xml);

}  // namespace ondrel::sheets
