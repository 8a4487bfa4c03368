// The compact protocol: fields carry a type nibble and a delta from the previous field id; integers
// are zigzag varints; lists carry their size and element type in one byte when the size is small.
#include "sheets/parquet/thrift.hpp"

#include <bit>
#include <cstring>

namespace ondrel::sheets::parquet {

namespace {

class LeitorThrift {
public:
    explicit LeitorThrift(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t posicao() const { return pos_; }

    std::expected<std::uint64_t, std::string> varint() {
        std::uint64_t v = 0;
        for (unsigned shift = 0; shift < 70; shift += 7) {
            if (pos_ >= data_.size()) return std::unexpected(std::string("metadados Thrift truncados"));
            const std::uint8_t b = data_[pos_++];
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return v;
        }
        return std::unexpected(std::string("inteiro Thrift longo demais"));
    }
    std::expected<std::int64_t, std::string> zigzag() {
        auto v = varint();
        if (!v) return std::unexpected(v.error());
        return static_cast<std::int64_t>(*v >> 1) ^ -static_cast<std::int64_t>(*v & 1);
    }
    std::expected<std::uint8_t, std::string> byte() {
        if (pos_ >= data_.size()) return std::unexpected(std::string("metadados Thrift truncados"));
        return data_[pos_++];
    }

    std::expected<ValorThrift, std::string> valor(std::uint8_t tipo, std::uint32_t profundidade) {
        if (profundidade > kProfundidadeMaximaThrift) return std::unexpected(std::string("metadados Thrift aninhados demais"));
        ValorThrift v;
        switch (tipo) {
            case 1:
            case 2:
                v.tipo = TipoThrift::bool_;
                v.inteiro = tipo == 1 ? 1 : 0;
                return v;
            case 3: {
                auto b = byte();
                if (!b) return std::unexpected(b.error());
                v.tipo = TipoThrift::i8;
                v.inteiro = static_cast<std::int8_t>(*b);
                return v;
            }
            case 4:
            case 5:
            case 6: {
                auto z = zigzag();
                if (!z) return std::unexpected(z.error());
                v.tipo = tipo == 4 ? TipoThrift::i16 : tipo == 5 ? TipoThrift::i32 : TipoThrift::i64;
                v.inteiro = *z;
                return v;
            }
            case 7: {
                if (data_.size() - pos_ < 8) return std::unexpected(std::string("metadados Thrift truncados"));
                std::uint64_t bits = 0;
                std::memcpy(&bits, data_.data() + pos_, 8);
                pos_ += 8;
                v.tipo = TipoThrift::double_;
                v.real = std::bit_cast<double>(bits);
                return v;
            }
            case 8: {
                auto n = varint();
                if (!n) return std::unexpected(n.error());
                if (*n > data_.size() - pos_) return std::unexpected(std::string("texto Thrift maior que os bytes restantes"));
                v.tipo = TipoThrift::binary;
                v.bytes.assign(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<std::size_t>(*n));
                pos_ += static_cast<std::size_t>(*n);
                return v;
            }
            case 9:
            case 10: {
                auto h = byte();
                if (!h) return std::unexpected(h.error());
                std::uint64_t n = *h >> 4;
                if (n == 15) {
                    auto grande = varint();
                    if (!grande) return std::unexpected(grande.error());
                    n = *grande;
                }
                // Every element takes at least one byte, except booleans, which take one in lists too.
                if (n > data_.size() - pos_) return std::unexpected(std::string("lista Thrift maior que os bytes restantes"));
                v.tipo = tipo == 9 ? TipoThrift::list : TipoThrift::set;
                v.itens.reserve(static_cast<std::size_t>(n));
                const std::uint8_t elem = *h & 0x0F;
                for (std::uint64_t i = 0; i < n; ++i) {
                    if (elem == 1 || elem == 2) {
                        auto b = byte();
                        if (!b) return std::unexpected(b.error());
                        ValorThrift item;
                        item.tipo = TipoThrift::bool_;
                        item.inteiro = *b == 1 ? 1 : 0;
                        v.itens.push_back(std::move(item));
                        continue;
                    }
                    auto item = valor(elem, profundidade + 1);
                    if (!item) return item;
                    v.itens.push_back(std::move(*item));
                }
                return v;
            }
            case 11: {
                auto n = varint();
                if (!n) return std::unexpected(n.error());
                v.tipo = TipoThrift::map;
                if (*n == 0) return v;
                if (*n > data_.size() - pos_) return std::unexpected(std::string("mapa Thrift maior que os bytes restantes"));
                auto tipos = byte();
                if (!tipos) return std::unexpected(tipos.error());
                for (std::uint64_t i = 0; i < *n; ++i) {
                    for (const std::uint8_t t : {static_cast<std::uint8_t>(*tipos >> 4), static_cast<std::uint8_t>(*tipos & 0x0F)}) {
                        auto item = valor(t, profundidade + 1);
                        if (!item) return item;
                        v.itens.push_back(std::move(*item));
                    }
                }
                return v;
            }
            case 12:
                return estrutura(profundidade);
            default:
                return std::unexpected("tipo Thrift desconhecido " + std::to_string(tipo));
        }
    }

    std::expected<ValorThrift, std::string> estrutura(std::uint32_t profundidade) {
        if (profundidade > kProfundidadeMaximaThrift) return std::unexpected(std::string("metadados Thrift aninhados demais"));
        ValorThrift v;
        v.tipo = TipoThrift::struct_;
        std::int16_t ultimo = 0;
        for (;;) {
            auto h = byte();
            if (!h) return std::unexpected(h.error());
            if (*h == 0) return v;
            const std::uint8_t tipo = *h & 0x0F;
            std::int16_t id = 0;
            if ((*h >> 4) != 0) {
                id = static_cast<std::int16_t>(ultimo + (*h >> 4));
            } else {
                auto z = zigzag();
                if (!z) return std::unexpected(z.error());
                id = static_cast<std::int16_t>(*z);
            }
            ultimo = id;
            auto campo = valor(tipo, profundidade + 1);
            if (!campo) return campo;
            v.campos.emplace_back(id, std::move(*campo));
        }
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace

const ValorThrift* ValorThrift::campo(std::int16_t id) const {
    for (const auto& [i, v] : campos) {
        if (i == id) return &v;
    }
    return nullptr;
}

std::int64_t ValorThrift::inteiro_de(std::int16_t id, std::int64_t padrao) const {
    const ValorThrift* v = campo(id);
    return v != nullptr ? v->inteiro : padrao;
}

std::expected<ValorThrift, std::string> ler_struct_thrift(std::span<const std::uint8_t> data, std::size_t& lidos) {
    LeitorThrift leitor(data);
    auto v = leitor.estrutura(0);
    lidos = leitor.posicao();
    return v;
}

}  // namespace ondrel::sheets::parquet
