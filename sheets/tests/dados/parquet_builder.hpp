#pragma once
// Small Parquet files made in memory for the reader's tests: flat columns, PLAIN or dictionary
// values, data pages of version 1 or 2, uncompressed, Snappy, GZIP or ZSTD, in as many row groups as asked. Thrift
// structures are written from ValorThrift trees with the compact protocol.
#include "sheets/parquet/thrift.hpp"

#include <snappy.h>
#include <tuple>
#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets::parquet::teste {

inline ValorThrift I32(std::int64_t v) {
    ValorThrift t;
    t.tipo = TipoThrift::i32;
    t.inteiro = v;
    return t;
}
inline ValorThrift I64(std::int64_t v) {
    ValorThrift t = I32(v);
    t.tipo = TipoThrift::i64;
    return t;
}
inline ValorThrift Bin(std::string s) {
    ValorThrift t;
    t.tipo = TipoThrift::binary;
    t.bytes = std::move(s);
    return t;
}
inline ValorThrift S(std::vector<std::pair<std::int16_t, ValorThrift>> campos) {
    ValorThrift t;
    t.tipo = TipoThrift::struct_;
    t.campos = std::move(campos);
    return t;
}
inline ValorThrift L(std::vector<ValorThrift> itens) {
    ValorThrift t;
    t.tipo = TipoThrift::list;
    t.itens = std::move(itens);
    return t;
}

inline void varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}
inline std::uint64_t zigzag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }

inline std::uint8_t codigo(const ValorThrift& v) {
    switch (v.tipo) {
        case TipoThrift::bool_: return v.inteiro ? 1 : 2;
        case TipoThrift::i8: return 3;
        case TipoThrift::i16: return 4;
        case TipoThrift::i32: return 5;
        case TipoThrift::i64: return 6;
        case TipoThrift::double_: return 7;
        case TipoThrift::binary: return 8;
        case TipoThrift::list: return 9;
        case TipoThrift::set: return 10;
        case TipoThrift::map: return 11;
        case TipoThrift::struct_: return 12;
    }
    return 0;
}

inline void escrever(std::string& out, const ValorThrift& v) {
    switch (v.tipo) {
        case TipoThrift::bool_: return;
        case TipoThrift::i8: out += static_cast<char>(v.inteiro); return;
        case TipoThrift::i16:
        case TipoThrift::i32:
        case TipoThrift::i64: varint(out, zigzag(v.inteiro)); return;
        case TipoThrift::binary:
            varint(out, v.bytes.size());
            out += v.bytes;
            return;
        case TipoThrift::list: {
            const std::uint8_t et = v.itens.empty() ? 5 : codigo(v.itens.front());
            if (v.itens.size() < 15) {
                out += static_cast<char>((v.itens.size() << 4) | et);
            } else {
                out += static_cast<char>(0xF0 | et);
                varint(out, v.itens.size());
            }
            for (const ValorThrift& i : v.itens) escrever(out, i);
            return;
        }
        case TipoThrift::struct_: {
            std::int16_t ultimo = 0;
            for (const auto& [id, f] : v.campos) {
                const int delta = id - ultimo;
                if (delta > 0 && delta <= 15) {
                    out += static_cast<char>((delta << 4) | codigo(f));
                } else {
                    out += static_cast<char>(codigo(f));
                    varint(out, zigzag(id));
                }
                ultimo = id;
                escrever(out, f);
            }
            out += '\0';
            return;
        }
        default: return;
    }
}

inline std::string thrift(const ValorThrift& v) {
    std::string s;
    escrever(s, v);
    return s;
}

inline std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// Bit-packed hybrid run of `valores` at `largura` bits.
inline std::string hibrido(const std::vector<std::uint32_t>& valores, std::uint32_t largura) {
    std::string out;
    const std::size_t grupos = (valores.size() + 7) / 8;
    varint(out, (grupos << 1) | 1);
    std::string bits(grupos * largura, '\0');
    for (std::size_t k = 0; k < valores.size(); ++k) {
        for (std::uint32_t b = 0; b < largura; ++b) {
            if ((valores[k] >> b) & 1) {
                const std::size_t bit = k * largura + b;
                bits[bit / 8] = static_cast<char>(bits[bit / 8] | (1 << (bit % 8)));
            }
        }
    }
    return out + bits;
}

inline std::string gzip(const std::string& s) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<Bytef> out(deflateBound(&z, s.size()) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::size_t usado = z.total_out;
    deflateEnd(&z);
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(usado));
}

struct Coluna {
    std::string nome;
    std::int32_t fisico = 1;  // INT32
    std::int32_t repeticao = 1;  // optional
    std::optional<std::int32_t> convertido;
    std::optional<ValorThrift> logico;
    std::int32_t comprimento = 0;
    std::vector<std::optional<std::string>> valores;  // PLAIN bytes of each value, or null
    bool dicionario = false;
    // Nested columns: the (repetition, definition) levels of every entry, with `valores` holding
    // only the defined values; the file then has one row group.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> niveis;
    std::uint32_t max_rep = 0;
    std::uint32_t max_def = 0;
};

inline std::string plain_i32(std::int32_t v) { return le32(static_cast<std::uint32_t>(v)); }
inline std::string plain_i64(std::int64_t v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}
inline std::string plain_bytes(const std::string& s) { return le32(static_cast<std::uint32_t>(s.size())) + s; }

struct Arquivo {
    std::vector<Coluna> colunas;
    std::size_t linhas_por_grupo = 1000;
    std::int32_t codec = 0;
    std::optional<std::int64_t> total_declarado;  // instead of the real row count
    std::optional<std::vector<ValorThrift>> esquema_proprio;  // for nested columns
    std::optional<std::size_t> registros;  // rows of a file with nested columns
    bool paginas_v2 = false;  // data pages of version 2: levels outside the compressed values

    std::string montar() const {
        std::string out = "PAR1";
        const std::size_t linhas = registros.value_or(colunas.empty() ? 0 : colunas.front().valores.size());
        std::vector<ValorThrift> esquema = {S({{4, Bin("schema")}, {5, I32(static_cast<std::int64_t>(colunas.size()))}})};
        for (const Coluna& c : colunas) {
            std::vector<std::pair<std::int16_t, ValorThrift>> e = {{1, I32(c.fisico)}};
            if (c.comprimento) e.emplace_back(2, I32(c.comprimento));
            e.emplace_back(3, I32(c.repeticao));
            e.emplace_back(4, Bin(c.nome));
            if (c.convertido) e.emplace_back(6, I32(*c.convertido));
            if (c.logico) e.emplace_back(10, *c.logico);
            esquema.push_back(S(std::move(e)));
        }
        if (esquema_proprio) esquema = *esquema_proprio;
        std::vector<ValorThrift> grupos;
        for (std::size_t inicio = 0; inicio < linhas; inicio += linhas_por_grupo) {
            const std::size_t fim = registros ? linhas : std::min(linhas, inicio + linhas_por_grupo);
            std::vector<ValorThrift> chunks;
            for (const Coluna& c : colunas) {
                const std::size_t comeco = out.size();
                std::optional<std::size_t> dic;
                std::vector<std::uint32_t> niveis;
                std::string valores;
                std::vector<std::string> distintos;
                std::vector<std::uint32_t> indices;
                for (std::size_t k = inicio; k < fim && c.niveis.empty(); ++k) {
                    niveis.push_back(c.valores[k] ? 1 : 0);
                    if (!c.valores[k]) continue;
                    if (c.dicionario) {
                        auto it = std::find(distintos.begin(), distintos.end(), *c.valores[k]);
                        indices.push_back(static_cast<std::uint32_t>(it - distintos.begin()));
                        if (it == distintos.end()) distintos.push_back(*c.valores[k]);
                    } else {
                        valores += *c.valores[k];
                    }
                }
                if (c.dicionario) {
                    std::string d;
                    for (const std::string& v : distintos) d += v;
                    dic = out.size();
                    pagina(out, 2, d, S({{1, I32(static_cast<std::int64_t>(distintos.size()))}, {2, I32(0)}}));
                    valores = std::string(1, '\4') + hibrido(indices, 4);
                }
                std::string corpo;
                std::string niveis_rep;
                std::string niveis_def;
                std::size_t entradas = fim - inicio;
                if (!c.niveis.empty()) {
                    std::vector<std::uint32_t> reps;
                    std::vector<std::uint32_t> defs;
                    for (const auto& [r, d] : c.niveis) {
                        reps.push_back(r);
                        defs.push_back(d);
                    }
                    for (auto [maximo, lista, destino] : {std::tuple{c.max_rep, &reps, &niveis_rep}, std::tuple{c.max_def, &defs, &niveis_def}}) {
                        if (maximo == 0) continue;
                        *destino = hibrido(*lista, static_cast<std::uint32_t>(std::bit_width(maximo)));
                        corpo += le32(static_cast<std::uint32_t>(destino->size())) + *destino;
                    }
                    valores.clear();
                    for (const auto& v : c.valores) valores += v.value_or("");
                    entradas = c.niveis.size();
                } else if (c.repeticao == 1) {
                    niveis_def = hibrido(niveis, 1);
                    corpo = le32(static_cast<std::uint32_t>(niveis_def.size())) + niveis_def;
                }
                corpo += valores;
                const std::size_t dados = out.size();
                if (paginas_v2) {
                    const std::string gravado = comprimir(valores);
                    ValorThrift verdade;
                    verdade.tipo = TipoThrift::bool_;
                    verdade.inteiro = 1;
                    out += thrift(S({{1, I32(3)},
                                     {2, I32(static_cast<std::int64_t>(niveis_rep.size() + niveis_def.size() + valores.size()))},
                                     {3, I32(static_cast<std::int64_t>(niveis_rep.size() + niveis_def.size() + gravado.size()))},
                                     {8, S({{1, I32(static_cast<std::int64_t>(entradas))}, {2, I32(0)}, {3, I32(static_cast<std::int64_t>(fim - inicio))},
                                            {4, I32(c.dicionario ? 8 : 0)}, {5, I32(static_cast<std::int64_t>(niveis_def.size()))},
                                            {6, I32(static_cast<std::int64_t>(niveis_rep.size()))}, {7, verdade}})}}));
                    out += niveis_rep + niveis_def + gravado;
                } else {
                    pagina(out, 0, corpo,
                           S({{1, I32(static_cast<std::int64_t>(entradas))}, {2, I32(c.dicionario ? 8 : 0)}, {3, I32(3)}, {4, I32(3)}}));
                }
                std::vector<std::pair<std::int16_t, ValorThrift>> meta = {
                    {1, I32(c.fisico)}, {2, L({I32(0)})}, {3, L({Bin(c.nome)})}, {4, I32(codec)},
                    {5, I64(static_cast<std::int64_t>(entradas))}, {6, I64(static_cast<std::int64_t>(out.size() - comeco))},
                    {7, I64(static_cast<std::int64_t>(out.size() - comeco))}, {9, I64(static_cast<std::int64_t>(dados))}};
                if (dic) meta.emplace_back(11, I64(static_cast<std::int64_t>(*dic)));
                chunks.push_back(S({{2, I64(static_cast<std::int64_t>(comeco))}, {3, S(std::move(meta))}}));
            }
            grupos.push_back(S({{1, L(std::move(chunks))}, {2, I64(0)}, {3, I64(static_cast<std::int64_t>(fim - inicio))}}));
        }
        const std::string rodape = thrift(S({{1, I32(1)},
                                             {2, L(std::move(esquema))},
                                             {3, I64(total_declarado.value_or(static_cast<std::int64_t>(linhas)))},
                                             {4, L(std::move(grupos))}}));
        return out + rodape + le32(static_cast<std::uint32_t>(rodape.size())) + "PAR1";
    }

private:
    std::string comprimir(const std::string& corpo) const {
        std::string gravado = corpo;
        if (codec == 1) {
            gravado.clear();
            snappy::Compress(corpo.data(), corpo.size(), &gravado);
        } else if (codec == 2) {
            gravado = gzip(corpo);
        } else if (codec == 6) {
            gravado.assign(ZSTD_compressBound(corpo.size()), '\0');
            gravado.resize(ZSTD_compress(gravado.data(), gravado.size(), corpo.data(), corpo.size(), 3));
        }
        return gravado;
    }

    void pagina(std::string& out, std::int32_t tipo, const std::string& corpo, ValorThrift cabecalho_do_tipo) const {
        const std::string gravado = comprimir(corpo);
        const std::int16_t campo = tipo == 2 ? 7 : 5;
        out += thrift(S({{1, I32(tipo)},
                         {2, I32(static_cast<std::int64_t>(corpo.size()))},
                         {3, I32(static_cast<std::int64_t>(gravado.size()))},
                         {campo, std::move(cabecalho_do_tipo)}}));
        out += gravado;
    }
};

}  // namespace ondrel::sheets::parquet::teste
