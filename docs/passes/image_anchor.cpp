// Wrap modes of floating pictures; see image_anchor.hpp.
#include "docs/passes/image_anchor.hpp"

#include <array>

#include "core/text/utf8.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::passes {
namespace {

constexpr std::string_view kAnchor = "<wp:anchor";
constexpr std::string_view kAnchorClose = "</wp:anchor>";

bool anchor_name_end(std::string_view text, std::size_t at) {
    if (at >= text.size()) return true;
    const char c = text[at];
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

bool has_anchor_start(std::string_view anchor) {
    for (auto at = anchor.find(kAnchor); at != std::string_view::npos; at = anchor.find(kAnchor, at + 1)) {
        if (anchor_name_end(anchor, at + kAnchor.size())) return true;
    }
    return false;
}

std::string set_behind_doc(std::string_view anchor, char flag) {
    const auto start = anchor.find(kAnchor);
    const auto gt = anchor.find('>', start);
    if (gt == std::string_view::npos) return std::string(anchor);
    const std::string_view tag = anchor.substr(start, gt - start);
    const auto attr = tag.find("behindDoc=");
    if (attr == std::string_view::npos) {
        std::string out(anchor);
        out.insert(start + kAnchor.size(), std::string(" behindDoc=\"") + flag + "\"");
        return out;
    }
    const std::size_t quote_at = start + attr + 10;
    if (quote_at >= anchor.size() || (anchor[quote_at] != '"' && anchor[quote_at] != '\'')) return std::string(anchor);
    const auto close = anchor.find(anchor[quote_at], quote_at + 1);
    if (close == std::string_view::npos) return std::string(anchor);
    return std::string(anchor.substr(0, quote_at + 1)) + flag + std::string(anchor.substr(close));
}

// The span of the first wrap element found in the fixed order of names.
std::optional<std::pair<std::size_t, std::size_t>> existing_wrap(std::string_view anchor) {
    static constexpr std::array<std::string_view, 5> kNames = {"wp:wrapSquare", "wp:wrapTight", "wp:wrapThrough",
                                                               "wp:wrapTopAndBottom", "wp:wrapNone"};
    for (const std::string_view name : kNames) {
        std::string open("<");
        open += name;
        const auto at = anchor.find(open);
        if (at == std::string_view::npos) continue;
        const auto gt = anchor.find('>', at + 1 + name.size());
        if (gt == std::string_view::npos) return std::nullopt;
        if (anchor[gt - 1] == '/') return std::pair{at, gt + 1};
        const std::string close = "</" + std::string(name) + ">";
        const auto end = anchor.find(close, gt);
        if (end == std::string_view::npos) return std::nullopt;
        return std::pair{at, end + close.size()};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> wrap_code(std::optional<ImageWrap> wrap) {
    if (!wrap) return std::nullopt;
    switch (*wrap) {
        case ImageWrap::Square: return kWrapSquare;
        case ImageWrap::Tight: return kWrapTight;
        case ImageWrap::TopAndBottom: return kWrapTopAndBottom;
        case ImageWrap::Behind: return kWrapBehind;
        case ImageWrap::Front: return kWrapFront;
        case ImageWrap::Inline: return std::nullopt;
    }
    return std::nullopt;
}

std::string wrap_element_xml(std::uint8_t code, std::string_view anchor,
                             std::optional<std::pair<std::size_t, std::size_t>> existing) {
    switch (code) {
        case kWrapSquare: return "<wp:wrapSquare wrapText=\"bothSides\"/>";
        case kWrapTopAndBottom: return "<wp:wrapTopAndBottom/>";
        case kWrapBehind:
        case kWrapFront: return "<wp:wrapNone/>";
        default: break;
    }
    const std::string name = code == kWrapThrough ? "wp:wrapThrough" : "wp:wrapTight";
    if (existing) {
        const std::string_view span = anchor.substr(existing->first, existing->second - existing->first);
        const auto polygon = span.find("<wp:wrapPolygon");
        constexpr std::string_view kPolygonClose = "</wp:wrapPolygon>";
        const auto close = polygon == std::string_view::npos ? polygon : span.find(kPolygonClose, polygon);
        if (close != std::string_view::npos) {
            return "<" + name + " wrapText=\"bothSides\">" +
                   std::string(span.substr(polygon, close + kPolygonClose.size() - polygon)) + "</" + name + ">";
        }
    }
    return "<" + name +
           " wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"21600\" "
           "y=\"0\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"0\" "
           "y=\"0\"/></wp:wrapPolygon></" +
           name + ">";
}

std::optional<std::string> rewrite_anchor_wrap(std::string_view anchor, std::uint8_t code) {
    if (code == kWrapNone || code > kWrapFront || !has_anchor_start(anchor)) return std::nullopt;
    std::string text = code == kWrapBehind  ? set_behind_doc(anchor, '1')
                       : code == kWrapFront ? set_behind_doc(anchor, '0')
                                            : std::string(anchor);
    const auto existing = existing_wrap(text);
    const std::string element = wrap_element_xml(code, text, existing);
    if (existing) return text.replace(existing->first, existing->second - existing->first, element);
    auto at = text.find("<a:graphic");
    if (at == std::string::npos) at = text.find(kAnchorClose);
    if (at == std::string::npos) return std::nullopt;
    return text.insert(at, element);
}

std::string apply_anchor_wraps(std::string_view document, const std::vector<std::uint8_t>& codes) {
    std::string out;
    out.reserve(document.size());
    std::size_t cursor = 0;
    std::size_t next = 0;
    while (true) {
        const auto at = document.find(kAnchor, cursor);
        if (at == std::string_view::npos) break;
        out.append(document.substr(cursor, at - cursor));
        const auto close = document.find(kAnchorClose, at);
        if (close == std::string_view::npos) {
            cursor = at;
            break;
        }
        const std::string_view anchor = document.substr(at, close + kAnchorClose.size() - at);
        if (next < codes.size()) {
            const auto rewritten = rewrite_anchor_wrap(anchor, codes[next++]);
            out.append(rewritten ? std::string_view(*rewritten) : anchor);
        } else {
            out.append(anchor);
        }
        cursor = close + kAnchorClose.size();
    }
    out.append(document.substr(cursor));
    return out;
}

Result<std::string, SavePassError> image_wrap_pass(std::string_view package, const std::vector<std::uint8_t>& codes) {
    if (codes.empty()) return std::string(package);
    auto out = patch_package(package, [&](EntryList& list) -> Result<bool, zip::ZipError> {
        const auto i = list.find("word/document.xml");
        if (!i) return false;
        auto content = list.content(*i);
        if (!content) return std::unexpected(content.error());
        if (!text::is_valid_utf8(**content)) return false;
        list.replace(*i, apply_anchor_wraps(**content, codes));
        return true;
    });
    if (!out) return std::unexpected(SavePassError::zip(SavePass::ImageWrap, out.error().message()));
    return std::move(*out);
}

}  // namespace ondrel::docs::passes
