#include "sheets/parquet/thrift.hpp"

#include "sheets/tests/dados/parquet_builder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::sheets::parquet {
namespace {

std::span<const std::uint8_t> bytes_de(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

TEST(ParquetThrift, EstruturaLidaDeVoltaComCamposGrandesENegativos) {
    using namespace teste;
    const ValorThrift original = S({{1, I32(-3)}, {4, Bin("nome")}, {40, I64(1LL << 40)}, {41, L({I32(1), I32(2)})}, {42, S({{1, I32(7)}})}});
    const std::string bytes = thrift(original) + "resto";
    std::size_t lidos = 0;
    auto lido = ler_struct_thrift(bytes_de(bytes), lidos);
    ASSERT_TRUE(lido.has_value()) << lido.error();
    EXPECT_EQ(lidos, bytes.size() - 5);
    EXPECT_EQ(lido->inteiro_de(1, 0), -3);
    EXPECT_EQ(lido->campo(4)->bytes, "nome");
    EXPECT_EQ(lido->inteiro_de(40, 0), 1LL << 40);
    ASSERT_EQ(lido->campo(41)->itens.size(), 2U);
    EXPECT_EQ(lido->campo(41)->itens[1].inteiro, 2);
    EXPECT_EQ(lido->campo(42)->inteiro_de(1, 0), 7);
}

TEST(ParquetThrift, LimitesRecusamComprimentosEAninhamentoImpossiveis) {
    std::string fundo;
    for (std::uint32_t k = 0; k <= kProfundidadeMaximaThrift; ++k) fundo += '\x1C';  // field 1, a struct
    fundo += std::string(kProfundidadeMaximaThrift + 2, '\0');
    struct Caso {
        const char* nome;
        std::string bytes;
        const char* erro;
    };
    const std::vector<Caso> casos = {
        {"texto maior que o resto", std::string("\x18\x7F" "abc", 5), "texto Thrift maior que os bytes restantes"},
        {"lista maior que o resto", std::string("\x19\xF5\xFF\xFF\xFF\x0F", 6), "lista Thrift maior que os bytes restantes"},
        {"varint sem fim", std::string("\x15\xFF\xFF", 3), "metadados Thrift truncados"},
        {"aninhamento", fundo, "metadados Thrift aninhados demais"},
        {"tipo desconhecido", std::string("\x1D\x00", 2), "tipo Thrift desconhecido 13"},
    };
    for (const Caso& c : casos) {
        std::size_t lidos = 0;
        auto r = ler_struct_thrift(bytes_de(c.bytes), lidos);
        ASSERT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(r.error(), c.erro) << c.nome;
    }
}

}  // namespace
}  // namespace ondrel::sheets::parquet
