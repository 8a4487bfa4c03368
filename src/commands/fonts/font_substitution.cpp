#include "src/commands/fonts/font_substitution.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "core/text/utf8.hpp"
#include "serde/json.hpp"

namespace ondrel::app::fonts {
namespace {

constexpr std::string_view table_json = R"json({
  "_readme": [
    "Keys are lower case without white space at their ends; requests are normalised the same way.",
    "Candidates are in order of preference, each spelt as the installed family names itself.",
    "times and courier (PostScript aliases) appear only as keys, never as candidates.",
    "Most pairs are metric-compatible clones; museo sans 300 has none, so its candidates were chosen by measured advance widths (Arial 0.9742 of it)."
  ],
  "substitutes": {
    "aptos": ["Inter", "Liberation Sans", "Arimo"],
    "arial": ["Liberation Sans", "Arimo", "Helvetica"],
    "arial narrow": ["Liberation Sans Narrow"],
    "arimo": ["Arial", "Liberation Sans", "Helvetica"],
    "caladea": ["Cambria"],
    "calibri": ["Carlito"],
    "cambria": ["Caladea"],
    "carlito": ["Calibri"],
    "comic neue": ["Comic Sans MS"],
    "comic sans ms": ["Comic Neue"],
    "courier": ["Courier New", "Liberation Mono", "Cousine"],
    "courier new": ["Liberation Mono", "Cousine"],
    "cousine": ["Courier New", "Liberation Mono"],
    "gelasio": ["Georgia"],
    "georgia": ["Gelasio"],
    "helvetica": ["Arial", "Liberation Sans", "Arimo"],
    "liberation mono": ["Courier New", "Cousine"],
    "liberation sans": ["Arial", "Arimo", "Helvetica"],
    "liberation sans narrow": ["Arial Narrow"],
    "liberation serif": ["Times New Roman", "Tinos"],
    "museo sans 300": ["Arial", "Liberation Sans", "Arimo"],
    "segoe ui": ["Selawik"],
    "selawik": ["Segoe UI"],
    "times": ["Times New Roman", "Liberation Serif", "Tinos"],
    "times new roman": ["Liberation Serif", "Tinos"],
    "tinos": ["Times New Roman", "Liberation Serif"]
  }
}
)json";

using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

[[noreturn]] void malformed() {
    std::fputs("fontSubstitution.json entra por include_str! — má formação é erro de build, não de runtime\n", stderr);
    std::abort();
}

Table load() {
    const auto parsed = serde::parse_json(table_json);
    if (!parsed || !parsed->is_object()) malformed();
    const serde::Json* substitutes = nullptr;
    for (const auto& member : parsed->members()) {
        if (member.key() != "substitutes") continue;
        if (substitutes != nullptr) malformed();
        substitutes = &member.value;
    }
    if (substitutes == nullptr || !substitutes->is_object()) malformed();
    Table table;
    for (const auto& member : substitutes->members()) {
        if (!member.value.is_array()) malformed();
        std::vector<std::string> candidates;
        for (const serde::Json& c : member.value.items()) {
            if (!c.is_string()) malformed();
            candidates.emplace_back(c.as_string());
        }
        table[std::string(member.key())] = std::move(candidates);
    }
    return table;
}

}  // namespace

std::string_view font_substitution_json() { return table_json; }

std::vector<std::string> metric_fallbacks(std::string_view family) {
    static const Table table = load();
    std::string key(text::trim(family));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const auto found = table.find(key);
    return found == table.end() ? std::vector<std::string>{} : found->second;
}

}  // namespace ondrel::app::fonts
