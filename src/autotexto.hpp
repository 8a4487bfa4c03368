#pragma once
// Autotext: named blocks of content the user saved in the word processor to insert again later.
// They live in "autotexto.json" in the data folder, a JSON array of {"nome", "blocos"} objects;
// "blocos" is the front end's own content, kept and returned exactly as it was written.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "serde/json.hpp"

namespace ondrel::app {

struct Autotexto {
    std::string nome;
    serde::Json blocos;
    bool operator==(const Autotexto&) const = default;
};

// The entries of the data folder's store, in file order. A missing or unreadable file, text that
// is not such an array, or any entry without "nome" (a string) or "blocos" gives none at all.
std::vector<Autotexto> load_autotext_entries(const std::filesystem::path& data_dir);

// The JSON array of the entries: {"nome", "blocos"} objects, keys in that order.
serde::Json serialize_autotexto(std::span<const Autotexto> entries);

}  // namespace ondrel::app
