// Converting one outside data file into a data database. CSV and TSV stream through the CSV loader
// after the head of the file has chosen the encoding and (for csv) the delimiter; JSON and Parquet
// are read record by record into the shared table writer. A Parquet file damaged after its first
// records still leaves the rows read before the damage committed, but the conversion fails: a
// cache file is a whole copy of its source or nothing.
#include "sheets/consulta/fontes.hpp"

#include "core/os_error.hpp"
#include "core/text/utf8.hpp"
#include "sheets/consulta/banco_de_dados.hpp"
#include "sheets/consulta/csv_dados.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/json_import.hpp"
#include "sheets/parquet_import.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <system_error>

namespace ondrel::sheets::consulta {

std::string ErroDeFonte::message() const {
    return std::visit(
        [](const auto& e) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Csv>) {
                return e.erro.message();
            } else {
                return e.mensagem;
            }
        },
        v);
}

bool ErroDeFonte::cancelada() const {
    const auto* csv = std::get_if<Csv>(&v);
    return csv != nullptr && std::holds_alternative<CsvImportError::Cancelled>(csv->erro.v);
}

namespace {

// The length a UTF-8 lead byte announces; 0 for a byte that starts no sequence.
std::size_t comprimento_anunciado(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether `resto` is the start of some well-formed sequence: completed with the lowest and with
// the highest continuation byte (the two ends of every second-byte range), one of them is valid.
bool inicio_de_sequencia(std::string_view resto) {
    const std::size_t n = comprimento_anunciado(static_cast<unsigned char>(resto.front()));
    if (n <= resto.size()) return false;
    for (const char pad : {'\x80', '\xBF'}) {
        std::string completo(resto);
        completo.append(n - resto.size(), pad);
        if (text::is_valid_utf8(completo)) return true;
    }
    return false;
}

}  // namespace

bool amostra_em_codificacao_legada(std::string_view amostra, bool cortada) {
    if (text::is_valid_utf8(amostra)) return false;
    if (!cortada) return true;
    for (std::size_t corte = 1; corte <= 3 && corte <= amostra.size(); ++corte) {
        const std::string_view resto = amostra.substr(amostra.size() - corte);
        if (text::is_valid_utf8(amostra.substr(0, amostra.size() - corte)) && inicio_de_sequencia(resto)) return false;
    }
    return true;
}

char32_t delimitador_da_amostra(std::string_view texto) {
    std::string_view linha = texto.substr(0, texto.find('\n'));
    if (linha.ends_with('\r')) linha.remove_suffix(1);
    // In tie order: the first of equal counts wins.
    constexpr std::array<char, 4> candidatos = {'|', '\t', ',', ';'};
    std::array<std::size_t, 4> contagem{};
    bool entre_aspas = false;
    for (const char c : linha) {
        if (c == '"') {
            entre_aspas = !entre_aspas;
            continue;
        }
        if (entre_aspas) continue;
        for (std::size_t i = 0; i < candidatos.size(); ++i) contagem[i] += c == candidatos[i] ? 1 : 0;
    }
    std::size_t melhor = 2;  // "," when nothing is counted
    std::size_t maior = 0;
    for (std::size_t i = 0; i < candidatos.size(); ++i) {
        if (contagem[i] > maior) {
            maior = contagem[i];
            melhor = i;
        }
    }
    return static_cast<char32_t>(candidatos[melhor]);
}

namespace {

using FalhaDeFonte = std::unexpected<ErroDeFonte>;

FalhaDeFonte falha_de_arquivo(std::string mensagem) { return FalhaDeFonte(ErroDeFonte{ErroDeFonte::Arquivo{std::move(mensagem)}}); }
FalhaDeFonte falha_csv(CsvImportError erro) { return FalhaDeFonte(ErroDeFonte{ErroDeFonte::Csv{std::move(erro)}}); }

std::expected<void, ErroDeFonte> converter_csv(TipoDaFonte tipo, const std::filesystem::path& arquivo,
                                               const std::filesystem::path& destino, const ControleDaConsulta& controle) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return falha_de_arquivo(os_error_text(errno));
    std::string amostra(kAmostraDaFonte, '\0');
    in.read(amostra.data(), static_cast<std::streamsize>(amostra.size()));
    if (in.bad()) return falha_de_arquivo(os_error_text(errno));
    amostra.resize(static_cast<std::size_t>(in.gcount()));
    const bool cortada = amostra.size() == kAmostraDaFonte && in.peek() != std::ifstream::traits_type::eof();
    in.close();

    const bool legado = amostra_em_codificacao_legada(amostra, cortada);
    CsvImportOptions opcoes;
    opcoes.sheet_name = "dados";
    opcoes.delimiter = tipo == TipoDaFonte::tsv ? U'\t' : delimitador_da_amostra(decode_csv_text(amostra, legado));
    opcoes.has_header = true;
    if (auto carregado = csv_como_dados(arquivo, legado, opcoes, destino, 0, controle); !carregado) {
        std::error_code ignorado;
        std::filesystem::remove(destino, ignorado);
        return falha_csv(carregado.error());
    }
    return {};
}

std::expected<EscritorDeDados, ErroDeFonte> criar_tabela(const std::filesystem::path& destino, std::uint64_t colunas,
                                                         const std::vector<CellValue>& cabecalho) {
    if (colunas > kMaxColunasDaFonte) {
        return falha_csv(CsvImportError{CsvImportError::TempDatabase{
            fmt::format("o arquivo tem {} colunas; o máximo é {}", colunas, kMaxColunasDaFonte)}});
    }
    auto escritor = EscritorDeDados::criar(destino, colunas, &cabecalho);
    if (!escritor) return falha_csv(escritor.error());
    return std::move(*escritor);
}

// The whole file as UTF-8, refused before reading when larger than a JSON import may be.
std::expected<std::string, ErroDeFonte> ler_json(const std::filesystem::path& arquivo) {
    std::error_code ec;
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec) return falha_de_arquivo(os_error_text(ec.value()));
    if (tamanho > kMaiorArquivoJson) {
        return falha_de_arquivo(fmt::format("o arquivo tem {} bytes; o máximo é {}", tamanho, kMaiorArquivoJson));
    }
    auto bytes = read_data_file(arquivo);
    if (!bytes) return falha_de_arquivo(std::move(bytes.error()));
    if (!text::is_valid_utf8(*bytes)) return falha_de_arquivo("o arquivo não é texto UTF-8 válido");
    return std::move(*bytes);
}

std::expected<void, ErroDeFonte> converter_json(const std::filesystem::path& arquivo, const std::filesystem::path& destino,
                                                const ControleDaConsulta& controle) {
    auto texto = ler_json(arquivo);
    if (!texto) return FalhaDeFonte(texto.error());
    auto tabela = json_to_sheet(*texto, "dados", std::numeric_limits<std::uint64_t>::max());
    if (!tabela) {
        const std::string mensagem = std::visit(
            [](const auto& e) -> std::string {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, erro_json::Sintaxe>) {
                    return fmt::format("JSON inválido na linha {}, coluna {}: {}", e.linha, e.coluna, e.mensagem);
                } else if constexpr (std::is_same_v<E, erro_json::NaoETabela>) {
                    return "o JSON não é uma lista de registros";
                } else {
                    return "o JSON não tem registros";
                }
            },
            static_cast<const ErroDeImportacaoJson::variant&>(tabela.error()));
        return FalhaDeFonte(ErroDeFonte{ErroDeFonte::Json{mensagem}});
    }
    texto->clear();
    texto->shrink_to_fit();
    const std::vector<Row>& linhas = tabela->sheet.rows.get();
    std::vector<CellValue> cabecalho;
    if (!linhas.empty()) {
        for (const Cell& c : linhas.front().cells) cabecalho.push_back(c.value);
    }
    auto escritor = criar_tabela(destino, tabela->sheet.max_col, cabecalho);
    if (!escritor) return FalhaDeFonte(escritor.error());
    std::vector<CellValue> valores;
    for (std::size_t r = 1; r < linhas.size(); ++r) {
        valores.clear();
        for (const Cell& c : linhas[r].cells) valores.push_back(c.value);
        if (auto feito = escritor->inserir(valores, controle); !feito) return falha_csv(feito.error());
    }
    if (auto feito = escritor->concluir(); !feito) return falha_csv(feito.error());
    return {};
}

std::expected<void, ErroDeFonte> converter_parquet(const std::filesystem::path& arquivo,
                                                   const std::filesystem::path& destino,
                                                   const ControleDaConsulta& controle) {
    auto esquema = open_parquet_schema(arquivo);
    if (!esquema) {
        const bool io = std::holds_alternative<erro_parquet::Io>(esquema.error());
        return FalhaDeFonte(ErroDeFonte{ErroDeFonte::Parquet{
            (io ? "falha ao ler o arquivo: " : "o arquivo não é um Parquet válido: ") + esquema.error().mensagem()}});
    }
    std::vector<CellValue> cabecalho;
    for (const std::string& nome : esquema->nomes) cabecalho.push_back(CellValue::string(nome));
    const std::size_t colunas = cabecalho.size();
    auto escritor = criar_tabela(destino, colunas, cabecalho);
    if (!escritor) return FalhaDeFonte(escritor.error());

    std::optional<std::string> dano;
    std::vector<CellValue> valores;
    for (;;) {
        auto registro = esquema->leitor->proximo();
        if (!registro) {
            dano = parquet_error_text(std::move(registro.error())).mensagem();
            break;
        }
        if (!*registro) break;
        valores.assign(colunas, CellValue::empty());
        const std::size_t n = std::min(colunas, (*registro)->size());
        for (std::size_t k = 0; k < n; ++k) valores[k] = parquet_field_to_cell((**registro)[k].second);
        if (auto feito = escritor->inserir(valores, controle); !feito) return falha_csv(feito.error());
    }
    if (auto feito = escritor->concluir(); !feito) return falha_csv(feito.error());
    if (dano) return FalhaDeFonte(ErroDeFonte{ErroDeFonte::Parquet{std::move(*dano)}});
    return {};
}

}  // namespace

std::expected<void, ErroDeFonte> abrir_fontes(TipoDaFonte tipo, const std::filesystem::path& arquivo,
                                              const std::filesystem::path& destino, const ControleDaConsulta& controle) {
    switch (tipo) {
        case TipoDaFonte::csv:
        case TipoDaFonte::tsv: return converter_csv(tipo, arquivo, destino, controle);
        case TipoDaFonte::json: return converter_json(arquivo, destino, controle);
        case TipoDaFonte::parquet: return converter_parquet(arquivo, destino, controle);
        case TipoDaFonte::sqlite: break;
    }
    return falha_de_arquivo("o .sqlite é anexado direto");
}

}  // namespace ondrel::sheets::consulta
