#pragma once
// A Parquet file reader: the footer and its schema, then the records of every row group in file
// order. Values keep their logical meaning (decimals, dates, times, timestamps) and render as text.
//
// Read here: data pages v1 and v2 and dictionary pages, PLAIN, PLAIN_DICTIONARY and RLE_DICTIONARY
// values, RLE/bit-packed levels, uncompressed, Snappy, GZIP and ZSTD pages; records are assembled
// from repetition and definition levels (groups, LIST and MAP annotations, bare repeated fields).
// Other encodings and codecs are refused by name.
#include "sheets/parquet/thrift.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::sheets::parquet {

// Limits that keep a damaged file from asking for huge allocations.
inline constexpr std::uint64_t kMaiorRodape = 64ULL << 20;
inline constexpr std::uint64_t kMaiorPagina = 256ULL << 20;
// Levels can describe millions of nulls in a few bytes; writers cut pages far below this count.
inline constexpr std::uint64_t kMaisValoresPorPagina = 1ULL << 24;

enum class TipoFisico : std::uint8_t { boolean, int32, int64, int96, float_, double_, byte_array, fixed_len_byte_array };

// The logical annotation's kind; `nenhum` when the field has none.
enum class Logico : std::uint8_t {
    nenhum, string, map, list, enum_, decimal, date, time, timestamp, integer, unknown, json, bson, uuid, float16, variant, geometry, geography
};
enum class UnidadeDeTempo : std::uint8_t { millis, micros, nanos };

// Legacy converted types, with the numbers the format gives them.
enum class Convertido : std::int32_t {
    nenhum = -1, utf8 = 0, map = 1, map_key_value = 2, list = 3, enum_ = 4, decimal = 5, date = 6, time_millis = 7,
    time_micros = 8, timestamp_millis = 9, timestamp_micros = 10, uint_8 = 11, uint_16 = 12, uint_32 = 13, uint_64 = 14,
    int_8 = 15, int_16 = 16, int_32 = 17, int_64 = 18, json = 19, bson = 20, interval = 21
};

struct Campo {
    std::string nome;
    bool grupo = false;
    std::optional<TipoFisico> fisico;
    Logico logico = Logico::nenhum;
    Convertido convertido = Convertido::nenhum;
    std::int32_t repeticao = 0;  // 0 required, 1 optional, 2 repeated
    std::int32_t comprimento = 0;  // of fixed-length byte arrays
    std::int32_t escala = 0;
    std::int32_t precisao = 0;
    UnidadeDeTempo unidade = UnidadeDeTempo::millis;
    std::int32_t bits = 0;  // integer annotation
    bool com_sinal = true;
    std::vector<Campo> filhos;
    // The definition and repetition levels an entry reaches when this field is present.
    std::uint32_t nivel_def = 0;
    std::uint32_t nivel_rep = 0;
};

struct Decimal {
    std::string sem_escala;  // big-endian two's complement bytes
    std::int32_t precisao = 0;
    std::int32_t escala = 0;
    bool operator==(const Decimal&) const = default;
};
struct Data {
    std::int32_t dias = 0;
    bool operator==(const Data&) const = default;
};
struct Hora {
    std::int64_t valor = 0;
    UnidadeDeTempo unidade = UnidadeDeTempo::millis;
    bool operator==(const Hora&) const = default;
};
// An instant as whole seconds since 1970-01-01 UTC and nanoseconds (nanosecond timestamps and
// INT96 values arrive in this form).
struct Instante {
    std::int64_t valor = 0;  // in `unidade`
    UnidadeDeTempo unidade = UnidadeDeTempo::millis;
    bool operator==(const Instante&) const = default;
};
struct Binario {
    std::string bytes;
    bool operator==(const Binario&) const = default;
};
struct Texto {
    std::string texto;
    bool operator==(const Texto&) const = default;
};
struct Meio {  // half-precision float, widened
    float valor = 0;
    bool operator==(const Meio&) const = default;
};

struct Valor;
struct Grupo {
    std::vector<std::pair<std::string, Valor>> campos;
    bool operator==(const Grupo&) const;
};
struct Lista {
    std::vector<Valor> itens;
    bool operator==(const Lista&) const;
};
struct Mapa {
    std::vector<std::pair<Valor, Valor>> entradas;
    bool operator==(const Mapa&) const;
};

struct Valor : std::variant<std::monostate, bool, std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t,
                            std::uint16_t, std::uint32_t, std::uint64_t, Meio, float, double, Decimal, Texto, Binario, Data,
                            Hora, Instante, Grupo, Lista, Mapa> {
    using variant::variant;
};

// The text of a value as cells show it: decimals with their point, times "HH:MM:SS.mmm", lists
// "[a, b]", maps "{k -> v}"; inside nested values null is "null" and texts are quoted.
std::string texto_do_valor(const Valor& v);
std::string texto_do_decimal(const Decimal& d);

class LeitorParquet {
public:
    // Opens the file and reads its footer. Errors: the first is set when the file cannot be read
    // (the system's text), otherwise the reader's own text.
    struct Erro {
        bool de_io = false;
        std::string mensagem;
    };
    static std::expected<std::unique_ptr<LeitorParquet>, Erro> abrir(const std::filesystem::path& path);
    ~LeitorParquet();

    const std::vector<Campo>& campos() const { return raiz_.filhos; }
    std::int64_t total_de_linhas() const { return linhas_; }

    // The next record as (name, value) pairs in schema order; nothing once all are read.
    std::expected<std::optional<std::vector<std::pair<std::string, Valor>>>, std::string> proximo();

private:
    LeitorParquet() = default;
    struct Estado;
    std::expected<void, std::string> carregar_grupo(std::size_t indice);

    std::unique_ptr<Estado> estado_;
    Campo raiz_;
    std::int64_t linhas_ = 0;
};

}  // namespace ondrel::sheets::parquet
