#pragma once
// XML pull reader over a whole part held in memory. No DTD processing, no entity expansion and
// no external entities, ever: a DOCTYPE is reported as one event and skipped; text and attribute
// values come raw (escaped), and unescape() (escape.hpp) resolves the predefined entities and
// character references when the caller wants the text.
//
//   xml::Reader reader(bytes);
//   for (;;) {
//       auto ev = reader.next();
//       if (!ev) return ev.error();                 // XmlError with the byte offset
//       if (ev->kind == xml::EventKind::EndOfInput) break;
//       if (ev->is_tag("row")) {                    // start or empty tag, by local name
//           if (auto r = ev->attribute("r")) use(xml::unescape(r->raw_value));
//       }
//   }
//
// Every event carries the byte offsets [begin, end) of its markup in the input, so a caller can
// cut a raw element out: from its start tag's begin to its end tag's end. Start and empty tags
// are distinct events. End tags are checked against the open element unless the caller turns that
// off; nesting deeper than max_depth is an error (what callers build from the events must not
// recurse without bound). The input ending inside markup is an error; the input ending with
// elements still open is not (callers scan prefixes of large parts): EndOfInput comes, and
// depth() tells how many were open. After an error, next() returns the same error again.
#include "core/result.hpp"
#include "core/xml/xml_error.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrel::xml {

enum class EventKind : std::uint8_t {
    StartTag,               // <a ...>
    EmptyTag,               // <a .../>
    EndTag,                 // </a>
    Text,                   // character data between markup, raw
    CData,                  // <![CDATA[...]]>: body is the content
    Comment,                // <!--...-->: body is the content
    Declaration,            // <?xml ...?>: attributes() reads version, encoding, standalone
    ProcessingInstruction,  // <?target ...?>: name is the target, body the rest
    DocType,                // <!DOCTYPE ...>: body is everything after the keyword, unparsed
    EndOfInput,
};

struct Attribute {
    std::string_view name;       // qualified, as written
    std::string_view raw_value;  // between the quotes, escaped
    std::size_t value_offset = 0;  // of raw_value in the input

    std::string_view local_name() const;
};

// Reads the attributes of a start tag, an empty tag or the declaration, in order. A malformed
// attribute (no "=", no quotes) comes as an error and the cursor moves on to the next one.
class AttributeCursor {
public:
    AttributeCursor(std::string_view area, std::size_t offset) : area_(area), offset_(offset) {}
    std::optional<Result<Attribute, XmlError>> next();

private:
    std::string_view area_;
    std::size_t offset_;
    std::size_t pos_ = 0;
};

struct Event {
    EventKind kind = EventKind::EndOfInput;
    std::size_t begin = 0;  // byte offsets of the whole markup (or text) in the input
    std::size_t end = 0;
    std::string_view name;  // tags: qualified name; processing instruction: target; DocType: root name
    std::string_view body;  // see EventKind; for tags, the text holding the attributes
    std::size_t body_offset = 0;  // of body in the input

    // The name without its prefix: what follows the last ":", or the whole name.
    std::string_view local_name() const;
    std::string_view prefix() const;
    // A start or empty tag whose local name is `local`.
    bool is_tag(std::string_view local) const;
    AttributeCursor attributes() const;
    // The first well-formed attribute whose qualified name or local name equals `name`.
    std::optional<Attribute> attribute(std::string_view name) const;
    // The bytes of the whole markup (or text) in `input`, the text this event was read from.
    std::string_view markup(std::string_view input) const { return input.substr(begin, end - begin); }
};

struct ReaderOptions {
    std::size_t max_depth = 512;
    bool check_end_names = true;
    bool validate_utf8 = true;  // an event holding bytes that are not UTF-8 is an error
};

class Reader {
public:
    explicit Reader(std::string_view input, ReaderOptions options = {});

    Result<Event, XmlError> next();
    // Elements open after the last event.
    std::size_t depth() const { return depth_; }
    std::string_view input() const { return input_; }

private:
    Result<Event, XmlError> read_markup();
    Result<Event, XmlError> read_tag();
    Result<Event, XmlError> read_end_tag();
    Result<Event, XmlError> read_bang();
    Result<Event, XmlError> read_question();
    Result<Event, XmlError> fail(XmlError::Kind kind, std::size_t offset, std::string description);
    Result<Event, XmlError> invalid_utf8(std::size_t offset);

    std::string_view input_;
    ReaderOptions options_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    std::vector<std::string_view> open_;  // names of open elements, when end names are checked
    std::optional<XmlError> error_;
};

}  // namespace ondrel::xml
