// Any bytes through the XML reader, its attribute cursor and the unescaping, with the reader's
// promises checked: events tile the input without gaps, slices stay inside it, and whatever the
// escaping makes of the same bytes reads back as one text event.
#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ondrel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool inside(std::string_view outer, std::string_view part) {
    return part.empty() || (part.data() >= outer.data() && part.data() + part.size() <= outer.data() + outer.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const bool strict : {true, false}) {
        xml::Reader reader(input, {.max_depth = 64, .check_end_names = strict, .validate_utf8 = strict});
        std::size_t expected_begin = input.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        for (;;) {
            auto ev = reader.next();
            if (!ev) {
                check(ev.error().offset <= size);
                break;
            }
            check(ev->begin == expected_begin && ev->end >= ev->begin && ev->end <= size);
            check(inside(input, ev->name) && inside(input, ev->body));
            if (ev->kind == xml::EventKind::EndOfInput) {
                check(ev->begin == size);
                break;
            }
            expected_begin = ev->end;
            if (ev->kind == xml::EventKind::Text) (void)xml::unescape_strict(ev->body);
            xml::AttributeCursor attributes = ev->attributes();
            while (auto a = attributes.next()) {
                if (!*a) continue;
                check(input.substr((*a)->value_offset, (*a)->raw_value.size()) == (*a)->raw_value);
                (void)xml::unescape((*a)->raw_value);
            }
        }
    }

    const std::string doc = "<a v=\"" + xml::escape_attribute(input) + "\">" + xml::escape_text(input) + "</a>";
    xml::Reader reader(doc);
    auto start = reader.next();
    check(start && start->kind == xml::EventKind::StartTag);
    check(start->attribute("v").has_value());
    auto next = reader.next();
    check(next.has_value());
    if (next->kind == xml::EventKind::Text) next = reader.next();
    check(next && next->kind == xml::EventKind::EndTag);
    return 0;
}
