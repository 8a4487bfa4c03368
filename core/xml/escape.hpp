#pragma once
// Escaping text for XML we write, and resolving the references in raw text we read.
//
// escape_text / escape_attribute take any bytes and always give well-formed XML content: the
// markup characters become entities; characters XML forbids (control characters other than tab,
// line feed and carriage return; U+FFFE and U+FFFF) are removed; bytes that are not UTF-8 become
// U+FFFD. Inside attribute values tab, line feed and carriage return become character references
// (a reader would otherwise turn them into spaces), and so does a carriage return in text (a
// reader would otherwise turn CR LF into LF).
//
// unescape resolves &amp; &lt; &gt; &quot; &apos; and decimal or hexadecimal character
// references to characters XML allows; anything else (an unknown entity, a malformed or
// forbidden reference, a lone "&") stays as written. unescape_strict fails on those instead.
// Neither expands entities a DOCTYPE defines.
#include "core/result.hpp"
#include "core/xml/xml_error.hpp"

#include <string>
#include <string_view>

namespace ondrel::xml {

std::string escape_text(std::string_view text);
std::string escape_attribute(std::string_view value);
void append_escaped_text(std::string& out, std::string_view text);
void append_escaped_attribute(std::string& out, std::string_view value);

std::string unescape(std::string_view raw);
void append_unescaped(std::string& out, std::string_view raw);
// Offsets in the error are relative to `raw`.
Result<std::string, XmlError> unescape_strict(std::string_view raw);

}  // namespace ondrel::xml
