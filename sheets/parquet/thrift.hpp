#pragma once
// Reading the Thrift compact protocol that Parquet uses for its footer and page headers. Values are
// decoded into a small tree; every length is checked against the bytes left and the nesting depth is
// bounded, so a damaged footer gives an error and never a huge allocation.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::sheets::parquet {

inline constexpr std::uint32_t kProfundidadeMaximaThrift = 64;

enum class TipoThrift : std::uint8_t { bool_, i8, i16, i32, i64, double_, binary, list, set, map, struct_ };

struct ValorThrift {
    TipoThrift tipo = TipoThrift::struct_;
    std::int64_t inteiro = 0;  // bool, i8..i64
    double real = 0;
    std::string bytes;
    std::vector<ValorThrift> itens;  // list, set; map as key, value, key, value...
    std::vector<std::pair<std::int16_t, ValorThrift>> campos;  // struct

    const ValorThrift* campo(std::int16_t id) const;
    std::int64_t inteiro_de(std::int16_t id, std::int64_t padrao) const;
};

// Decodes one struct starting at `data`; `lidos` receives the bytes it took.
std::expected<ValorThrift, std::string> ler_struct_thrift(std::span<const std::uint8_t> data, std::size_t& lidos);

}  // namespace ondrel::sheets::parquet
