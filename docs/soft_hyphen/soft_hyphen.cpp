#include "docs/soft_hyphen/soft_hyphen.hpp"

#include <array>

#include "core/log/log.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs {
namespace {

constexpr std::string_view kSoftHyphen = "\xC2\xAD";        // U+00AD
constexpr std::string_view kNoBreakHyphen = "\xE2\x80\x91";  // U+2011

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool hyphen_part(std::string_view name) {
    return name.size() >= 5 && name.starts_with("word/") && name.ends_with(".xml") &&
           name.find("/_rels/") == std::string_view::npos;
}

// The end of the closing tag `close` (followed by optional blanks and ">") at or after `from`.
std::optional<std::pair<std::size_t, std::size_t>> find_closing(std::string_view xml, std::string_view close,
                                                                std::size_t from) {
    for (auto at = xml.find(close, from); at != std::string_view::npos; at = xml.find(close, at + 1)) {
        std::size_t p = at + close.size();
        while (p < xml.size() && is_ascii_space(xml[p])) ++p;
        if (p < xml.size() && xml[p] == '>') return std::pair{at, p + 1};
    }
    return std::nullopt;
}

// The end of a hyphen element starting with its name at `after_name`, when it is one.
std::optional<std::size_t> hyphen_element_end(std::string_view xml, std::size_t p, std::string_view close) {
    bool blank = false;
    for (;;) {
        const std::size_t before = p;
        while (p < xml.size() && is_ascii_space(xml[p])) ++p;
        blank = p > before;
        if (xml.substr(p).starts_with("/>")) return p + 2;
        if (p < xml.size() && xml[p] == '>') {
            ++p;
            if (!xml.substr(p).starts_with(close)) return std::nullopt;
            p += close.size();
            while (p < xml.size() && is_ascii_space(xml[p])) ++p;
            if (p < xml.size() && xml[p] == '>') return p + 1;
            return std::nullopt;
        }
        if (!blank) return std::nullopt;
        // One attribute: a name up to "=", blanks, a quoted value.
        while (p < xml.size() && xml[p] != '=' && xml[p] != '/' && xml[p] != '<' && xml[p] != '>') ++p;
        if (p >= xml.size() || xml[p] != '=') return std::nullopt;
        ++p;
        while (p < xml.size() && is_ascii_space(xml[p])) ++p;
        if (p >= xml.size() || (xml[p] != '"' && xml[p] != '\'')) return std::nullopt;
        const auto end = xml.find(xml[p], p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        p = end + 1;
    }
}

}  // namespace

std::string SoftHyphenError::message() const {
    return "falha de zip writer/reader no post-process de soft hyphen: " + error_.message();
}

std::optional<std::string> hyphen_text_to_elements(std::string_view xml) {
    if (xml.find(kSoftHyphen) == std::string_view::npos && xml.find(kNoBreakHyphen) == std::string_view::npos) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(xml.size() + 64);
    bool replaced = false;
    std::size_t pos = 0;
    for (;;) {
        const auto t = xml.find("<w:t", pos);
        const auto del = xml.find("<w:delText", pos);
        if (t == std::string_view::npos && del == std::string_view::npos) break;
        const bool is_del = del < t;
        const std::size_t at = is_del ? del : t;
        const std::string_view name = is_del ? "w:delText" : "w:t";
        const std::size_t after_name = at + 1 + name.size();
        if (after_name >= xml.size() || !(is_ascii_space(xml[after_name]) || xml[after_name] == '/' || xml[after_name] == '>')) {
            out.append(xml.substr(pos, after_name - pos));
            pos = after_name;
            continue;
        }
        const auto gt = xml.find('>', after_name);
        if (gt == std::string_view::npos) break;
        if (xml[gt - 1] == '/') {
            out.append(xml.substr(pos, gt + 1 - pos));
            pos = gt + 1;
            continue;
        }
        const std::string close = "</" + std::string(name);
        const auto end = find_closing(xml, close, gt + 1);
        if (!end) {
            out.append(xml.substr(pos, gt + 1 - pos));
            pos = gt + 1;
            continue;
        }
        out.append(xml.substr(pos, gt + 1 - pos));
        const std::string closing = close + ">";
        const std::string reopen = "<" + std::string(name) + " xml:space=\"preserve\">";
        const std::string_view content = xml.substr(gt + 1, end->first - gt - 1);
        std::size_t piece = 0;
        for (std::size_t i = 0; i < content.size();) {
            const bool soft = content.substr(i).starts_with(kSoftHyphen);
            const bool hard = !soft && content.substr(i).starts_with(kNoBreakHyphen);
            if (!soft && !hard) {
                ++i;
                continue;
            }
            out.append(content.substr(piece, i - piece));
            out += closing;
            out += soft ? "<w:softHyphen/>" : "<w:noBreakHyphen/>";
            out += reopen;
            i += soft ? kSoftHyphen.size() : kNoBreakHyphen.size();
            piece = i;
            replaced = true;
        }
        out.append(content.substr(piece));
        out += closing;
        pos = end->second;
    }
    out.append(xml.substr(pos));
    if (!replaced) return std::nullopt;
    return out;
}

std::optional<std::string> hyphen_elements_to_text(std::string_view xml) {
    struct Kind {
        std::string_view open;
        std::string_view close;
        std::string_view text;
    };
    static constexpr std::array<Kind, 2> kKinds = {{
        {"<w:softHyphen", "</w:softHyphen", "<w:t xml:space=\"preserve\">&#xAD;</w:t>"},
        {"<w:noBreakHyphen", "</w:noBreakHyphen", "<w:t xml:space=\"preserve\">&#x2011;</w:t>"},
    }};
    if (xml.find(kKinds[0].open) == std::string_view::npos && xml.find(kKinds[1].open) == std::string_view::npos) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(xml.size() + 64);
    bool replaced = false;
    std::size_t pos = 0;
    for (;;) {
        const auto soft = xml.find(kKinds[0].open, pos);
        const auto hard = xml.find(kKinds[1].open, pos);
        if (soft == std::string_view::npos && hard == std::string_view::npos) break;
        const Kind& kind = soft < hard ? kKinds[0] : kKinds[1];
        const std::size_t at = std::min(soft, hard);
        out.append(xml.substr(pos, at - pos));
        const std::size_t after_name = at + kind.open.size();
        if (const auto end = hyphen_element_end(xml, after_name, kind.close)) {
            out += kind.text;
            pos = *end;
            replaced = true;
        } else {
            out.append(kind.open);
            pos = after_name;
        }
    }
    out.append(xml.substr(pos));
    if (!replaced) return std::nullopt;
    return out;
}

Result<std::string, SoftHyphenError> soft_hyphen_pass(std::string_view package) {
    return soft_hyphen_pass(package, [](std::string_view) { return true; });
}

Result<std::string, SoftHyphenError> soft_hyphen_pass(std::string_view package,
                                                      const std::function<bool(std::string_view)>& also) {
    auto patched = patch_zip_entry(
        package, [&](std::string_view name) { return hyphen_part(name) && also(name); }, hyphen_text_to_elements);
    if (!patched) return std::unexpected(SoftHyphenError(std::move(patched.error())));
    return std::move(*patched);
}

std::optional<std::string> materialize_hyphen_elements(std::string_view package) {
    // Not an archive: the structured read reports that itself.
    if (!zip::Archive::open_view(package)) return std::nullopt;
    bool changed = false;
    auto patched = patch_zip_entry(package, hyphen_part, [&](std::string_view xml) {
        auto text = hyphen_elements_to_text(xml);
        changed = changed || text.has_value();
        return text;
    });
    if (!patched) {
        log::warn("ondrel_docs::soft_hyphen", "falha ao materializar hífen de elemento; seguindo com os bytes originais",
                  {{"error", patched.error().message()}});
        return std::nullopt;
    }
    if (!changed) return std::nullopt;
    return std::move(*patched);
}

}  // namespace ondrel::docs
