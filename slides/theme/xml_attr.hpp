#pragma once
// Attribute lookup as the presentation readers do it: by local name (the text after the last
// ":"), first match wins, value with the five named entities decoded. A value that is not UTF-8
// counts as absent, so a foreign byte never reaches the model.
#include <optional>
#include <string>
#include <string_view>

#include "core/xml/reader.hpp"

namespace ondrel::slides {

// The five named entities and character references, each replaced once ("&amp;lt;" gives
// "&lt;"); an unknown entity stays as written. Nothing when the bytes are not UTF-8.
std::optional<std::string> decode_xml_entities(std::string_view bytes);

// The text after the last ":" of a qualified name, or the whole name.
std::string_view xml_local_name(std::string_view qualified);

// The decoded value of the first attribute of `tag` whose local name is `local`; attributes the
// reader cannot split are skipped. Not trimmed.
std::optional<std::string> find_attr(const xml::Event& tag, std::string_view local);

}  // namespace ondrel::slides
