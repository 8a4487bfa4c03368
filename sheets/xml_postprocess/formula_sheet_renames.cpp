#include "sheets/xml_postprocess/sheet_renames.hpp"
#include "core/text/case_mapping.hpp"

#include <algorithm>
#include <vector>

namespace ondrel::sheets::xml_postprocess {

namespace {

bool sheet_name_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '\\' || c == ':';
}

std::vector<std::string> split_on_colon(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        parts.emplace_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) return parts;
        start = colon + 1;
    }
}

// The names of one sheet prefix renamed, or none when the map renames none of them.
std::optional<std::string> renamed_prefix(std::string_view names_text, const RenameMap& map) {
    std::vector<std::string> names = split_on_colon(names_text);
    bool changed = false;
    for (std::string& name : names) {
        const auto hit = map.find(text::to_lower(name));
        if (hit == map.end()) continue;
        name = hit->second;
        changed = true;
    }
    if (!changed) return std::nullopt;
    return quote_sheet_range(names);
}

}  // namespace

std::optional<std::string> rename_sheet_refs_in_formula(std::string_view formula, const RenameMap& map) {
    if (map.empty()) return std::nullopt;
    std::string out;
    out.reserve(formula.size());
    bool changed = false;
    std::size_t i = 0;
    while (i < formula.size()) {
        const char c = formula[i];
        if (c == '"') {  // a string literal, "" inside it
            std::size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == '"' && (j + 1 >= formula.size() || formula[j + 1] != '"')) break;
                j += formula[j] == '"' ? 2 : 1;
            }
            const std::size_t end = std::min(j + 1, formula.size());
            out.append(formula.substr(i, end - i));
            i = end;
        } else if (c == '\'') {  // a quoted sheet name, '' inside it
            std::string name;
            std::size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == '\'') {
                    if (j + 1 < formula.size() && formula[j + 1] == '\'') {
                        name += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += formula[j++];
            }
            const std::size_t end = std::min(j + 1, formula.size());
            std::optional<std::string> prefix;
            if (end < formula.size() && formula[end] == '!' && !name.starts_with('[')) prefix = renamed_prefix(name, map);
            if (prefix) {
                out += *prefix;
                changed = true;
            } else {
                out.append(formula.substr(i, end - i));
            }
            i = end;
        } else if (sheet_name_byte(c)) {
            std::size_t j = i;
            while (j < formula.size() && sheet_name_byte(formula[j])) ++j;
            const std::string_view run = formula.substr(i, j - i);
            const bool other_workbook = i > 0 && formula[i - 1] == ']';
            std::optional<std::string> prefix;
            if (j < formula.size() && formula[j] == '!' && !other_workbook) prefix = renamed_prefix(run, map);
            if (prefix) {
                out += *prefix;
                changed = true;
            } else {
                out.append(run);
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    if (!changed) return std::nullopt;
    return out;
}

}  // namespace ondrel::sheets::xml_postprocess
