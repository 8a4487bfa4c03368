#include "slides/reader/show_props.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/xml/reader.hpp"

namespace ondrel::slides {
namespace {

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool loop_value(std::string_view raw) {
    const std::string upper = ascii_upper(raw);
    return upper == "TRUE" || upper == "ON" || raw == "1";
}

}  // namespace

std::optional<ShowProps> read_show_props(std::string_view xml_text) {
    std::optional<ShowProps> result;
    ShowProps props;
    bool in_show = false;
    bool in_pen = false;
    xml::Reader reader(xml_text);
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        const std::string_view local = event->local_name();
        const bool open = event->kind == xml::EventKind::StartTag || event->kind == xml::EventKind::EmptyTag;
        if (event->kind == xml::EventKind::EndTag) {
            if (local == "showPr") in_show = false;
            if (local == "penClr") in_pen = false;
            continue;
        }
        if (!open) continue;
        if (local == "showPr") {
            result.emplace();
            auto cursor = event->attributes();
            while (auto next = cursor.next()) {
                if (*next && (*next)->local_name() == "loop") props.loop_show = loop_value((*next)->raw_value);
            }
            in_show = in_show || event->kind == xml::EventKind::StartTag;
        } else if (local == "penClr" && in_show && event->kind == xml::EventKind::StartTag) {
            in_pen = true;
        } else if (local == "srgbClr" && in_pen) {
            auto cursor = event->attributes();
            while (auto next = cursor.next()) {
                if (!*next || (*next)->local_name() != "val") continue;
                std::string value = ascii_upper((*next)->raw_value);
                if (value.size() == 6 && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isxdigit(c); })) {
                    props.pen_color = std::move(value);
                }
            }
        }
    }
    if (result) result = props;
    return result;
}

}  // namespace ondrel::slides
