#pragma once
// The vocabulary that links the file form of formulas (English) with the display form
// (Brazilian Portuguese): function names, boolean words, error literals and structured-reference
// items. Everything else in the system dispatches on English function names.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ondrel::sheets::formula {

struct NamePair {
    std::string_view first;
    std::string_view second;
};

// (Portuguese without accents, English), 220 rows in stored order.
std::span<const NamePair> function_alias_table();
// (English, Portuguese with accents), 40 rows.
std::span<const NamePair> accented_alias_table();
// (Portuguese, English): booleans and error literals, 7 rows.
std::span<const NamePair> literal_alias_table();
// (English, Portuguese) structured-reference items, 5 rows.
std::span<const NamePair> table_item_alias_table();

// A Portuguese function name to its English name; an ASCII name without a row unchanged; a
// non-ASCII name without a row comes back with its Latin-1 accents folded. Case-sensitive: the
// callers pass upper-cased names.
std::string pt_function_to_en(std::string_view name);
// The same lookup without allocating when the answer is a table entry or the name itself.
// Returns nothing only for a non-ASCII name whose folded form is needed.
std::optional<std::string_view> pt_function_to_en_view(std::string_view name);

// À-Ä, Ç, È-Ë, Ì-Ï, Ò-Ö, Ù-Ü and their lower-case forms to the base letter; nothing else changes.
std::string fold_accents(std::string_view name);

// English name -> Portuguese display name (217 entries: the first row of an English name in the
// plain table, then the accented table over it). Built once, read without locking.
const std::unordered_map<std::string_view, std::string_view>& en_to_pt_function_names();
std::optional<std::string_view> en_to_pt_name(std::string_view english);

// The prefix a function added to the file format after its first version carries in a file
// ("_xlfn.", or "_xlfn._xlws." for the worksheet functions among them); empty for the others.
// Programs that read the file take an unprefixed newer name for a defined name.
std::string_view file_prefix_of(std::string_view english);

}  // namespace ondrel::sheets::formula
