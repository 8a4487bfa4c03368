#pragma once
// Cutting one element out of a part as raw text while a pull reader walks it: the element's
// events are re-serialised into a buffer until the end tag that matches its start. Comments,
// CDATA, declarations and processing instructions are not kept; text stays escaped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/xml/reader.hpp"

namespace ondrel::slides {

// What the shape readers put before a reader error: "<prefix>: <error>", or inside a capture
// "<prefix> em <element>: <error>".
inline constexpr std::string_view xml_reader_prefix = "leitor XML";

struct RawCapture {
    std::string buffer;
    std::string name;         // local name of the captured element
    std::uint32_t depth = 1;  // open elements of that local name
    bool keep_end_tag = true;

    bool operator==(const RawCapture&) const = default;
};

RawCapture start_raw_capture(std::string_view local_name, bool keep_end_tag, std::string written);

// Not finished: nothing. Finished: the captured text (the buffer is left empty). A reader error
// gives the prefixed message.
Result<std::optional<std::string>, std::string> feed_raw_capture(RawCapture& capture,
                                                                 const Result<xml::Event, xml::XmlError>& event);

}  // namespace ondrel::slides
