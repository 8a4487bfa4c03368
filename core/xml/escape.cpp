#include "core/xml/escape.hpp"

#include "core/text/utf8.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <fmt/format.h>

namespace ondrel::xml {
namespace {

// What a byte needs when it is escaped: nothing, an entity, removal, or a closer look (0xEF may
// start U+FFFE or U+FFFF).
enum Action : unsigned char { Keep, Amp, Lt, Gt, Quot, Tab, Lf, Cr, Drop, Check };

constexpr std::array<Action, 256> actions(bool attribute) {
    std::array<Action, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = Drop;
    t['\t'] = attribute ? Tab : Keep;
    t['\n'] = attribute ? Lf : Keep;
    t['\r'] = Cr;
    t['&'] = Amp;
    t['<'] = Lt;
    t['>'] = Gt;
    t['"'] = attribute ? Quot : Keep;
    t[0xEF] = Check;
    return t;
}

constexpr auto kTextActions = actions(false);
constexpr auto kAttributeActions = actions(true);

void append_escaped(std::string& out, std::string_view in, const std::array<Action, 256>& table) {
    std::size_t run = 0;  // start of the bytes copied as they are
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Action a = table[static_cast<unsigned char>(in[i])];
        if (a == Keep) continue;
        if (a == Check) {
            // EF BF BE and EF BF BF are U+FFFE and U+FFFF, which XML does not allow.
            if (in.size() - i >= 3 && in[i + 1] == '\xBF' && (in[i + 2] == '\xBE' || in[i + 2] == '\xBF')) {
                out.append(in.substr(run, i - run));
                i += 2;
                run = i + 1;
            }
            continue;
        }
        out.append(in.substr(run, i - run));
        run = i + 1;
        switch (a) {
        case Amp: out += "&amp;"; break;
        case Lt: out += "&lt;"; break;
        case Gt: out += "&gt;"; break;
        case Quot: out += "&quot;"; break;
        case Tab: out += "&#9;"; break;
        case Lf: out += "&#10;"; break;
        case Cr: out += "&#13;"; break;
        default: break;  // Drop
        }
    }
    out.append(in.substr(run));
}

void append_checked(std::string& out, std::string_view in, const std::array<Action, 256>& table) {
    if (text::is_valid_utf8(in)) {
        append_escaped(out, in, table);
        return;
    }
    append_escaped(out, text::to_utf8_lossy(in), table);
}

bool allowed_in_xml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}


// The character a reference between "&" and ";" stands for, if it is one we resolve.
std::optional<char32_t> resolve(std::string_view ref) {
    if (ref == "amp") return U'&';
    if (ref == "lt") return U'<';
    if (ref == "gt") return U'>';
    if (ref == "quot") return U'"';
    if (ref == "apos") return U'\'';
    if (ref.size() < 2 || ref[0] != '#') return std::nullopt;
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t value = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    if (!allowed_in_xml(value)) return std::nullopt;
    return value;
}

// Resolves references in raw; stops at the first it cannot resolve when strict, returning its
// offset, and keeps it as written otherwise.
std::optional<std::size_t> unescape_into(std::string& out, std::string_view raw, bool strict) {
    std::size_t run = 0;
    std::size_t amp = raw.find('&');
    while (amp != std::string_view::npos) {
        const std::size_t semi = raw.find(';', amp + 1);
        // References are short; a ";" far away belongs to something else.
        const std::optional<char32_t> c =
            semi != std::string_view::npos && semi - amp <= 12 ? resolve(raw.substr(amp + 1, semi - amp - 1))
                                                                : std::nullopt;
        if (!c) {
            if (strict) return amp;
            amp = raw.find('&', amp + 1);
            continue;
        }
        out.append(raw.substr(run, amp - run));
        text::append_utf8(out, *c);
        run = semi + 1;
        amp = raw.find('&', run);
    }
    out.append(raw.substr(run));
    return std::nullopt;
}

}  // namespace

void append_escaped_text(std::string& out, std::string_view text) { append_checked(out, text, kTextActions); }

void append_escaped_attribute(std::string& out, std::string_view value) {
    append_checked(out, value, kAttributeActions);
}

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped_text(out, text);
    return out;
}

std::string escape_attribute(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    append_escaped_attribute(out, value);
    return out;
}

void append_unescaped(std::string& out, std::string_view raw) { unescape_into(out, raw, false); }

std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    unescape_into(out, raw, false);
    return out;
}

Result<std::string, XmlError> unescape_strict(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    if (const auto bad = unescape_into(out, raw, true)) {
        const std::size_t semi = raw.find(';', *bad);
        const std::size_t length = semi == std::string_view::npos ? 1 : semi - *bad + 1;
        const std::string_view shown = raw.substr(*bad, std::min<std::size_t>(length, 16));
        return std::unexpected(XmlError{XmlError::Kind::BadReference, *bad,
                                        fmt::format("referência não resolvida: {}", shown)});
    }
    return out;
}

}  // namespace ondrel::xml
