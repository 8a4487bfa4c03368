#include "sheets/print_layout.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"

#include <algorithm>
#include <array>

namespace ondrel::sheets {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool true_in_any_case(std::string_view v) { return v == "1" || detail::ascii_iequals(v, "true"); }

// The start tag's text for parse_tag_attrs: up to its first unquoted ">", without the trailing
// "/" and ">" run; with the position after that ">".
std::optional<std::pair<std::string_view, std::size_t>> start_tag_text(std::string_view text, std::size_t from) {
    const auto end = xml_postprocess::tag_end(text, from);
    if (!end) return std::nullopt;
    std::string_view tag = text.substr(from, *end - 1 - from);
    while (!tag.empty() && (tag.back() == '/' || tag.back() == '>')) tag.remove_suffix(1);
    return std::pair{tag, *end};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_tag_attrs(std::string_view tag) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t pos = 0;
    while (pos < tag.size() && !is_blank(tag[pos])) ++pos;
    if (pos == tag.size()) return out;
    for (;;) {
        const std::size_t eq = tag.find('=', pos);
        if (eq == std::string_view::npos) break;
        const std::string_view name = text::trim(tag.substr(pos, eq - pos));
        const std::size_t open = tag.find_first_of("\"'", eq + 1);
        if (open == std::string_view::npos) break;
        const std::size_t close = tag.find(tag[open], open + 1);
        if (close == std::string_view::npos) break;
        if (!name.empty() && name.find_first_of("/<>") == std::string_view::npos) {
            out.emplace_back(std::string(name), std::string(tag.substr(open + 1, close - open - 1)));
        }
        pos = close + 1;
    }
    return out;
}

std::vector<PageBreak> parse_page_breaks(std::string_view element) {
    std::vector<PageBreak> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = element.find("<brk", pos);
        if (at == std::string_view::npos) break;
        const auto tag = start_tag_text(element, at);
        if (!tag) break;
        std::optional<std::uint32_t> id;
        PageBreak brk;
        for (const auto& [name, value] : parse_tag_attrs(tag->first)) {
            if (name == "id") {
                if (const auto v = detail::parse_u32(value)) id = v;
            } else if (name == "min") {
                brk.min = detail::parse_u32(value);
            } else if (name == "max") {
                brk.max = detail::parse_u32(value);
            } else if (name == "man") {
                brk.man = true_in_any_case(value);
            } else if (name == "pt") {
                brk.pt = true_in_any_case(value);
            }
        }
        if (id) {
            brk.id = *id;
            out.push_back(brk);
        }
        pos = tag->second;
    }
    return out;
}

std::optional<HeaderFooter> parse_header_footer(std::string_view element) {
    const std::string_view text = text::trim(element);
    if (!text.starts_with("<headerFooter")) return std::nullopt;
    const auto tag = start_tag_text(text, 0);
    if (!tag) return std::nullopt;
    HeaderFooter hf;
    for (const auto& [name, value] : parse_tag_attrs(tag->first)) {
        if (name == "differentOddEven") {
            hf.different_odd_even = true_in_any_case(value);
        } else if (name == "differentFirst") {
            hf.different_first = true_in_any_case(value);
        } else {
            hf.extra_attrs_xml += " " + name + "=\"" + value + "\"";
        }
    }
    if (text[tag->second - 2] == '/') return hf;
    const std::string_view rest = text.substr(tag->second);
    hf.odd_header = child_element_text(rest, "oddHeader");
    hf.odd_footer = child_element_text(rest, "oddFooter");
    hf.even_header = child_element_text(rest, "evenHeader");
    hf.even_footer = child_element_text(rest, "evenFooter");
    hf.first_header = child_element_text(rest, "firstHeader");
    hf.first_footer = child_element_text(rest, "firstFooter");
    return hf;
}

std::optional<std::string> child_element_text(std::string_view xml, std::string_view name) {
    const auto range = xml_postprocess::find_element_range(xml, name);
    if (!range) return std::nullopt;
    const std::string_view element = xml.substr(range->first, range->second - range->first);
    if (element.ends_with("/>")) return std::string();
    const std::size_t gt = element.find('>');
    const std::size_t close = element.rfind("</");
    if (gt == std::string_view::npos || close == std::string_view::npos) return std::nullopt;
    if (close < gt + 1) return std::string();
    return xml::unescape(element.substr(gt + 1, close - gt - 1));
}

}  // namespace ondrel::sheets

namespace ondrel::sheets {
namespace {

// Bytes of the UTF-8 character that starts with this byte (1 for a stray continuation byte), so a
// dropped code never leaves half a character behind.
std::size_t utf8_char_length(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0xC0) return 1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    return 4;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The run of digits at pos as a number, saturating instead of wrapping; pos moves past the run.
std::int64_t read_digits(std::string_view text, std::size_t& pos) {
    constexpr std::int64_t kCap = 1'000'000'000'000'000;
    std::int64_t value = 0;
    while (pos < text.size() && is_digit(text[pos])) {
        if (value < kCap) value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return value;
}

}  // namespace

HeaderFooterSections split_header_footer_sections(std::string_view text) {
    HeaderFooterSections out;
    std::string* current = &out.centre;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&' || i + 1 == text.size()) {
            current->push_back(text[i]);
            continue;
        }
        const char code = text[i + 1];
        if (code == 'L' || code == 'l') {
            current = &out.left;
        } else if (code == 'C' || code == 'c') {
            current = &out.centre;
        } else if (code == 'R' || code == 'r') {
            current = &out.right;
        } else {
            current->push_back('&');
            current->push_back(code);
        }
        ++i;
    }
    return out;
}

std::string expand_header_footer_codes(std::string_view section, const HeaderFooterContext& context) {
    std::string out;
    std::size_t i = 0;
    while (i < section.size()) {
        if (section[i] != '&' || i + 1 == section.size()) {
            out.push_back(section[i++]);
            continue;
        }
        const char code = section[i + 1];
        i += 2;
        switch (code) {
            case '&': out.push_back('&'); break;
            case 'A': case 'a': out += context.sheet_name; break;
            case 'D': case 'd': out += context.date; break;
            case 'T': case 't': out += context.time; break;
            case 'F': case 'f': out += context.file_name; break;
            case 'Z': case 'z': out += context.file_path; break;
            case 'N': case 'n': out += std::to_string(context.page_count); break;
            case 'P': case 'p': {
                std::int64_t page = context.page_number;
                if (i + 1 < section.size() && (section[i] == '+' || section[i] == '-') && is_digit(section[i + 1])) {
                    const bool plus = section[i] == '+';
                    ++i;
                    const std::int64_t offset = read_digits(section, i);
                    page = plus ? page + offset : page - offset;
                }
                out += std::to_string(page);
                break;
            }
            case 'K': case 'k':
                // A colour: the six characters after the code.
                for (int n = 0; n < 6 && i < section.size(); ++n) i += utf8_char_length(section[i]);
                break;
            case '"': {
                const std::size_t close = section.find('"', i);
                i = close == std::string_view::npos ? section.size() : close + 1;
                break;
            }
            default:
                if (is_digit(code)) {
                    while (i < section.size() && is_digit(section[i])) ++i;
                } else {
                    i += utf8_char_length(code) - 1;  // the rest of a code character beyond ASCII
                }
                break;
        }
        i = std::min(i, section.size());
    }
    return out;
}

}  // namespace ondrel::sheets
