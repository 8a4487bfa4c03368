// JSON records into a sheet. The text is read with the keys in the order written, so columns come
// in the order a user sees in the file; a key repeated inside one object keeps its first place and
// its last value, as most JSON readers do. Records beyond the row limit still name their columns
// but are not kept; values a cell cannot hold (arrays, empty objects) are stored as JSON text.
#include "sheets/json_import.hpp"

#include "core/text/utf8.hpp"
#include "core/os_error.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/csv_import.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace ondrel::sheets {

namespace {

using serde::Json;
using serde::JsonKind;
using serde::JsonMember;

// Rebuilds every object holding a key twice so that each key appears once, where it first
// appeared, with the value it was given last.
void unir_chaves_repetidas(Json& value) {
    if (value.is_array()) {
        for (Json& item : value.items()) unir_chaves_repetidas(item);
        return;
    }
    if (!value.is_object()) return;
    for (JsonMember& m : value.members()) unir_chaves_repetidas(m.value);
    const auto members = value.members();
    // Records are mostly small objects without repetitions: say so without a hash map.
    if (members.size() <= 8) {
        bool repetida = false;
        for (std::size_t i = 0; i < members.size() && !repetida; ++i) {
            for (std::size_t j = i + 1; j < members.size() && !repetida; ++j) repetida = members[i].key() == members[j].key();
        }
        if (!repetida) return;
    }
    std::unordered_map<std::string_view, std::size_t> ultima;
    ultima.reserve(members.size());
    bool repetida = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        auto [it, nova] = ultima.try_emplace(members[i].key(), i);
        if (!nova) {
            it->second = i;
            repetida = true;
        }
    }
    if (!repetida) return;
    Json unido = Json::object_as_written();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto it = ultima.find(members[i].key());
        if (it == ultima.end()) continue;  // already placed
        unido.push_member(members[i].key(), std::move(members[it->second].value));
        ultima.erase(it);
    }
    value = std::move(unido);
}

// Where the parsed text starts in the file: the lines and, on its first line, the characters
// that trimming removed, so that reported positions are those of the file.
struct Deslocamento {
    std::uint64_t linhas = 0;
    std::uint64_t colunas = 0;
};

Deslocamento deslocamento_de(std::string_view removido) {
    Deslocamento d;
    const std::size_t ultima_quebra = removido.rfind('\n');
    d.linhas = static_cast<std::uint64_t>(std::count(removido.begin(), removido.end(), '\n'));
    const std::string_view resto = ultima_quebra == std::string_view::npos ? removido : removido.substr(ultima_quebra + 1);
    d.colunas = text::count_code_points(resto);
    return d;
}

// "<description> at line L column C", with the position counted in the file.
erro_json::Sintaxe erro_de_sintaxe(const serde::JsonParseError& e, std::uint64_t linha_inicial, std::uint64_t coluna_inicial) {
    erro_json::Sintaxe s;
    s.linha = linha_inicial + e.line;
    s.coluna = e.line == 1 ? coluna_inicial + e.column : e.column;
    s.mensagem = e.line == 0 ? e.reason : fmt::format("{} at line {} column {}", e.reason, s.linha, s.coluna);
    return s;
}

serde::ParseOptions opcoes_de_leitura() {
    serde::ParseOptions o;
    o.keep_text_order = true;
    o.max_depth = kProfundidadeMaximaDoJson;
    return o;
}

// Column kinds: each column remembers which kinds of values it met.
struct Tipos {
    bool texto = false;
    bool sim_nao = false;
    bool numero = false;
    bool fracao = false;

    std::optional<TipoDaColuna> tipo() const {
        const int kinds = int{texto} + int{sim_nao} + int{numero};
        if (kinds != 1) return std::nullopt;
        if (texto) return TipoDaColuna::texto;
        if (sim_nao) return TipoDaColuna::sim_nao;
        return fracao ? TipoDaColuna::numero : TipoDaColuna::inteiro;
    }
};

CellValue valor_da_celula(const Json& v) {
    switch (v.kind()) {
        case JsonKind::Null:
            return CellValue::empty();
        case JsonKind::Bool:
            return CellValue::boolean(v.as_bool());
        case JsonKind::UInt:
        case JsonKind::NegInt:
        case JsonKind::Float:
            return CellValue::number(v.as_f64());
        case JsonKind::String:
            return CellValue::string(std::string(v.as_string()));
        case JsonKind::Array:
        case JsonKind::Object:
            return CellValue::string(serde::to_json_text(v));
    }
    return CellValue::empty();
}

}  // namespace

std::expected<std::string, std::string> read_json_file(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A size the file system cannot give is no refusal: the read below reports the problem.
    if (!ec && size > kMaiorArquivoJson) return std::unexpected(fmt::format("o arquivo tem {} bytes; o máximo é {}", size, kMaiorArquivoJson));
    auto bytes = read_data_file(path);
    if (!bytes || text::is_valid_utf8(*bytes)) return bytes;
    return text::to_utf8_lossy(*bytes);
}

void flatten_record(const std::string* prefix, std::span<const JsonMember> entries,
                    std::vector<std::pair<std::string, const Json*>>& out) {
    for (const JsonMember& m : entries) {
        std::string chave = prefix != nullptr ? *prefix + "." + std::string(m.key()) : std::string(m.key());
        if (m.value.is_object() && !m.value.empty()) {
            flatten_record(&chave, m.value.members(), out);
        } else {
            out.emplace_back(std::move(chave), &m.value);
        }
    }
}

std::expected<ResultadoDeImportacao, ErroDeImportacaoJson> json_to_sheet(std::string_view text,
                                                                        std::string_view sheet_name,
                                                                        std::uint64_t max_rows) {
    constexpr std::string_view kMarca = "\xEF\xBB\xBF";
    while (text.starts_with(kMarca)) text.remove_prefix(kMarca.size());
    const std::string_view aparado = text::trim(text);
    if (aparado.empty()) return std::unexpected(erro_json::Vazio{});
    const Deslocamento antes = deslocamento_de(text.substr(0, static_cast<std::size_t>(aparado.data() - text.data())));

    std::vector<Json> registros;
    if (auto lido = serde::parse_json(aparado, opcoes_de_leitura())) {
        if (lido->is_object()) {
            registros.push_back(std::move(*lido));
        } else if (lido->is_array()) {
            for (Json& item : lido->items()) {
                if (!item.is_object()) return std::unexpected(erro_json::NaoETabela{});
            }
            registros.reserve(lido->size());
            for (Json& item : lido->items()) registros.push_back(std::move(item));
        } else {
            return std::unexpected(erro_json::NaoETabela{});
        }
    } else if (aparado.starts_with('[')) {
        return std::unexpected(erro_de_sintaxe(lido.error(), antes.linhas, antes.colunas));
    } else {
        // JSON Lines: one object per line, blank lines skipped, lines numbered as in the file.
        std::size_t inicio = 0;
        for (std::uint64_t indice = 0; inicio <= aparado.size(); ++indice) {
            const std::size_t fim = aparado.find('\n', inicio);
            std::string_view linha = aparado.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio);
            inicio = fim == std::string_view::npos ? aparado.size() + 1 : fim + 1;
            if (linha.ends_with('\r')) linha.remove_suffix(1);
            linha = text::trim(linha);
            if (linha.empty()) continue;
            auto registro = serde::parse_json(linha, opcoes_de_leitura());
            if (!registro) {
                // The line of the file, the column and the description within the trimmed line.
                const serde::JsonParseError& e = registro.error();
                erro_json::Sintaxe s = erro_de_sintaxe(e, 0, 0);
                s.linha = antes.linhas + indice + e.line;
                return std::unexpected(std::move(s));
            }
            if (!registro->is_object()) return std::unexpected(erro_json::NaoETabela{});
            registros.push_back(std::move(*registro));
        }
    }
    if (registros.empty()) return std::unexpected(erro_json::Vazio{});

    std::vector<std::string> cabecalho;
    std::unordered_map<std::string, std::size_t> coluna_da_chave;
    std::vector<std::string> colunas_com_array;
    std::unordered_set<std::string> com_array;
    std::uint64_t registros_com_array = 0;
    std::vector<Row> linhas;
    linhas.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(max_rows, registros.size())));
    std::vector<std::pair<std::string, const Json*>> pares;
    for (Json& registro : registros) {
        unir_chaves_repetidas(registro);
        pares.clear();
        flatten_record(nullptr, registro.members(), pares);
        const bool guardar = linhas.size() < max_rows;
        Row linha;
        bool tem_array = false;
        for (auto& [chave, valor] : pares) {
            auto [it, nova] = coluna_da_chave.try_emplace(chave, cabecalho.size());
            if (nova) cabecalho.push_back(chave);
            if (valor->is_array()) {
                tem_array = true;
                if (com_array.insert(chave).second) colunas_com_array.push_back(chave);
            }
            if (!guardar) continue;
            if (linha.cells.size() <= it->second) linha.cells.resize(it->second + 1);
            linha.cells[it->second] = Cell(valor_da_celula(*valor));
        }
        if (guardar) linhas.push_back(std::move(linha));
        if (tem_array) ++registros_com_array;
    }

    std::vector<Tipos> tipos(cabecalho.size());
    for (const Row& linha : linhas) {
        for (std::size_t c = 0; c < linha.cells.size(); ++c) {
            const CellValue& v = linha.cells[c].value;
            if (v.is_string()) {
                tipos[c].texto = true;
            } else if (v.is_bool()) {
                tipos[c].sim_nao = true;
            } else if (v.is_number()) {
                tipos[c].numero = true;
                tipos[c].fracao = tipos[c].fracao || v.as_number() != std::trunc(v.as_number());
            }
        }
    }

    ResultadoDeImportacao resultado;
    resultado.sheet = new_sheet(sheet_name.empty() ? std::string_view("JSON") : sheet_name);
    std::vector<Row> todas;
    todas.reserve(linhas.size() + 1);
    Row& titulos = todas.emplace_back();
    titulos.cells.reserve(cabecalho.size());
    for (const std::string& chave : cabecalho) titulos.cells.emplace_back(CellValue::string(chave));
    std::move(linhas.begin(), linhas.end(), std::back_inserter(todas));
    resultado.sheet.rows = RowList(std::move(todas));
    resultado.sheet.max_col = std::max<std::uint64_t>(cabecalho.size(), 1);
    resultado.tipos.reserve(tipos.size());
    for (const Tipos& t : tipos) resultado.tipos.push_back(t.tipo());
    resultado.total_de_linhas = registros.size();
    if (registros_com_array > 0) resultado.avisos.push_back(AvisoArrayComoTexto{colunas_com_array, registros_com_array});
    if (registros.size() > max_rows) resultado.avisos.push_back(AvisoAcimaDaGrade{registros.size(), max_rows});
    return resultado;
}

}  // namespace ondrel::sheets
