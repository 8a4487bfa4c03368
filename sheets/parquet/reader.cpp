// The reader loads one row group at a time: each column chunk is read whole, its pages are
// decompressed and decoded into values, and records are then handed out one by one. Every size a
// file states is checked against what is really there before anything is allocated for it.
#include "sheets/parquet/reader.hpp"

#include "core/os_error.hpp"

#include <fmt/format.h>
#include <snappy.h>
#include <zlib.h>
#include <zstd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace ondrel::sheets::parquet {

bool Grupo::operator==(const Grupo&) const = default;
bool Lista::operator==(const Lista&) const = default;
bool Mapa::operator==(const Mapa&) const = default;

namespace {

using Bytes = std::span<const std::uint8_t>;
using Falha = std::unexpected<std::string>;

template <typename T>
T ler_le(const std::uint8_t* p) {
    T v{};
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// ---- schema ----

Logico logico_de(const ValorThrift& u, Campo& c) {
    if (u.campos.empty()) return Logico::nenhum;
    const auto& [id, corpo] = u.campos.front();
    const auto unidade = [&] {
        const ValorThrift* un = corpo.campo(2);
        if (un == nullptr || un->campos.empty()) return UnidadeDeTempo::millis;
        const std::int16_t k = un->campos.front().first;
        return k == 2 ? UnidadeDeTempo::micros : k == 3 ? UnidadeDeTempo::nanos : UnidadeDeTempo::millis;
    };
    switch (id) {
        case 1: return Logico::string;
        case 2: return Logico::map;
        case 3: return Logico::list;
        case 4: return Logico::enum_;
        case 5:
            c.escala = static_cast<std::int32_t>(corpo.inteiro_de(1, c.escala));
            c.precisao = static_cast<std::int32_t>(corpo.inteiro_de(2, c.precisao));
            return Logico::decimal;
        case 6: return Logico::date;
        case 7: c.unidade = unidade(); return Logico::time;
        case 8: c.unidade = unidade(); return Logico::timestamp;
        case 10:
            c.bits = static_cast<std::int32_t>(corpo.inteiro_de(1, 64));
            c.com_sinal = corpo.inteiro_de(2, 1) != 0;
            return Logico::integer;
        case 11: return Logico::unknown;
        case 12: return Logico::json;
        case 13: return Logico::bson;
        case 14: return Logico::uuid;
        case 15: return Logico::float16;
        case 16: return Logico::variant;
        case 17: return Logico::geometry;
        case 18: return Logico::geography;
        default: return Logico::nenhum;
    }
}

std::expected<Campo, std::string> montar_campo(const std::vector<ValorThrift>& elementos, std::size_t& i, std::uint32_t profundidade) {
    if (profundidade > kProfundidadeMaximaThrift) return Falha("esquema aninhado demais");
    if (i >= elementos.size()) return Falha("esquema com menos elementos que o declarado");
    const ValorThrift& e = elementos[i++];
    Campo c;
    if (const ValorThrift* nome = e.campo(4)) c.nome = nome->bytes;
    c.repeticao = static_cast<std::int32_t>(e.inteiro_de(3, 0));
    c.comprimento = static_cast<std::int32_t>(e.inteiro_de(2, 0));
    c.escala = static_cast<std::int32_t>(e.inteiro_de(7, 0));
    c.precisao = static_cast<std::int32_t>(e.inteiro_de(8, 0));
    c.convertido = static_cast<Convertido>(e.inteiro_de(6, -1));
    if (const ValorThrift* l = e.campo(10)) c.logico = logico_de(*l, c);
    const ValorThrift* filhos = e.campo(5);
    if (filhos != nullptr && e.campo(1) == nullptr) {
        c.grupo = true;
        if (filhos->inteiro < 0 || static_cast<std::uint64_t>(filhos->inteiro) > elementos.size() - i) {
            return Falha(fmt::format("o grupo \"{}\" declara {} filhos além do esquema", c.nome, filhos->inteiro));
        }
        // Only the root may be empty: a nested group without fields has no leaf to read it from.
        if (filhos->inteiro == 0 && profundidade > 0) return Falha(fmt::format("o grupo \"{}\" não tem campos", c.nome));
        for (std::int64_t k = 0; k < filhos->inteiro; ++k) {
            auto f = montar_campo(elementos, i, profundidade + 1);
            if (!f) return f;
            c.filhos.push_back(std::move(*f));
        }
    } else {
        const std::int64_t t = e.inteiro_de(1, -1);
        if (t < 0 || t > 7) return Falha(fmt::format("a coluna \"{}\" tem o tipo físico desconhecido {}", c.nome, t));
        c.fisico = static_cast<TipoFisico>(t);
    }
    return c;
}

// ---- decoding ----

// Values of the RLE/bit-packed hybrid into `out`, `count` of them.
std::expected<void, std::string> ler_hibrido(Bytes data, std::uint32_t largura, std::size_t count, std::vector<std::uint32_t>& out) {
    if (largura > 32) return Falha(fmt::format("largura de bits {} acima de 32", largura));
    out.clear();
    out.reserve(count);
    std::size_t pos = 0;
    const std::size_t bytes_do_valor = (largura + 7) / 8;
    while (out.size() < count) {
        std::uint64_t cab = 0;
        for (unsigned shift = 0;; shift += 7) {
            if (pos >= data.size() || shift > 63) return Falha("níveis ou índices truncados");
            const std::uint8_t b = data[pos++];
            cab |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) break;
        }
        if (cab & 1) {
            const std::uint64_t grupos = cab >> 1;
            const std::uint64_t bits = grupos * 8 * largura;
            if (bits / 8 > data.size() - pos) return Falha("níveis ou índices truncados");
            const std::uint64_t n = grupos * 8;
            for (std::uint64_t k = 0; k < n && out.size() < count; ++k) {
                std::uint64_t v = 0;
                for (std::uint32_t b = 0; b < largura; ++b) {
                    const std::uint64_t bit = k * largura + b;
                    v |= static_cast<std::uint64_t>((data[pos + bit / 8] >> (bit % 8)) & 1) << b;
                }
                out.push_back(static_cast<std::uint32_t>(v));
            }
            pos += static_cast<std::size_t>(bits / 8);
        } else {
            const std::uint64_t n = cab >> 1;
            if (bytes_do_valor > data.size() - pos) return Falha("níveis ou índices truncados");
            std::uint32_t v = 0;
            for (std::size_t b = 0; b < bytes_do_valor; ++b) v |= static_cast<std::uint32_t>(data[pos + b]) << (8 * b);
            pos += bytes_do_valor;
            if (n == 0) return Falha("sequência RLE vazia");
            for (std::uint64_t k = 0; k < n && out.size() < count; ++k) out.push_back(v);
        }
    }
    return {};
}

std::string big_endian(std::uint64_t v, std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t k = 0; k < n; ++k) s[n - 1 - k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

bool anotado_como_texto(const Campo& c) {
    return c.logico == Logico::string || c.logico == Logico::enum_ || c.logico == Logico::json ||
           c.convertido == Convertido::utf8 || c.convertido == Convertido::enum_ || c.convertido == Convertido::json;
}
bool decimal(const Campo& c) { return c.logico == Logico::decimal || c.convertido == Convertido::decimal; }

float de_meia_precisao(std::uint16_t h) {
    const std::uint32_t sinal = (h >> 15) & 1, exp = (h >> 10) & 0x1F, frac = h & 0x3FF;
    float v = 0;
    if (exp == 0) {
        v = std::ldexp(static_cast<float>(frac), -24);
    } else if (exp == 31) {
        v = frac == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    } else {
        v = std::ldexp(static_cast<float>(frac + 1024), static_cast<int>(exp) - 25);
    }
    return sinal ? -v : v;
}

Valor de_inteiro(const Campo& c, std::int64_t v, bool de_64) {
    if (decimal(c)) return Decimal{big_endian(static_cast<std::uint64_t>(v), de_64 ? 8 : 4), c.precisao, c.escala};
    if (c.logico == Logico::date || c.convertido == Convertido::date) return Data{static_cast<std::int32_t>(v)};
    if (c.logico == Logico::time) return Hora{v, c.unidade};
    if (c.convertido == Convertido::time_millis) return Hora{v, UnidadeDeTempo::millis};
    if (c.convertido == Convertido::time_micros) return Hora{v, UnidadeDeTempo::micros};
    if (c.logico == Logico::timestamp) return Instante{v, c.unidade};
    if (c.convertido == Convertido::timestamp_millis) return Instante{v, UnidadeDeTempo::millis};
    if (c.convertido == Convertido::timestamp_micros) return Instante{v, UnidadeDeTempo::micros};
    std::int32_t bits = de_64 ? 64 : 32;
    bool com_sinal = true;
    if (c.logico == Logico::integer) {
        bits = c.bits;
        com_sinal = c.com_sinal;
    } else if (c.convertido >= Convertido::uint_8 && c.convertido <= Convertido::int_64) {
        const int k = static_cast<int>(c.convertido) - static_cast<int>(Convertido::uint_8);
        bits = 8 << (k % 4);
        com_sinal = k >= 4;
    }
    const auto u = static_cast<std::uint64_t>(v);
    switch (bits) {
        case 8: return com_sinal ? Valor(static_cast<std::int8_t>(v)) : Valor(static_cast<std::uint8_t>(u));
        case 16: return com_sinal ? Valor(static_cast<std::int16_t>(v)) : Valor(static_cast<std::uint16_t>(u));
        case 32: return com_sinal ? Valor(static_cast<std::int32_t>(v)) : Valor(static_cast<std::uint32_t>(u));
        default: return com_sinal ? Valor(v) : Valor(u);
    }
}

Valor de_bytes(const Campo& c, std::string bytes) {
    if (anotado_como_texto(c)) return Texto{std::move(bytes)};
    if (decimal(c)) return Decimal{std::move(bytes), c.precisao, c.escala};
    if (c.logico == Logico::float16 && bytes.size() == 2) {
        return Meio{de_meia_precisao(static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8)))};
    }
    if (c.logico == Logico::uuid && bytes.size() == 16) {
        std::string s;
        for (std::size_t k = 0; k < 16; ++k) {
            if (k == 4 || k == 6 || k == 8 || k == 10) s += '-';
            s += fmt::format("{:02x}", static_cast<std::uint8_t>(bytes[k]));
        }
        return Texto{std::move(s)};
    }
    return Binario{std::move(bytes)};
}

// `count` PLAIN values of the column's physical type.
std::expected<void, std::string> ler_plain(const Campo& c, Bytes data, std::size_t count, std::vector<Valor>& out) {
    const auto curto = [&] { return Falha(fmt::format("a coluna \"{}\" tem uma página de valores truncada", c.nome)); };
    std::size_t pos = 0;
    const auto fixo = [&](std::size_t largura) { return largura != 0 && count <= (data.size() - pos) / largura; };
    switch (*c.fisico) {
        case TipoFisico::boolean:
            if (count > data.size() * 8) return curto();
            for (std::size_t k = 0; k < count; ++k) out.emplace_back(((data[k / 8] >> (k % 8)) & 1) != 0);
            return {};
        case TipoFisico::int32:
            if (!fixo(4)) return curto();
            for (std::size_t k = 0; k < count; ++k) out.push_back(de_inteiro(c, ler_le<std::int32_t>(data.data() + 4 * k), false));
            return {};
        case TipoFisico::int64:
            if (!fixo(8)) return curto();
            for (std::size_t k = 0; k < count; ++k) out.push_back(de_inteiro(c, ler_le<std::int64_t>(data.data() + 8 * k), true));
            return {};
        case TipoFisico::int96:
            if (!fixo(12)) return curto();
            for (std::size_t k = 0; k < count; ++k) {
                const auto nanos_do_dia = ler_le<std::int64_t>(data.data() + 12 * k);
                const auto dia_juliano = ler_le<std::int32_t>(data.data() + 12 * k + 8);
                // Julian day 2440588 is 1970-01-01; the product fits easily in 128 bits.
                const __int128 ns = static_cast<__int128>(dia_juliano - 2440588LL) * 86400LL * 1000000000LL + nanos_do_dia;
                if (ns > std::numeric_limits<std::int64_t>::max() || ns < std::numeric_limits<std::int64_t>::min()) {
                    out.emplace_back(std::monostate{});
                } else {
                    out.push_back(Instante{static_cast<std::int64_t>(ns), UnidadeDeTempo::nanos});
                }
            }
            return {};
        case TipoFisico::float_:
            if (!fixo(4)) return curto();
            for (std::size_t k = 0; k < count; ++k) out.emplace_back(ler_le<float>(data.data() + 4 * k));
            return {};
        case TipoFisico::double_:
            if (!fixo(8)) return curto();
            for (std::size_t k = 0; k < count; ++k) out.emplace_back(ler_le<double>(data.data() + 8 * k));
            return {};
        case TipoFisico::byte_array:
            for (std::size_t k = 0; k < count; ++k) {
                if (data.size() - pos < 4) return curto();
                const auto n = ler_le<std::uint32_t>(data.data() + pos);
                pos += 4;
                if (n > data.size() - pos) return curto();
                out.push_back(de_bytes(c, std::string(reinterpret_cast<const char*>(data.data() + pos), n)));
                pos += n;
            }
            return {};
        case TipoFisico::fixed_len_byte_array: {
            const auto n = static_cast<std::size_t>(c.comprimento);
            if (c.comprimento <= 0 || !fixo(n)) return curto();
            for (std::size_t k = 0; k < count; ++k) {
                out.push_back(de_bytes(c, std::string(reinterpret_cast<const char*>(data.data() + k * n), n)));
            }
            return {};
        }
    }
    return curto();
}

std::expected<std::vector<std::uint8_t>, std::string> descomprimir(const Campo& c, std::int64_t codec, Bytes data, std::size_t tamanho) {
    if (codec == 0) {
        if (data.size() != tamanho) return Falha(fmt::format("a coluna \"{}\" tem uma página de tamanho diferente do declarado", c.nome));
        return std::vector<std::uint8_t>(data.begin(), data.end());
    }
    if (codec == 2) {
        std::vector<std::uint8_t> out(tamanho + 1);
        z_stream z{};
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Falha("falha ao iniciar o GZIP");
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int r = inflate(&z, Z_FINISH);
        const std::size_t escrito = out.size() - z.avail_out;
        inflateEnd(&z);
        if (r != Z_STREAM_END || escrito != tamanho) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página GZIP danificada", c.nome));
        }
        out.resize(tamanho);
        return out;
    }
    if (codec == 1) {
        std::size_t n = 0;
        const auto* p = reinterpret_cast<const char*>(data.data());
        if (!snappy::GetUncompressedLength(p, data.size(), &n) || n != tamanho) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página Snappy de tamanho diferente do declarado", c.nome));
        }
        std::vector<std::uint8_t> out(tamanho);
        if (!snappy::RawUncompress(p, data.size(), reinterpret_cast<char*>(out.data()))) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página Snappy danificada", c.nome));
        }
        return out;
    }
    if (codec == 6) {
        std::vector<std::uint8_t> out(tamanho + 1);
        const std::size_t n = ZSTD_decompress(out.data(), out.size(), data.data(), data.size());
        if (ZSTD_isError(n) || n != tamanho) return Falha(fmt::format("a coluna \"{}\" tem uma página ZSTD danificada", c.nome));
        out.resize(tamanho);
        return out;
    }
    static constexpr const char* kNomes[] = {"UNCOMPRESSED", "SNAPPY", "GZIP", "LZO", "BROTLI", "LZ4", "ZSTD", "LZ4_RAW"};
    const std::string nome = codec >= 0 && codec < 8 ? kNomes[codec] : std::to_string(codec);
    return Falha(fmt::format("a coluna \"{}\" usa o codec {}, que não é suportado", c.nome, nome));
}

}  // namespace

// One entry of a leaf column: its repetition and definition levels and, when defined down to
// the leaf, its value.
struct Entrada {
    std::uint16_t rep = 0;
    std::uint16_t def = 0;
    Valor valor;
};

namespace {

std::uint32_t largura_de(std::uint32_t maximo) { return maximo == 0 ? 0 : static_cast<std::uint32_t>(std::bit_width(maximo)); }

// The entries of one column chunk.
std::expected<std::vector<Entrada>, std::string> ler_coluna(const Campo& c, const ValorThrift& meta, Bytes chunk) {
    const std::int64_t codec = meta.inteiro_de(4, 0);
    const std::int64_t total = meta.inteiro_de(5, 0);
    if (total < 0 || static_cast<std::uint64_t>(total) > chunk.size() * 8 + 1'000'000'000ULL) {
        return Falha(fmt::format("a coluna \"{}\" declara {} valores", c.nome, total));
    }
    const std::uint32_t max_def = c.nivel_def;
    const std::uint32_t max_rep = c.nivel_rep;
    std::vector<Entrada> entradas;
    std::vector<Valor> dicionario;
    std::vector<std::uint32_t> defs;
    std::vector<std::uint32_t> reps;
    std::vector<std::uint32_t> indices;
    std::vector<Valor> presentes;
    std::size_t pos = 0;
    const auto truncados = [&] { return Falha(fmt::format("a coluna \"{}\" tem níveis truncados", c.nome)); };
    while (entradas.size() < static_cast<std::uint64_t>(total)) {
        if (pos >= chunk.size()) return Falha(fmt::format("a coluna \"{}\" termina antes de todos os valores", c.nome));
        std::size_t lidos = 0;
        auto cab = ler_struct_thrift(chunk.subspan(pos), lidos);
        if (!cab) return Falha(fmt::format("a coluna \"{}\" tem um cabeçalho de página danificado: {}", c.nome, cab.error()));
        pos += lidos;
        const std::int64_t tipo = cab->inteiro_de(1, -1);
        const std::int64_t descomprimido = cab->inteiro_de(2, -1);
        const std::int64_t comprimido = cab->inteiro_de(3, -1);
        if (comprimido < 0 || descomprimido < 0 || static_cast<std::uint64_t>(comprimido) > kMaiorPagina ||
            static_cast<std::uint64_t>(descomprimido) > kMaiorPagina) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página de tamanho inválido", c.nome));
        }
        if (static_cast<std::uint64_t>(comprimido) > chunk.size() - pos) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página maior que o arquivo", c.nome));
        }
        const Bytes corpo = chunk.subspan(pos, static_cast<std::size_t>(comprimido));
        pos += static_cast<std::size_t>(comprimido);
        if (tipo == 2) {
            const ValorThrift* d = cab->campo(7);
            const std::int64_t n = d != nullptr ? d->inteiro_de(1, 0) : 0;
            auto bytes = descomprimir(c, codec, corpo, static_cast<std::size_t>(descomprimido));
            if (!bytes) return Falha(bytes.error());
            if (n < 0 || static_cast<std::uint64_t>(n) > bytes->size() * 8 + 8) return Falha(fmt::format("a coluna \"{}\" tem um dicionário inválido", c.nome));
            dicionario.clear();
            if (auto r = ler_plain(c, *bytes, static_cast<std::size_t>(n), dicionario); !r) return Falha(r.error());
            continue;
        }
        if (tipo != 0 && tipo != 3) continue;
        std::int64_t n = 0;
        std::int64_t codificacao = 0;
        std::vector<std::uint8_t> dados;
        Bytes niveis_rep;
        Bytes niveis_def;
        std::vector<std::uint8_t> guardado;
        if (tipo == 0) {
            const ValorThrift* h = cab->campo(5);
            if (h == nullptr) return Falha(fmt::format("a coluna \"{}\" tem uma página sem cabeçalho de dados", c.nome));
            n = h->inteiro_de(1, 0);
            codificacao = h->inteiro_de(2, 0);
            auto bytes = descomprimir(c, codec, corpo, static_cast<std::size_t>(descomprimido));
            if (!bytes) return Falha(bytes.error());
            guardado = std::move(*bytes);
            Bytes resto(guardado);
            // Repetition levels come first, then definition levels, each behind its byte length.
            for (auto [maximo, destino] : {std::pair{max_rep, &niveis_rep}, std::pair{max_def, &niveis_def}}) {
                if (maximo == 0) continue;
                if (resto.size() < 4) return truncados();
                const auto len = ler_le<std::uint32_t>(resto.data());
                if (len > resto.size() - 4) return truncados();
                *destino = resto.subspan(4, len);
                resto = resto.subspan(4 + len);
            }
            dados.assign(resto.begin(), resto.end());
        } else {
            const ValorThrift* h = cab->campo(8);
            if (h == nullptr) return Falha(fmt::format("a coluna \"{}\" tem uma página sem cabeçalho de dados", c.nome));
            n = h->inteiro_de(1, 0);
            codificacao = h->inteiro_de(4, 0);
            const std::int64_t def_len = h->inteiro_de(5, 0);
            const std::int64_t rep_len = h->inteiro_de(6, 0);
            if (def_len < 0 || rep_len < 0 || static_cast<std::uint64_t>(def_len + rep_len) > corpo.size() || def_len + rep_len > descomprimido) {
                return truncados();
            }
            guardado.assign(corpo.begin(), corpo.begin() + def_len + rep_len);
            niveis_rep = Bytes(guardado).subspan(0, static_cast<std::size_t>(rep_len));
            niveis_def = Bytes(guardado).subspan(static_cast<std::size_t>(rep_len));
            const Bytes valores_brutos = corpo.subspan(static_cast<std::size_t>(def_len + rep_len));
            const std::size_t tamanho = static_cast<std::size_t>(descomprimido - def_len - rep_len);
            if (h->inteiro_de(7, 1) != 0) {
                auto bytes = descomprimir(c, codec, valores_brutos, tamanho);
                if (!bytes) return Falha(bytes.error());
                dados = std::move(*bytes);
            } else {
                dados.assign(valores_brutos.begin(), valores_brutos.end());
            }
        }
        if (n < 0 || static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(total) - entradas.size()) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página com mais valores que a coluna", c.nome));
        }
        if (static_cast<std::uint64_t>(n) > kMaisValoresPorPagina) {
            return Falha(fmt::format("a coluna \"{}\" tem uma página de {} valores; o máximo é {}", c.nome, n, kMaisValoresPorPagina));
        }
        const auto cont = static_cast<std::size_t>(n);
        for (auto [maximo, bytes, destino] : {std::tuple{max_rep, niveis_rep, &reps}, std::tuple{max_def, niveis_def, &defs}}) {
            if (maximo == 0) {
                destino->assign(cont, 0);
                continue;
            }
            if (auto r = ler_hibrido(bytes, largura_de(maximo), cont, *destino); !r) return Falha(fmt::format("a coluna \"{}\": {}", c.nome, r.error()));
            for (const std::uint32_t v : *destino) {
                if (v > maximo) return Falha(fmt::format("a coluna \"{}\" tem o nível {} acima do máximo {}", c.nome, v, maximo));
            }
        }
        std::size_t definidos = 0;
        for (const std::uint32_t d : defs) definidos += d == max_def ? 1 : 0;
        presentes.clear();
        if (codificacao == 0) {
            if (auto r = ler_plain(c, dados, definidos, presentes); !r) return Falha(r.error());
        } else if (codificacao == 2 || codificacao == 8) {
            if (dados.empty() && definidos > 0) return Falha(fmt::format("a coluna \"{}\" tem índices truncados", c.nome));
            if (definidos > 0) {
                auto r = ler_hibrido(Bytes(dados).subspan(1), dados[0], definidos, indices);
                if (!r) return Falha(fmt::format("a coluna \"{}\": {}", c.nome, r.error()));
            }
            for (std::size_t k = 0; k < definidos; ++k) {
                if (indices[k] >= dicionario.size()) {
                    return Falha(fmt::format("a coluna \"{}\" tem o índice {} fora do dicionário de {} valores", c.nome, indices[k], dicionario.size()));
                }
                presentes.push_back(dicionario[indices[k]]);
            }
        } else {
            return Falha(fmt::format("a coluna \"{}\" usa a codificação {}, que não é suportada", c.nome, codificacao));
        }
        std::size_t p = 0;
        for (std::size_t k = 0; k < cont; ++k) {
            Entrada& e = entradas.emplace_back();
            e.rep = static_cast<std::uint16_t>(reps[k]);
            e.def = static_cast<std::uint16_t>(defs[k]);
            if (defs[k] == max_def) e.valor = std::move(presentes[p++]);
        }
    }
    return entradas;
}

void marcar_niveis(Campo& c, std::uint32_t def, std::uint32_t rep) {
    if (c.repeticao != 0) ++def;
    if (c.repeticao == 2) ++rep;
    c.nivel_def = def;
    c.nivel_rep = rep;
    for (Campo& f : c.filhos) marcar_niveis(f, def, rep);
}

std::size_t contar_folhas(const Campo& c) {
    if (!c.grupo) return 1;
    std::size_t n = 0;
    for (const Campo& f : c.filhos) n += contar_folhas(f);
    return n;
}

// Record assembly: each node is built from the ranges of entries its leaves hold for it.
using Faixa = std::pair<std::size_t, std::size_t>;

struct Montador {
    const std::vector<std::vector<Entrada>>& folhas;

    Valor instancia(const Campo& c, std::size_t primeira, const std::vector<Faixa>& faixas) const {
        const Entrada& e = folhas[primeira][faixas[0].first];
        if (e.def < c.nivel_def) return std::monostate{};
        if (!c.grupo) return e.valor;
        std::vector<std::pair<std::string, Valor>> campos;
        std::size_t folha = primeira;
        std::size_t k = 0;
        for (const Campo& f : c.filhos) {
            const std::size_t n = contar_folhas(f);
            const std::vector<Faixa> sub(faixas.begin() + static_cast<std::ptrdiff_t>(k), faixas.begin() + static_cast<std::ptrdiff_t>(k + n));
            campos.emplace_back(f.nome, f.repeticao == 2 ? Valor(repetido(f, folha, sub)) : instancia(f, folha, sub));
            folha += n;
            k += n;
        }
        const bool lista = c.logico == Logico::list || c.convertido == Convertido::list;
        const bool mapa = c.logico == Logico::map || c.convertido == Convertido::map || c.convertido == Convertido::map_key_value;
        if ((lista || mapa) && c.filhos.size() == 1 && c.filhos[0].repeticao == 2) {
            const Campo& r = c.filhos[0];
            Lista itens = std::move(std::get<Lista>(campos[0].second));
            if (mapa && r.grupo && r.filhos.size() == 2) {
                Mapa m;
                for (Valor& item : itens.itens) {
                    // A damaged file can leave an entry undefined; it shows as a null key.
                    if (auto* g = std::get_if<Grupo>(&item); g != nullptr && g->campos.size() == 2) {
                        m.entradas.emplace_back(std::move(g->campos[0].second), std::move(g->campos[1].second));
                    } else {
                        m.entradas.emplace_back(std::monostate{}, std::monostate{});
                    }
                }
                return m;
            }
            // Three-level lists wrap each element in a group of one field; legacy two-level
            // lists ("array", "<name>_tuple") make the group itself the element.
            if (lista && r.grupo && r.filhos.size() == 1 && r.nome != "array" && r.nome != c.nome + "_tuple") {
                for (Valor& item : itens.itens) {
                    if (auto* g = std::get_if<Grupo>(&item); g != nullptr && g->campos.size() == 1) item = Valor(std::move(g->campos[0].second));
                }
            }
            return itens;
        }
        return Grupo{std::move(campos)};
    }

    Lista repetido(const Campo& c, std::size_t primeira, const std::vector<Faixa>& faixas) const {
        Lista l;
        if (folhas[primeira][faixas[0].first].def < c.nivel_def) return l;
        // Each leaf's range splits where an entry repeats at this node's level or above.
        std::vector<std::vector<std::size_t>> inicios(faixas.size());
        for (std::size_t f = 0; f < faixas.size(); ++f) {
            for (std::size_t i = faixas[f].first; i < faixas[f].second; ++i) {
                if (i == faixas[f].first || folhas[primeira + f][i].rep <= c.nivel_rep) inicios[f].push_back(i);
            }
        }
        const std::size_t n = inicios[0].size();
        std::vector<Faixa> sub(faixas.size());
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t f = 0; f < faixas.size(); ++f) {
                if (k >= inicios[f].size()) return l;  // a damaged file: leaves disagree
                sub[f] = {inicios[f][k], k + 1 < inicios[f].size() ? inicios[f][k + 1] : faixas[f].second};
            }
            l.itens.push_back(instancia(c, primeira, sub));
        }
        return l;
    }
};

// ---- text ----

void acrescentar_texto(std::string& out, const Valor& v, bool aninhado);

std::string fracao_de_tempo(std::int64_t v, UnidadeDeTempo u) {
    const std::int64_t por_segundo = u == UnidadeDeTempo::millis ? 1000 : u == UnidadeDeTempo::micros ? 1000000 : 1000000000;
    const int digitos = u == UnidadeDeTempo::millis ? 3 : u == UnidadeDeTempo::micros ? 6 : 9;
    const bool negativo = v < 0;
    const std::uint64_t a = negativo ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t segundos = a / static_cast<std::uint64_t>(por_segundo);
    return fmt::format("{}{:02}:{:02}:{:02}.{:0{}}", negativo ? "-" : "", segundos / 3600, segundos / 60 % 60, segundos % 60,
                       a % static_cast<std::uint64_t>(por_segundo), digitos);
}

struct Escritor {
    std::string& out;
    bool aninhado;
    void operator()(std::monostate) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    template <typename T>
        requires std::is_integral_v<T>
    void operator()(T v) const { out += std::to_string(v); }
    void operator()(Meio m) const { out += fmt::format("{}", m.valor); }
    void operator()(float f) const { out += fmt::format("{}", f); }
    void operator()(double d) const { out += fmt::format("{}", d); }
    void operator()(const Decimal& d) const { out += texto_do_decimal(d); }
    void operator()(const Texto& t) const {
        if (aninhado) {
            out += '"';
            out += t.texto;
            out += '"';
        } else {
            out += t.texto;
        }
    }
    void operator()(const Binario& b) const { out += fmt::format("Binário ({} bytes)", b.bytes.size()); }
    void operator()(const Data& d) const { out += fmt::format("{}", d.dias); }
    void operator()(const Hora& h) const { out += fracao_de_tempo(h.valor, h.unidade); }
    void operator()(const Instante& i) const { out += std::to_string(i.valor); }
    void operator()(const Grupo& g) const {
        out += '{';
        for (std::size_t k = 0; k < g.campos.size(); ++k) {
            if (k > 0) out += ", ";
            out += g.campos[k].first;
            out += ": ";
            acrescentar_texto(out, g.campos[k].second, true);
        }
        out += '}';
    }
    void operator()(const Lista& l) const {
        out += '[';
        for (std::size_t k = 0; k < l.itens.size(); ++k) {
            if (k > 0) out += ", ";
            acrescentar_texto(out, l.itens[k], true);
        }
        out += ']';
    }
    void operator()(const Mapa& m) const {
        out += '{';
        for (std::size_t k = 0; k < m.entradas.size(); ++k) {
            if (k > 0) out += ", ";
            acrescentar_texto(out, m.entradas[k].first, true);
            out += " -> ";
            acrescentar_texto(out, m.entradas[k].second, true);
        }
        out += '}';
    }
};

void acrescentar_texto(std::string& out, const Valor& v, bool aninhado) { std::visit(Escritor{out, aninhado}, static_cast<const Valor::variant&>(v)); }

}  // namespace

std::string texto_do_valor(const Valor& v) {
    std::string s;
    acrescentar_texto(s, v, false);
    return s;
}

std::string texto_do_decimal(const Decimal& d) {
    // The unscaled value as a sign and magnitude, in decimal digits.
    const std::string& b = d.sem_escala;
    const bool negativo = !b.empty() && (static_cast<std::uint8_t>(b[0]) & 0x80) != 0;
    std::vector<std::uint8_t> mag(b.begin(), b.end());
    if (negativo) {  // two's complement negation
        for (auto& x : mag) x = static_cast<std::uint8_t>(~x);
        for (std::size_t k = mag.size(); k-- > 0;) {
            if (++mag[k] != 0) break;
        }
    }
    std::string digitos;
    while (true) {
        bool zero = true;
        std::uint32_t resto = 0;
        for (auto& x : mag) {
            const std::uint32_t cur = (resto << 8) | x;
            x = static_cast<std::uint8_t>(cur / 10);
            resto = cur % 10;
            zero = zero && x == 0;
        }
        digitos.insert(digitos.begin(), static_cast<char>('0' + resto));
        if (zero) break;
    }
    if (d.escala > 0) {
        const auto escala = static_cast<std::size_t>(d.escala);
        if (digitos.size() <= escala) digitos.insert(0, escala - digitos.size() + 1, '0');
        digitos.insert(digitos.size() - escala, 1, '.');
    }
    return negativo ? "-" + digitos : digitos;
}

struct LeitorParquet::Estado {
    std::ifstream arquivo;
    std::uint64_t tamanho = 0;
    ValorThrift metadados;
    std::size_t proximo_grupo = 0;
    std::vector<std::vector<Entrada>> folhas;
    std::vector<std::size_t> cursores;
    std::size_t linha = 0;
    std::size_t linhas_do_grupo = 0;
};

LeitorParquet::~LeitorParquet() = default;

std::expected<std::unique_ptr<LeitorParquet>, LeitorParquet::Erro> LeitorParquet::abrir(const std::filesystem::path& path) {
    std::unique_ptr<LeitorParquet> leitor(new LeitorParquet());
    leitor->estado_ = std::make_unique<Estado>();
    Estado& e = *leitor->estado_;
    errno = 0;
    e.arquivo.open(path, std::ios::binary);
    if (!e.arquivo) return std::unexpected(Erro{true, os_error_text(errno != 0 ? errno : ENOENT)});
    std::error_code ec;
    e.tamanho = std::filesystem::file_size(path, ec);
    if (ec) return std::unexpected(Erro{true, os_error_text(ec.value())});
    const auto invalido = [](std::string m) { return std::unexpected(Erro{false, std::move(m)}); };
    if (e.tamanho < 12) return invalido(fmt::format("o arquivo tem {} bytes; um Parquet tem pelo menos 12", e.tamanho));
    std::uint8_t inicio[4];
    std::uint8_t fim[8];
    e.arquivo.read(reinterpret_cast<char*>(inicio), 4);
    e.arquivo.seekg(static_cast<std::streamoff>(e.tamanho - 8));
    e.arquivo.read(reinterpret_cast<char*>(fim), 8);
    if (!e.arquivo) return std::unexpected(Erro{true, os_error_text(EIO)});
    if (std::memcmp(fim + 4, "PARE", 4) == 0) return invalido("o arquivo tem o rodapé criptografado, que não é suportado");
    if (std::memcmp(inicio, "PAR1", 4) != 0 || std::memcmp(fim + 4, "PAR1", 4) != 0) return invalido("o arquivo não tem a marca PAR1 de um Parquet");
    const std::uint32_t rodape = ler_le<std::uint32_t>(fim);
    if (rodape > e.tamanho - 12 || rodape > kMaiorRodape) {
        return invalido(fmt::format("o rodapé declara {} bytes, mas o arquivo tem {}", rodape, e.tamanho));
    }
    std::vector<std::uint8_t> bytes(rodape);
    e.arquivo.seekg(static_cast<std::streamoff>(e.tamanho - 8 - rodape));
    e.arquivo.read(reinterpret_cast<char*>(bytes.data()), rodape);
    if (!e.arquivo) return std::unexpected(Erro{true, os_error_text(EIO)});
    std::size_t lidos = 0;
    auto meta = ler_struct_thrift(bytes, lidos);
    if (!meta) return invalido("rodapé danificado: " + meta.error());
    e.metadados = std::move(*meta);
    const ValorThrift* esquema = e.metadados.campo(2);
    if (esquema == nullptr || esquema->itens.empty() || esquema->itens.front().campo(5) == nullptr) {
        return invalido("o arquivo Parquet não tem colunas");
    }
    std::size_t i = 0;
    auto raiz = montar_campo(esquema->itens, i, 0);
    if (!raiz) return invalido(raiz.error());
    leitor->raiz_ = std::move(*raiz);
    marcar_niveis(leitor->raiz_, 0, 0);
    leitor->raiz_.nivel_def = 0;
    leitor->linhas_ = e.metadados.inteiro_de(3, 0);
    return leitor;
}

std::expected<void, std::string> LeitorParquet::carregar_grupo(std::size_t indice) {
    Estado& e = *estado_;
    const ValorThrift& grupo = e.metadados.campo(4)->itens[indice];
    const std::int64_t linhas = grupo.inteiro_de(3, 0);
    const ValorThrift* chunks = grupo.campo(1);
    if (linhas < 0) return Falha("grupo de linhas com contagem negativa");
    std::vector<const Campo*> folhas;
    const auto juntar = [&](const auto& self, const Campo& c) -> void {
        if (!c.grupo) {
            folhas.push_back(&c);
            return;
        }
        for (const Campo& f : c.filhos) self(self, f);
    };
    juntar(juntar, raiz_);
    if (chunks == nullptr || chunks->itens.size() != folhas.size()) return Falha("grupo de linhas com colunas diferentes do esquema");
    e.folhas.assign(folhas.size(), {});
    e.cursores.assign(folhas.size(), 0);
    for (std::size_t k = 0; k < folhas.size(); ++k) {
        const Campo& c = *folhas[k];
        const ValorThrift* meta = chunks->itens[k].campo(3);
        if (meta == nullptr) return Falha(fmt::format("a coluna \"{}\" não tem metadados", c.nome));
        std::int64_t inicio = meta->inteiro_de(9, -1);
        const std::int64_t dicionario = meta->inteiro_de(11, -1);
        if (dicionario > 0 && dicionario < inicio) inicio = dicionario;
        const std::int64_t tamanho = meta->inteiro_de(7, -1);
        if (inicio < 4 || tamanho < 0 || static_cast<std::uint64_t>(inicio) > e.tamanho - 8 ||
            static_cast<std::uint64_t>(tamanho) > e.tamanho - 8 - static_cast<std::uint64_t>(inicio)) {
            return Falha(fmt::format("a coluna \"{}\" aponta para fora do arquivo", c.nome));
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tamanho));
        e.arquivo.seekg(inicio);
        e.arquivo.read(reinterpret_cast<char*>(bytes.data()), tamanho);
        if (!e.arquivo) return Falha(os_error_text(EIO));
        auto entradas = ler_coluna(c, *meta, bytes);
        if (!entradas) return Falha(entradas.error());
        e.folhas[k] = std::move(*entradas);
    }
    e.linha = 0;
    e.linhas_do_grupo = static_cast<std::size_t>(linhas);
    return {};
}

std::expected<std::optional<std::vector<std::pair<std::string, Valor>>>, std::string> LeitorParquet::proximo() {
    Estado& e = *estado_;
    const ValorThrift* grupos = e.metadados.campo(4);
    while (e.linha >= e.linhas_do_grupo) {
        if (grupos == nullptr || e.proximo_grupo >= grupos->itens.size()) return std::nullopt;
        if (auto r = carregar_grupo(e.proximo_grupo++); !r) return std::unexpected(r.error());
    }
    const Montador montador{e.folhas};
    std::vector<std::pair<std::string, Valor>> registro;
    registro.reserve(raiz_.filhos.size());
    std::size_t folha = 0;
    for (const Campo& c : raiz_.filhos) {
        const std::size_t n = contar_folhas(c);
        std::vector<Faixa> faixas(n);
        for (std::size_t f = 0; f < n; ++f) {
            const auto& entradas = e.folhas[folha + f];
            std::size_t i = e.cursores[folha + f];
            if (i >= entradas.size()) return std::unexpected(fmt::format("a coluna \"{}\" tem menos registros que o grupo de linhas", c.nome));
            std::size_t fim = i + 1;
            while (fim < entradas.size() && entradas[fim].rep != 0) ++fim;
            faixas[f] = {i, fim};
            e.cursores[folha + f] = fim;
        }
        registro.emplace_back(c.nome, c.repeticao == 2 ? Valor(montador.repetido(c, folha, faixas)) : montador.instancia(c, folha, faixas));
        folha += n;
    }
    ++e.linha;
    return registro;
}

}  // namespace ondrel::sheets::parquet
