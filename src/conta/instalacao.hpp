#pragma once
// The installation identifier: a random version-4 UUID kept in "instalacao.id" in the data folder
// (36 lower-case hexadecimal characters with hyphens, no line end), made on first use. It
// identifies the installation to the account and support services and nothing else.
#include <filesystem>
#include <optional>
#include <string>

namespace ondrel::app::conta {

// The identifier in the file, trimmed and lower-cased, when it is a version-4 UUID; else none.
std::optional<std::string> ler_id_da_instalacao(const std::filesystem::path& file);

// The stored identifier, or a new one stored now. Never fails: when storing fails the new one is
// returned all the same (and the next caller tries again); when another process stored one first,
// that one is returned.
std::string id_da_instalacao(const std::filesystem::path& data_dir);

// A fresh version-4 UUID from the system's random source, lower case with hyphens.
std::string novo_uuid_v4();

}  // namespace ondrel::app::conta
