// Parquet records into a sheet. Only the footer is read before the loop, and records stop at the
// row limit, so a huge file costs no more than the rows a sheet can hold.
#include "sheets/parquet_import.hpp"

#include "core/time/civil.hpp"
#include "core/time/format.hpp"
#include "sheets/api/construction.hpp"

#include <algorithm>
#include <charconv>

namespace ondrel::sheets {

namespace pq = parquet;

std::string_view ParquetImportError::codigo() const { return index() == 0 ? "io" : "invalido"; }

const std::string& ParquetImportError::mensagem() const {
    return std::visit([](const auto& e) -> const std::string& { return e.mensagem; }, static_cast<const variant&>(*this));
}

ParquetImportError parquet_error_text(std::string mensagem) { return erro_parquet::Invalido{std::move(mensagem)}; }

TipoDaColuna tipo_da_coluna_parquet(const pq::Campo& c) {
    using pq::Convertido;
    using pq::Logico;
    if (c.grupo || !c.fisico) return TipoDaColuna::texto;
    switch (c.logico) {
        case Logico::string:
        case Logico::enum_:
        case Logico::json:
        case Logico::uuid: return TipoDaColuna::texto;
        case Logico::decimal: return TipoDaColuna::numero;
        case Logico::date:
        case Logico::timestamp: return TipoDaColuna::data;
        default: break;
    }
    switch (c.convertido) {
        case Convertido::utf8:
        case Convertido::enum_:
        case Convertido::json: return TipoDaColuna::texto;
        case Convertido::decimal: return TipoDaColuna::numero;
        case Convertido::date:
        case Convertido::timestamp_millis:
        case Convertido::timestamp_micros: return TipoDaColuna::data;
        default: break;
    }
    switch (*c.fisico) {
        case pq::TipoFisico::boolean: return TipoDaColuna::sim_nao;
        case pq::TipoFisico::int32:
        case pq::TipoFisico::int64:
        case pq::TipoFisico::int96: return TipoDaColuna::inteiro;
        case pq::TipoFisico::float_:
        case pq::TipoFisico::double_: return TipoDaColuna::numero;
        default: return TipoDaColuna::texto;
    }
}

CellValue parquet_timestamp_to_cell(std::int64_t segundos, std::int64_t nanos) {
    const std::int64_t dia = segundos >= 0 ? segundos / 86400 : -((-(segundos + 1)) / 86400) - 1;
    const std::int64_t segundo_do_dia = segundos - dia * 86400;
    if (!time::civil_from_days(dia)) return CellValue::empty();
    const bool salto = segundo_do_dia % 60 == 59;
    if (nanos < 0 || (nanos >= 1'000'000'000 && !(salto && nanos < 2'000'000'000))) return CellValue::empty();
    return CellValue::datetime(time::format_utc(time::UtcTime{segundos, 0}, "%Y-%m-%dT%H:%M:%S"));
}

namespace {

// floor division and a non-negative remainder
std::pair<std::int64_t, std::int64_t> dividir(std::int64_t v, std::int64_t por) {
    std::int64_t q = v / por;
    std::int64_t r = v % por;
    if (r < 0) {
        r += por;
        --q;
    }
    return {q, r};
}

struct ParaCelula {
    CellValue operator()(std::monostate) const { return CellValue::empty(); }
    CellValue operator()(bool b) const { return CellValue::boolean(b); }
    template <typename T>
        requires std::is_arithmetic_v<T>
    CellValue operator()(T v) const { return CellValue::number(static_cast<double>(v)); }
    CellValue operator()(pq::Meio m) const { return CellValue::number(m.valor); }
    CellValue operator()(const pq::Decimal& d) const {
        std::string texto = pq::texto_do_decimal(d);
        double v = 0;
        const auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
        if (ec == std::errc() && fim == texto.data() + texto.size()) return CellValue::number(v);
        return CellValue::string(std::move(texto));
    }
    CellValue operator()(const pq::Texto& t) const { return CellValue::string(t.texto); }
    CellValue operator()(const pq::Binario& b) const { return CellValue::string(pq::texto_do_valor(b)); }
    CellValue operator()(pq::Data d) const { return parquet_timestamp_to_cell(static_cast<std::int64_t>(d.dias) * 86400, 0); }
    CellValue operator()(pq::Instante i) const {
        const std::int64_t por = i.unidade == pq::UnidadeDeTempo::millis ? 1000 : i.unidade == pq::UnidadeDeTempo::micros ? 1000000 : 1000000000;
        const auto [s, r] = dividir(i.valor, por);
        return parquet_timestamp_to_cell(s, r * (1000000000 / por));
    }
    template <typename T>
        requires(std::is_same_v<T, pq::Hora> || std::is_same_v<T, pq::Grupo> || std::is_same_v<T, pq::Lista> || std::is_same_v<T, pq::Mapa>)
    CellValue operator()(const T& v) const { return CellValue::string(pq::texto_do_valor(pq::Valor(v))); }
};

}  // namespace

CellValue parquet_field_to_cell(const pq::Valor& valor) { return std::visit(ParaCelula{}, static_cast<const pq::Valor::variant&>(valor)); }

std::expected<EsquemaParquet, ParquetImportError> open_parquet_schema(const std::filesystem::path& path) {
    auto leitor = pq::LeitorParquet::abrir(path);
    if (!leitor) {
        if (leitor.error().de_io) return std::unexpected(erro_parquet::Io{leitor.error().mensagem});
        return std::unexpected(parquet_error_text(leitor.error().mensagem));
    }
    EsquemaParquet e;
    for (const pq::Campo& c : (*leitor)->campos()) {
        e.nomes.push_back(c.nome);
        e.tipos.push_back(tipo_da_coluna_parquet(c));
    }
    e.total_de_linhas = static_cast<std::uint64_t>(std::max<std::int64_t>((*leitor)->total_de_linhas(), 0));
    e.leitor = std::move(*leitor);
    return e;
}

std::expected<ResultadoDeImportacao, ParquetImportError> parquet_to_sheet(const std::filesystem::path& path,
                                                                         std::string_view sheet_name,
                                                                         std::uint64_t max_rows) {
    auto esquema = open_parquet_schema(path);
    if (!esquema) return std::unexpected(esquema.error());
    const std::size_t colunas = esquema->nomes.size();
    std::vector<Row> linhas;
    linhas.reserve(static_cast<std::size_t>(std::min(max_rows, esquema->total_de_linhas)) + 1);
    Row& titulos = linhas.emplace_back();
    titulos.cells.reserve(colunas);
    for (const std::string& nome : esquema->nomes) titulos.cells.emplace_back(CellValue::string(nome));
    while (linhas.size() - 1 < max_rows) {
        auto registro = esquema->leitor->proximo();
        if (!registro) return std::unexpected(parquet_error_text(std::move(registro.error())));
        if (!*registro) break;
        Row& linha = linhas.emplace_back();
        linha.cells.resize(colunas);
        const std::size_t n = std::min(colunas, (*registro)->size());
        for (std::size_t k = 0; k < n; ++k) linha.cells[k] = Cell(parquet_field_to_cell((**registro)[k].second));
    }
    ResultadoDeImportacao resultado;
    resultado.sheet = new_sheet(sheet_name.empty() ? std::string_view("Parquet") : sheet_name);
    resultado.sheet.rows = RowList(std::move(linhas));
    resultado.sheet.max_col = std::max<std::uint64_t>(colunas, 1);
    resultado.tipos.assign(esquema->tipos.begin(), esquema->tipos.end());
    resultado.total_de_linhas = esquema->total_de_linhas;
    if (esquema->total_de_linhas > max_rows) resultado.avisos.push_back(AvisoAcimaDaGrade{esquema->total_de_linhas, max_rows});
    return resultado;
}

}  // namespace ondrel::sheets
