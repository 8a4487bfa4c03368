#pragma once
// The font substitution table: for each family it knows, the installed families that can stand
// for it with similar metrics, best first. One JSON text compiled into the program, shared with
// the front end's font stacks.
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::app::fonts {

// The table's JSON text, as the front end reads it too.
std::string_view font_substitution_json();

// Candidates for a family (trimmed, ASCII lower-cased), in table order; empty without an entry.
std::vector<std::string> metric_fallbacks(std::string_view family);

}  // namespace ondrel::app::fonts
