#pragma once
// The outside data files of a query made ready to attach. A csv, tsv, json or parquet file is
// converted once into a data database in the query cache folder, under a name derived from its
// path, size, modification time and kind, and every later run reuses that file; an sqlite file is
// attached where it lies. Conversions run into a partial file of this process and are renamed into
// place, so a cache file under its final name is always complete.
#include "sheets/consulta/registros.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/data_source.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::sheets::consulta {

// The head of a csv or tsv file read to choose its encoding and delimiter.
inline constexpr std::size_t kAmostraDaFonte = 65536;
// The widest JSON or Parquet source: one physical column per field.
inline constexpr std::uint64_t kMaxColunasDaFonte = 1900;

// Why a conversion failed, in the words of the reader that failed: the CSV kind carries the
// loader's error (the table writer's SQLite failures, column limit and cancellation included).
struct ErroDeFonte {
    struct Csv {
        CsvImportError erro;
    };
    struct Json {
        std::string mensagem;
    };
    struct Parquet {
        std::string mensagem;
    };
    struct Arquivo {
        std::string mensagem;
    };
    std::variant<Csv, Json, Parquet, Arquivo> v;

    std::string message() const;
    bool cancelada() const;
};

// Whether a csv head is in a legacy encoding: it is not UTF-8 because of a bad byte, not merely
// because its last character was cut by the end of the head (`cortada`: the file goes on). A whole
// file whose last byte starts a character is legacy text, not a cut one.
bool amostra_em_codificacao_legada(std::string_view amostra, bool cortada);

// The delimiter of a csv file from its decoded head: the most frequent of tab, comma, semicolon
// and vertical bar outside double quotes on the first line; ties go to "|", then tab, ",", ";";
// none at all gives ",".
char32_t delimitador_da_amostra(std::string_view texto);

// Converts one source file into a new data database at `destino` (replaced). On failure the
// destination may hold part of a database: the caller removes it.
std::expected<void, ErroDeFonte> abrir_fontes(TipoDaFonte tipo, const std::filesystem::path& arquivo,
                                              const std::filesystem::path& destino, const ControleDaConsulta& controle);

// The file a source designates: `caminho` (against the workbook's folder when relative, and
// only when that folder is known), then `absoluto`; the first that is a file, folders skipped.
std::optional<std::filesystem::path> resolver_caminho_da_fonte(const FonteDaConsulta& fonte,
                                                               const std::optional<std::filesystem::path>& pasta_do_livro);

// What identifies one version of a converted source. The kind is part of it, so a file read both
// as csv and as tsv gets two conversions; the converter's version is too, so a changed converter
// never reuses an older conversion.
struct VersaoDaFonte {
    TipoDaFonte tipo = TipoDaFonte::csv;
    std::filesystem::path caminho;
    std::uint64_t tamanho = 0;
    std::optional<unsigned __int128> modificado_ns;  // since 1970; none before it
};
std::uint64_t chave_do_cache(const VersaoDaFonte& versao);
// "fonte-" + the key as 16 lower-case hexadecimal digits + ".sqlite".
std::string nome_do_cache(std::uint64_t chave);

// The prepared list, one entry per source in order, or the first failure: "fonte_ausente",
// "fonte_invalida" (the operating system's or the conversion's text) or "cancelada". Sources after
// a failing one are not looked at; cache files of earlier sources stay.
ResultadoOuErro<std::vector<FontePreparada>> preparar_consulta(std::span<const FonteDaConsulta> fontes,
                                                               const std::optional<std::filesystem::path>& pasta_do_livro,
                                                               const std::filesystem::path& pasta_do_cache,
                                                               const ControleDaConsulta& controle);

// The query cache folder of an application data folder: "cache/consultas" inside it.
std::filesystem::path pasta_do_cache_de_consultas(const std::filesystem::path& pasta_de_dados);

// The preparation as the query command runs it: nothing without sources; "interno" without a data
// folder; and an sqlite source lying inside the data folder (the application's own database) is
// refused, so a query never reads the application's private data.
ResultadoOuErro<std::vector<FontePreparada>> preparar_fontes_do_comando(
    std::span<const FonteDaConsulta> fontes, const std::optional<std::filesystem::path>& pasta_do_livro,
    const std::optional<std::filesystem::path>& pasta_de_dados, const ControleDaConsulta& controle);

}  // namespace ondrel::sheets::consulta
