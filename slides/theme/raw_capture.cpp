#include "slides/theme/raw_capture.hpp"

#include <utility>

#include "slides/reader/tag_writer.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {

RawCapture start_raw_capture(std::string_view local_name, bool keep_end_tag, std::string written) {
    return RawCapture{std::move(written), std::string(local_name), 1, keep_end_tag};
}

Result<std::optional<std::string>, std::string> feed_raw_capture(RawCapture& capture,
                                                                 const Result<xml::Event, xml::XmlError>& event) {
    if (!event) {
        return std::unexpected(std::string(xml_reader_prefix) + " em " + capture.name + ": " + event.error().message());
    }
    switch (event->kind) {
        case xml::EventKind::StartTag:
            if (xml_local_name(event->name) == capture.name) ++capture.depth;
            write_start_tag(capture.buffer, *event);
            break;
        case xml::EventKind::EndTag:
            if (xml_local_name(event->name) == capture.name && --capture.depth == 0) {
                if (capture.keep_end_tag) write_end_tag(capture.buffer, event->name);
                return std::optional<std::string>(std::exchange(capture.buffer, {}));
            }
            write_end_tag(capture.buffer, event->name);
            break;
        case xml::EventKind::EmptyTag:
            write_empty_tag(capture.buffer, *event);
            break;
        case xml::EventKind::Text:
            capture.buffer.append(event->body);
            break;
        default:
            break;
    }
    return std::optional<std::string>();
}

}  // namespace ondrel::slides
