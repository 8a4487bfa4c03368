// Entity decoding and previews; see text_preview.hpp.
#include "docs/notes/text_preview.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"

namespace ondrel::docs::notes {
namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(text, at, hit - at);
        out += to;
    }
    out.append(text, at);
    return out;
}

}  // namespace

std::string unescape_xml_entities(std::string_view text) {
    std::string out(text);
    if (out.find('&') == std::string::npos) return out;
    out = replace_all(std::move(out), "&lt;", "<");
    out = replace_all(std::move(out), "&gt;", ">");
    out = replace_all(std::move(out), "&quot;", "\"");
    out = replace_all(std::move(out), "&apos;", "'");
    return replace_all(std::move(out), "&amp;", "&");
}

std::string truncate_preview(std::string_view text) {
    constexpr std::size_t kLimit = 120;
    std::string out;
    out.reserve(std::min<std::size_t>(text.size(), kLimit + 3));
    std::size_t copied = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (copied == kLimit) return out + "\u2026";
        const std::size_t from = at;
        (void)ondrel::text::next_code_point(text, at);
        out.append(text.substr(from, at - from));
        ++copied;
    }
    return out;
}

}  // namespace ondrel::docs::notes
