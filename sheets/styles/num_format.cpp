#include "sheets/styles/num_format.hpp"

#include <array>

namespace ondrel::sheets::styles {
namespace {

constexpr std::array<std::string_view, 23> kLow{
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "$#,##0_);($#,##0)",
    "$#,##0_);[Red]($#,##0)",
    "$#,##0.00_);($#,##0.00)",
    "$#,##0.00_);[Red]($#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ??" "/??",  // split so that "??/" is not read as a trigraph
    "dd/mm/yyyy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yyyy h:mm",
};

// Ids 37 to 49.
constexpr std::array<std::string_view, 13> kHigh{
    "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)",
    "#,##0.00_);[Red](#,##0.00)",
    R"(_(* #,##0_);_(* (#,##0);_(* "-"_);_(@_))",
    R"(_("$"* #,##0_);_("$"* (#,##0);_("$"* "-"_);_(@_))",
    R"(_(* #,##0.00_);_(* (#,##0.00);_(* "-"??_);_(@_))",
    R"(_("$"* #,##0.00_);_("$"* (#,##0.00);_("$"* "-"??_);_(@_))",
    "mm:ss",
    "[h]:mm:ss",
    "mmss.0",
    "##0.0E+0",
    "@",
};

std::optional<std::string> custom_or_builtin(std::uint32_t id, const NumFormatMap& custom) {
    if (const auto it = custom.find(id); it != custom.end()) return it->second;
    if (const auto b = builtin_num_format(id)) return std::string(*b);
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> builtin_num_format(std::uint32_t id) {
    if (id < kLow.size()) return kLow[id];
    if (id >= 37 && id < 37 + kHigh.size()) return kHigh[id - 37];
    return std::nullopt;
}

std::optional<std::string> resolve_num_format_code(std::optional<std::string_view> code,
                                                   std::optional<std::uint32_t> id, const NumFormatMap& custom) {
    if (code) return std::string(*code);
    if (id) return custom_or_builtin(*id, custom);
    return std::nullopt;
}

std::optional<std::string> xf_num_format(std::uint32_t id, const NumFormatMap& custom) {
    if (id == 0) return std::nullopt;
    return custom_or_builtin(id, custom);
}

bool is_date_format(std::string_view code) {
    std::string kept;
    kept.reserve(code.size());
    bool in_quotes = false;
    bool in_brackets = false;
    for (const char c : code) {
        if (c == '"' && !in_brackets) {
            in_quotes = !in_quotes;
            continue;
        }
        if (c == '[' && !in_quotes) {
            in_brackets = true;
            continue;
        }
        if (c == ']' && in_brackets) {
            in_brackets = false;
            continue;
        }
        // Quote and bracket characters are never kept, wherever they stand.
        if (in_quotes || in_brackets || c == '"' || c == '[' || c == ']') continue;
        kept.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    if (kept.empty()) return false;
    if (kept.find("am/pm") != std::string::npos || kept.find("a/p") != std::string::npos) return true;
    if (kept.find_first_of("ydh") != std::string::npos) return true;
    return kept.find('m') != std::string::npos && kept.find('s') != std::string::npos;
}

}  // namespace ondrel::sheets::styles
