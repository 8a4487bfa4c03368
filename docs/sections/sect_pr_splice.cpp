// Splicing of <w:sectPr> children as text; the rules are in sect_pr_splice.hpp.
#include "docs/sections/sect_pr_splice.hpp"

#include <array>

namespace ondrel::docs::sections {
namespace {

constexpr std::string_view kSectPr = "<w:sectPr";
constexpr std::string_view kSectPrChange = "<w:sectPrChange";
constexpr std::string_view kSectPrClose = "</w:sectPr>";

// The children of w:sectPr in schema order.
constexpr std::array<std::string_view, 22> kSchemaOrder = {
    "<w:headerReference", "<w:footerReference", "<w:footnotePr", "<w:endnotePr", "<w:type",
    "<w:pgSz",            "<w:pgMar",           "<w:paperSrc",   "<w:pgBorders", "<w:lnNumType",
    "<w:pgNumType",       "<w:cols",            "<w:formProt",   "<w:vAlign",    "<w:noEndnote",
    "<w:titlePg",         "<w:textDirection",   "<w:bidi",       "<w:rtlGutter", "<w:docGrid",
    "<w:printerSettings", "<w:sectPrChange",
};

// Positions (from 0) of the names that have a place of their own: endnotePr to titlePg and
// bidi to docGrid.
bool insertable(std::size_t position) {
    return (position >= 3 && position <= 15) || (position >= 17 && position <= 19);
}

bool is_name_end(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

std::optional<std::size_t> find_exact(std::string_view xml, std::string_view tag) {
    std::size_t from = 0;
    while (true) {
        const auto at = xml.find(tag, from);
        if (at == std::string_view::npos) return std::nullopt;
        const auto after = at + tag.size();
        if (after < xml.size() && is_name_end(xml[after])) return at;
        from = at + 1;
    }
}

bool self_closing(std::string_view xml, std::size_t gt) { return gt > 0 && xml[gt - 1] == '/'; }

std::string joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

}  // namespace

std::optional<std::size_t> skip_sect_pr_change(std::string_view xml, std::size_t at) {
    const auto gt = xml.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    if (self_closing(xml, gt)) return gt + 1;
    constexpr std::string_view kClose = "</w:sectPrChange>";
    const auto close = xml.find(kClose, gt);
    if (close == std::string_view::npos) return std::nullopt;
    return close + kClose.size();
}

std::optional<std::size_t> find_sect_pr_close(std::string_view xml, std::size_t from) {
    while (true) {
        const auto close = xml.find(kSectPrClose, from);
        if (close == std::string_view::npos) return std::nullopt;
        const auto change = xml.find(kSectPrChange, from);
        if (change == std::string_view::npos || change > close) return close;
        const auto skipped = skip_sect_pr_change(xml, change);
        if (!skipped) return std::nullopt;
        from = *skipped;
    }
}

std::optional<std::size_t> last_sect_pr_start(std::string_view xml) {
    std::optional<std::size_t> last;
    std::size_t from = 0;
    while (true) {
        const auto at = xml.find(kSectPr, from);
        if (at == std::string_view::npos) return last;
        if (xml.substr(at).starts_with(kSectPrChange)) {
            const auto skipped = skip_sect_pr_change(xml, at);
            if (!skipped) return last;
            from = *skipped;
            continue;
        }
        last = at;
        from = at + kSectPr.size();
    }
}

std::string_view last_sect_pr_text(std::string_view xml) {
    const auto start = last_sect_pr_start(xml);
    if (!start) return {};
    const std::size_t end = find_sect_pr_close(xml, *start).value_or(xml.size());
    std::string_view text = xml.substr(*start, end - *start);
    const auto change = text.find(kSectPrChange);
    return change == std::string_view::npos ? text : text.substr(0, change);
}

std::optional<SectPrSplit> split_last_sect_pr(std::string_view xml) {
    const auto start = last_sect_pr_start(xml);
    if (!start) return std::nullopt;
    const auto gt = xml.find('>', *start);
    if (gt == std::string_view::npos) return std::nullopt;
    if (self_closing(xml, gt)) {
        return SectPrSplit{std::string(xml.substr(0, gt - 1)) + ">", {},
                           std::string(kSectPrClose) + std::string(xml.substr(gt + 1))};
    }
    const auto close = find_sect_pr_close(xml, gt + 1);
    if (!close) return std::nullopt;
    std::string_view inner = xml.substr(gt + 1, *close - gt - 1);
    const auto change = inner.find(kSectPrChange);
    const std::size_t cut = change == std::string_view::npos ? inner.size() : change;
    return SectPrSplit{std::string(xml.substr(0, gt + 1)), std::string(inner.substr(0, cut)),
                       std::string(inner.substr(cut)) + std::string(xml.substr(*close))};
}

std::optional<std::string> find_start_tag(std::string_view xml, std::string_view tag) {
    const auto at = find_exact(xml, tag);
    if (!at) return std::nullopt;
    const auto gt = xml.find('>', *at);
    if (gt == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(*at, gt + 1 - *at));
}

std::string remove_element(std::string_view xml, std::string_view tag, std::string_view closing_tag) {
    const auto at = find_exact(xml, tag);
    if (!at) return std::string(xml);
    const auto gt = xml.find('>', *at);
    if (gt == std::string_view::npos) return std::string(xml);
    std::size_t end = gt + 1;
    if (!self_closing(xml, gt)) {
        const auto close = xml.find(closing_tag, gt + 1);
        if (close == std::string_view::npos) return std::string(xml);
        end = close + closing_tag.size();
    }
    return joined(xml.substr(0, *at), {}, xml.substr(end));
}

std::string replace_element(std::string_view children, std::string_view prefix, std::string_view closing_tag,
                            std::string_view new_xml) {
    const auto at = children.find(prefix);
    if (at == std::string_view::npos) return insert_sect_pr_child(children, prefix, new_xml);
    const auto gt = children.find('>', at);
    if (gt == std::string_view::npos) return insert_sect_pr_child(children, prefix, new_xml);
    if (self_closing(children, gt)) return joined(children.substr(0, at), new_xml, children.substr(gt + 1));
    const auto close = children.find(closing_tag, gt + 1);
    if (close == std::string_view::npos) return insert_sect_pr_child(children, prefix, new_xml);
    return joined(children.substr(0, at), new_xml, children.substr(close + closing_tag.size()));
}

std::string replace_start_tag(std::string_view children, std::string_view prefix, std::string_view new_xml) {
    const auto at = children.find(prefix);
    if (at == std::string_view::npos) return insert_sect_pr_child(children, prefix, new_xml);
    const auto gt = children.find('>', at);
    if (gt == std::string_view::npos) return insert_sect_pr_child(children, prefix, new_xml);
    return joined(children.substr(0, at), new_xml, children.substr(gt + 1));
}

std::string insert_sect_pr_child(std::string_view children, std::string_view tag, std::string_view new_xml) {
    std::size_t position = kSchemaOrder.size();
    for (std::size_t i = 0; i < kSchemaOrder.size(); ++i) {
        if (kSchemaOrder[i] == tag) position = i;
    }
    if (position == kSchemaOrder.size() || !insertable(position)) return joined(children, new_xml, {});
    std::size_t earliest = std::string_view::npos;
    for (std::size_t i = position + 1; i < kSchemaOrder.size(); ++i) {
        earliest = std::min(earliest, children.find(kSchemaOrder[i]));
    }
    if (earliest == std::string_view::npos) return joined(children, new_xml, {});
    return joined(children.substr(0, earliest), new_xml, children.substr(earliest));
}

}  // namespace ondrel::docs::sections
