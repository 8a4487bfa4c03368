#include "sheets/parquet_import.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

namespace pq = parquet;

struct CasoDeValor {
    const char* nome;
    pq::Valor valor;
    CellValue esperado;
};

TEST(ParquetValores, CadaValorViraACelulaQueOUsuarioEspera) {
    const std::vector<CasoDeValor> casos = {
        {"nulo", pq::Valor(std::monostate{}), CellValue::empty()},
        {"booleano", pq::Valor(true), CellValue::boolean(true)},
        {"int8 negativo", pq::Valor(std::int8_t{-7}), CellValue::number(-7)},
        {"uint64 grande", pq::Valor(std::uint64_t{18446744073709551615ULL}), CellValue::number(18446744073709551616.0)},
        {"meia precisão", pq::Valor(pq::Meio{1.5F}), CellValue::number(1.5)},
        {"float", pq::Valor(0.25F), CellValue::number(0.25)},
        {"decimal -5 escala 2", pq::Valor(pq::Decimal{std::string("\xFF\xFF\xFF\xFB", 4), 9, 2}), CellValue::number(-0.05)},
        {"decimal 12345 escala 3", pq::Valor(pq::Decimal{std::string("\x30\x39", 2), 5, 3}), CellValue::number(12.345)},
        {"texto", pq::Valor(pq::Texto{"olá"}), CellValue::string("olá")},
        {"bytes", pq::Valor(pq::Binario{std::string(5, '\0')}), CellValue::string("Binário (5 bytes)")},
        {"data de 19000 dias", pq::Valor(pq::Data{19000}), CellValue::datetime("2022-01-08T00:00:00")},
        {"1500000 µs", pq::Valor(pq::Instante{1500000, pq::UnidadeDeTempo::micros}), CellValue::datetime("1970-01-01T00:00:01")},
        {"-1 ms", pq::Valor(pq::Instante{-1, pq::UnidadeDeTempo::millis}), CellValue::datetime("1969-12-31T23:59:59")},
        {"-1 ns", pq::Valor(pq::Instante{-1, pq::UnidadeDeTempo::nanos}), CellValue::datetime("1969-12-31T23:59:59")},
        {"data fora do calendário", pq::Valor(pq::Data{2147483647}), CellValue::empty()},
        {"hora em ms além de 24h", pq::Valor(pq::Hora{90061001, pq::UnidadeDeTempo::millis}), CellValue::string("25:01:01.001")},
        {"hora em µs", pq::Valor(pq::Hora{3723000004, pq::UnidadeDeTempo::micros}), CellValue::string("01:02:03.000004")},
        {"lista com nulo e texto",
         pq::Valor(pq::Lista{{pq::Valor(std::int32_t{1}), pq::Valor(std::monostate{}), pq::Valor(pq::Texto{"a"})}}),
         CellValue::string("[1, null, \"a\"]")},
        {"mapa", pq::Valor(pq::Mapa{{{pq::Valor(pq::Texto{"k"}), pq::Valor(std::int64_t{2})}}}), CellValue::string("{\"k\" -> 2}")},
    };
    for (const CasoDeValor& c : casos) {
        EXPECT_EQ(parquet_field_to_cell(c.valor), c.esperado) << c.nome;
    }
}

TEST(ParquetValores, InstantesForaDoIntervaloOuComNanosInvalidosFicamVazios) {
    struct Caso {
        std::int64_t segundos;
        std::int64_t nanos;
        CellValue esperado;
    };
    const std::vector<Caso> casos = {
        {0, 999999999, CellValue::datetime("1970-01-01T00:00:00")},
        {0, 1000000000, CellValue::empty()},
        {59, 1500000000, CellValue::datetime("1970-01-01T00:00:59")},  // leap second
        {0, -1, CellValue::empty()},
        {std::numeric_limits<std::int64_t>::max(), 0, CellValue::empty()},
        {std::numeric_limits<std::int64_t>::min(), 0, CellValue::empty()},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(parquet_timestamp_to_cell(c.segundos, c.nanos), c.esperado) << c.segundos << " " << c.nanos;
    }
}

TEST(ParquetValores, TipoDaColunaSegueAnotacoesEDepoisOTipoFisico) {
    using pq::Convertido;
    using pq::Logico;
    using pq::TipoFisico;
    struct Caso {
        const char* nome;
        pq::Campo campo;
        TipoDaColuna esperado;
    };
    const auto campo = [](TipoFisico f, Logico l, Convertido c) {
        pq::Campo x;
        x.fisico = f;
        x.logico = l;
        x.convertido = c;
        return x;
    };
    pq::Campo grupo;
    grupo.grupo = true;
    const std::vector<Caso> casos = {
        {"grupo", grupo, TipoDaColuna::texto},
        {"bytes sem anotação", campo(TipoFisico::byte_array, Logico::nenhum, Convertido::nenhum), TipoDaColuna::texto},
        {"UTF8", campo(TipoFisico::byte_array, Logico::nenhum, Convertido::utf8), TipoDaColuna::texto},
        {"decimal lógico", campo(TipoFisico::int64, Logico::decimal, Convertido::nenhum), TipoDaColuna::numero},
        {"timestamp convertido", campo(TipoFisico::int64, Logico::nenhum, Convertido::timestamp_micros), TipoDaColuna::data},
        {"hora cai no tipo físico", campo(TipoFisico::int32, Logico::time, Convertido::time_millis), TipoDaColuna::inteiro},
        {"float16 cai no tipo físico", campo(TipoFisico::fixed_len_byte_array, Logico::float16, Convertido::nenhum), TipoDaColuna::texto},
        {"booleano", campo(TipoFisico::boolean, Logico::nenhum, Convertido::nenhum), TipoDaColuna::sim_nao},
        {"int96", campo(TipoFisico::int96, Logico::nenhum, Convertido::nenhum), TipoDaColuna::inteiro},
        {"double", campo(TipoFisico::double_, Logico::nenhum, Convertido::nenhum), TipoDaColuna::numero},
        {"data lógica", campo(TipoFisico::int32, Logico::date, Convertido::nenhum), TipoDaColuna::data},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(tipo_da_coluna_parquet(c.campo), c.esperado) << c.nome;
    }
}

}  // namespace
}  // namespace ondrel::sheets
