#pragma once
// JSON files of records as tables: an array of objects, one object, or JSON Lines (one object per
// line). Every record is a row under a header row of its keys; nested objects flatten into
// dotted keys ("endereco.cidade"), while arrays and empty objects stay whole as their compact JSON
// text, with a warning. Each column gets the kind of its values when they agree.
#include "serde/fwd.hpp"
#include "serde/json.hpp"
#include "sheets/model/edit_records.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::sheets {

namespace erro_json {
// `linha` and `coluna` count from 1; for JSON Lines, `linha` is the line of the file.
struct Sintaxe {
    std::uint64_t linha = 0;
    std::uint64_t coluna = 0;
    std::string mensagem;
    bool operator==(const Sintaxe&) const = default;
};
// Valid JSON that holds no records: a number, a text, an array with a non-object element.
struct NaoETabela {
    bool operator==(const NaoETabela&) const = default;
};
struct Vazio {
    bool operator==(const Vazio&) const = default;
};
const serde::Codec& serde_codec(const Sintaxe*);
const serde::Codec& serde_codec(const NaoETabela*);
const serde::Codec& serde_codec(const Vazio*);
}  // namespace erro_json

// Serialised as an object whose key `codigo` names the kind: "sintaxe", "nao_e_tabela", "vazio".
struct ErroDeImportacaoJson : std::variant<erro_json::Sintaxe, erro_json::NaoETabela, erro_json::Vazio> {
    using variant::variant;
    std::string_view codigo() const;
};
const serde::Codec& serde_codec(const ErroDeImportacaoJson*);

// Arrays and objects nested deeper than this are a syntax error.
inline constexpr std::uint32_t kProfundidadeMaximaDoJson = 128;

// The table of a JSON text: a sheet named `sheet_name` ("JSON" when empty) with at most
// `max_rows` data rows under the header row, the kind of each column, the number of records (all
// of them) and the warnings.
std::expected<ResultadoDeImportacao, ErroDeImportacaoJson> json_to_sheet(std::string_view text,
                                                                        std::string_view sheet_name,
                                                                        std::uint64_t max_rows);

// The JSON import command's limits: the file size it reads, and the data rows that fit under the
// header row of a worksheet.
inline constexpr std::uint64_t kMaiorArquivoJson = 268435456;
inline constexpr std::uint64_t kLinhasDeDadosJson = 1048575;

// The text of a JSON file for `json_to_sheet`: invalid UTF-8 replaced by U+FFFD; a file larger than
// kMaiorArquivoJson is refused before it is read ("o arquivo tem N bytes; o máximo é M").
std::expected<std::string, std::string> read_json_file(const std::filesystem::path& path);

// Appends the (key, value) pairs of a record's entries to `out`, an object with entries flattened
// in place under "prefix.key"; the values point into `entries`.
void flatten_record(const std::string* prefix, std::span<const serde::JsonMember> entries,
                    std::vector<std::pair<std::string, const serde::Json*>>& out);

}  // namespace ondrel::sheets
