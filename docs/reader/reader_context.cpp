#include "docs/reader/reader_context.hpp"

#include <charconv>

#include "docs/package/xml_scan.hpp"

namespace ondrel::docs::reader {
namespace {

thread_local std::optional<HeadingStyleTable> t_heading_styles;
thread_local std::optional<ListInstanceIds> t_list_instance_ids;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

ReadTablesGuard::ReadTablesGuard()
    : saved_headings_(std::move(t_heading_styles)), saved_ids_(std::move(t_list_instance_ids)) {
    t_heading_styles.reset();
    t_list_instance_ids.reset();
}

ReadTablesGuard::~ReadTablesGuard() {
    t_heading_styles = std::move(saved_headings_);
    t_list_instance_ids = std::move(saved_ids_);
}

void ReadTablesGuard::install_list_instance_ids(ListInstanceIds ids) { t_list_instance_ids = std::move(ids); }
void ReadTablesGuard::install_heading_styles(HeadingStyleTable table) { t_heading_styles = std::move(table); }

std::optional<std::uint8_t> builtin_heading_level(std::string_view style_name) {
    std::string name(trim(style_name));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (name.size() < 7 || !name.starts_with("heading")) return std::nullopt;
    std::string_view rest = std::string_view(name).substr(7);
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    if (rest.size() != 1 || rest[0] < '1' || rest[0] > '6') return std::nullopt;
    return static_cast<std::uint8_t>(rest[0] - '0');
}

std::optional<std::uint8_t> is_heading_style(std::string_view style_id) {
    const std::string_view id = trim(style_id);
    if (auto level = builtin_heading_level(id)) return level;
    if (!t_heading_styles) return std::nullopt;
    const auto found = t_heading_styles->find(id);
    if (found == t_heading_styles->end()) return std::nullopt;
    return found->second;
}

bool is_list_paragraph(std::string_view ppr_xml) {
    const auto start = find_element_start(ppr_xml, "w:numPr");
    if (!start) return false;
    const auto span = element_span(ppr_xml, *start);
    if (!span) return false;
    const std::string_view num_pr = ppr_xml.substr(*start, span->end - *start);
    const auto id_at = num_pr.find("<w:numId");
    if (id_at == std::string_view::npos) return false;
    std::string_view tag = num_pr.substr(id_at);
    tag = tag.substr(0, tag.find('>'));
    const auto value = quoted_attr_value(tag, "w:val");
    if (!value) return false;
    std::string_view digits = trim(*value);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || id == 0) return false;
    if (!t_list_instance_ids) return true;
    return t_list_instance_ids->contains(id);
}

}  // namespace ondrel::docs::reader
