#include "sheets/xml_postprocess/sheet_renames.hpp"

#include "core/text/case_mapping.hpp"
#include "sheets/xml_postprocess/defined_names.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

bool plain_name(std::string_view name) {
    if (name.empty()) return true;
    const auto word = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    if (name.front() >= '0' && name.front() <= '9') return false;
    return std::all_of(name.begin(), name.end(), word);
}

std::string doubled_apostrophes(std::string_view name) {
    std::string out;
    for (const char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

// A plain name can still read as a cell: the qualified reference then quotes it.
bool needs_quotes(std::string_view name) {
    return !plain_name(name) || (!name.empty() && sheet_qualified_ref(name, "").front() == '\'');
}

}  // namespace

void record_sheet_rename(RenameMap& map, std::string_view old_name, std::string_view new_name) {
    if (old_name == new_name) return;
    map.insert_or_assign(text::to_lower(old_name), std::string(new_name));
}

std::string quote_sheet_name(std::string_view name) {
    if (!needs_quotes(name)) return std::string(name);
    return fmt::format("'{}'", doubled_apostrophes(name));
}

std::string quote_sheet_range(const std::vector<std::string>& names) {
    const bool quoted = std::any_of(names.begin(), names.end(), [](const std::string& n) { return needs_quotes(n); });
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += ':';
        joined += quoted ? doubled_apostrophes(names[i]) : names[i];
    }
    return quoted ? fmt::format("'{}'", joined) : joined;
}

}  // namespace ondrel::sheets::xml_postprocess
