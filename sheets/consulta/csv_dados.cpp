// The CSV loader of the query side. The raw scan sizes the table before anything is written, so a
// file wider than a table may be is refused before the database exists; the load then streams the
// file through the CSV reader into one prepared insert inside one transaction, with no journal and
// no syncing (the file is a cache: a failed load is deleted by the caller, never repaired).
#include "sheets/consulta/csv_dados.hpp"

#include "core/os_error.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/consulta/banco_de_dados.hpp"
#include "sheets/consulta/colunas.hpp"
#include "sheets/csv_import.hpp"

#include <fmt/format.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <system_error>

namespace ondrel::sheets::consulta {

namespace {

constexpr std::size_t kBufferDeLeitura = 1 << 20;
constexpr std::size_t kPedacoDecodificado = 64 << 10;

CsvImportError erro_de_leitura(int errnum) { return CsvImportError{CsvImportError::Read{os_error_text(errnum)}}; }

// The line and field counts of the scan, fed one byte or one UTF-16 unit at a time.
struct Varredura {
    std::uint32_t delimitador;
    std::uint64_t registros = 0;
    std::uint64_t maior = 0;
    std::uint64_t campos = 1;
    bool conteudo = false;
    bool entre_aspas = false;
    bool anterior_cr = false;

    void fim_de_linha() {
        ++registros;
        if (conteudo) maior = std::max(maior, campos);
        campos = 1;
        conteudo = false;
    }

    void unidade(std::uint32_t u) {
        if (entre_aspas) {
            if (u == '"') entre_aspas = false;
            anterior_cr = false;
            return;
        }
        if (u == '\n') {
            if (!anterior_cr) fim_de_linha();
            anterior_cr = false;
            return;
        }
        if (u == '\r') {
            fim_de_linha();
            anterior_cr = true;
            return;
        }
        anterior_cr = false;
        conteudo = true;
        if (u == '"') {
            entre_aspas = true;
        } else if (u == delimitador) {
            ++campos;
        }
    }

    // The same scan over bytes, 64 at a time where the SSE2 compares allow. A block is settled
    // from bit masks: its quoted runs (quotes included) count as content that holds neither line
    // ends nor delimiters, which is what the byte scan makes of them too, since an opening quote
    // has already marked its line as having content. A delimiter that is itself a quote or a line
    // end, and the tail, go byte by byte.
    void bloco(std::string_view dados) {
        const char* p = dados.data();
        const std::size_t n = dados.size();
        std::size_t i = 0;
#if defined(__SSE2__)
        if (delimitador != '"' && delimitador != '\n' && delimitador != '\r') {
            const __m128i aspas = _mm_set1_epi8('"');
            const __m128i lf = _mm_set1_epi8('\n');
            const __m128i cr = _mm_set1_epi8('\r');
            const __m128i delim = _mm_set1_epi8(static_cast<char>(delimitador));
            // Bits [de, ate) of a 64-bit mask.
            const auto faixa = [](unsigned de, unsigned ate) {
                return (ate == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << ate) - 1) & ~((std::uint64_t{1} << de) - 1);
            };
            for (; i + 64 <= n; i += 64) {
                std::uint64_t m_aspas = 0;
                std::uint64_t m_cr = 0;
                std::uint64_t m_lf = 0;
                std::uint64_t m_delim = 0;
                for (unsigned k = 0; k < 4; ++k) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
                    const auto mascara = [&](__m128i c) {
                        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))) << (16 * k);
                    };
                    m_aspas |= mascara(aspas);
                    m_cr |= mascara(cr);
                    m_lf |= mascara(lf);
                    m_delim |= mascara(delim);
                }
                // The quoted runs of the block, from an opening quote through its closing one.
                std::uint64_t dentro = 0;
                unsigned inicio = 0;
                for (std::uint64_t q = m_aspas;;) {
                    if (!entre_aspas) {
                        if (q == 0) break;
                        inicio = static_cast<unsigned>(__builtin_ctzll(q));
                        q &= q - 1;
                        entre_aspas = true;
                        continue;
                    }
                    if (q == 0) {
                        dentro |= faixa(inicio, 64);
                        break;
                    }
                    const unsigned fecha = static_cast<unsigned>(__builtin_ctzll(q));
                    q &= q - 1;
                    dentro |= faixa(inicio, fecha + 1);
                    entre_aspas = false;
                }
                std::uint64_t fins = (m_cr | m_lf) & ~dentro;
                const std::uint64_t delims = m_delim & ~dentro;
                unsigned de = 0;  // the first byte not yet counted
                const auto conteudo_ate = [&](unsigned ate) {
                    if (ate == de) return;
                    campos += static_cast<unsigned>(__builtin_popcountll(delims & faixa(de, ate)));
                    conteudo = true;
                    anterior_cr = false;
                };
                while (fins != 0) {
                    const unsigned e = static_cast<unsigned>(__builtin_ctzll(fins));
                    conteudo_ate(e);
                    if ((m_cr >> e) & 1u) {
                        fim_de_linha();
                        anterior_cr = true;
                    } else {
                        if (!anterior_cr) fim_de_linha();
                        anterior_cr = false;
                    }
                    de = e + 1;
                    fins &= fins - 1;
                }
                conteudo_ate(64);
            }
        }
#endif
        for (; i < n; ++i) unidade(static_cast<unsigned char>(p[i]));
    }

    ContagemDoCsv fim(std::uint64_t bytes) {
        if (conteudo) {
            ++registros;
            maior = std::max(maior, campos);
        }
        return {registros, maior, bytes};
    }
};

enum class Unidades : std::uint8_t { indecisas, bytes, utf16le, utf16be };

}  // namespace

std::expected<ContagemDoCsv, CsvImportError> contar_linhas_csv(const std::filesystem::path& arquivo, char32_t delimitador,
                                                               const ControleDaConsulta& controle, std::size_t pedaco) {
    if (delimitador >= 256) return std::unexpected(CsvImportError{CsvImportError::InvalidDelimiter{delimitador}});
    pedaco = std::max<std::size_t>(pedaco, 1);
    auto leitor = CsvByteReader::open(arquivo, pedaco);
    if (!leitor) return std::unexpected(erro_de_leitura(leitor.error()));

    std::vector<char> bloco(pedaco);
    Varredura varredura{static_cast<std::uint32_t>(delimitador)};
    Unidades unidades = Unidades::indecisas;
    std::string inicio;  // the first bytes, until the mark is decided
    int impar = -1;      // a byte of a UTF-16 unit cut by a block's end
    std::uint64_t bytes = 0;

    const auto alimentar = [&](std::string_view dados) {
        if (unidades == Unidades::bytes) {
            varredura.bloco(dados);
            return;
        }
        const bool grande = unidades == Unidades::utf16be;
        std::size_t i = 0;
        const auto par = [&](unsigned char a, unsigned char b) {
            varredura.unidade(grande ? (std::uint32_t{a} << 8 | b) : (std::uint32_t{b} << 8 | a));
        };
        if (impar >= 0 && !dados.empty()) {
            par(static_cast<unsigned char>(impar), static_cast<unsigned char>(dados[0]));
            impar = -1;
            i = 1;
        }
        for (; i + 1 < dados.size(); i += 2) par(static_cast<unsigned char>(dados[i]), static_cast<unsigned char>(dados[i + 1]));
        if (i < dados.size()) impar = static_cast<unsigned char>(dados[i]);
    };
    // The loader's decoder reads UTF-16 after its mark; the scan follows it, or the bytes of a
    // character such as U+0A05 (05 0A) would count as a line break.
    const auto decidir = [&](bool fim) {
        if (unidades != Unidades::indecisas || (inicio.size() < 2 && !fim)) return;
        unidades = inicio.starts_with("\xFF\xFE") ? Unidades::utf16le
                   : inicio.starts_with("\xFE\xFF") ? Unidades::utf16be
                                                    : Unidades::bytes;
        const std::string primeiros = std::move(inicio);
        alimentar(unidades == Unidades::bytes ? std::string_view(primeiros) : std::string_view(primeiros).substr(2));
    };

    for (;;) {
        auto lidos = leitor->read(bloco.data(), bloco.size());
        if (!lidos) return std::unexpected(erro_de_leitura(lidos.error()));
        if (*lidos == 0) break;
        std::string_view dados(bloco.data(), *lidos);
        if (unidades == Unidades::indecisas) {
            const std::size_t falta = std::min<std::size_t>(2 - inicio.size(), dados.size());
            inicio.append(dados.substr(0, falta));
            dados.remove_prefix(falta);
            decidir(false);
        }
        alimentar(dados);
        if (controle.cancelar->load()) return std::unexpected(CsvImportError{CsvImportError::Cancelled{}});
        controle.progresso->store(varredura.registros);
        bytes += *lidos;
    }
    decidir(true);
    // A lone byte left over from UTF-16 decodes as a replacement character: content.
    if (impar >= 0) varredura.unidade(0xFFFD);
    return varredura.fim(bytes);
}

namespace {

CellValue valor_do_campo(std::string& campo, char32_t decimal) {
    if (campo.empty()) return CellValue::empty();
    if (const auto numero = parse_csv_number(campo, decimal)) return CellValue::number(*numero);
    return CellValue::string(sanitize_csv_text(campo, decimal));
}

}  // namespace

std::expected<DadosDoCsv, CsvImportError> csv_como_dados(const std::filesystem::path& arquivo, bool windows_1252,
                                                         const CsvImportOptions& opcoes,
                                                         const std::filesystem::path& destino,
                                                         std::uint64_t linhas_da_previa,
                                                         const ControleDaConsulta& controle) {
    using Falha = std::unexpected<CsvImportError>;
    if (!is_csv_delimiter(opcoes.delimiter)) return Falha(CsvImportError{CsvImportError::InvalidDelimiter{opcoes.delimiter}});
    const char32_t decimal = csv_decimal_separator(opcoes);

    auto contagem = contar_linhas_csv(arquivo, opcoes.delimiter, controle);
    if (!contagem) return Falha(contagem.error());
    if (contagem->registros == 0) return Falha(CsvImportError{CsvImportError::Empty{}});
    controle.progresso->store(0);
    if (contagem->colunas > kMaxColunasDoCsv) {
        return Falha(CsvImportError{CsvImportError::TempDatabase{
            fmt::format("o CSV tem {} colunas; o máximo é {}", contagem->colunas, kMaxColunasDoCsv)}});
    }
    const std::uint64_t colunas = std::max<std::uint64_t>(contagem->colunas, 1);

    auto leitor = CsvByteReader::open(arquivo, kBufferDeLeitura);
    if (!leitor) return Falha(erro_de_leitura(leitor.error()));
    using Codificacao = CsvStreamDecoder::Encoding;
    CsvStreamedRecordReader registros(
        DecodingCharSource(std::move(*leitor), kPedacoDecodificado,
                           CsvStreamDecoder(windows_1252 ? Codificacao::windows_1252 : Codificacao::utf_8, true)),
        opcoes.delimiter);

    CsvRecord campos;
    std::optional<std::vector<CellValue>> cabecalho;
    if (opcoes.has_header) {
        if (const auto n = next_csv_record_streamed_into(registros, campos)) {
            cabecalho.emplace();
            for (std::size_t i = 0; i < *n; ++i) cabecalho->push_back(CellValue::string(sanitize_csv_text(campos[i], decimal)));
        }
    }

    auto escritor = EscritorDeDados::criar(destino, colunas, cabecalho ? &*cabecalho : nullptr);
    if (!escritor) return Falha(escritor.error());
    std::vector<Row> previa;
    if (cabecalho && linhas_da_previa > 0) previa.push_back(row_from_values(*cabecalho));

    std::vector<CellValue> celulas;
    while (const auto n = next_csv_record_streamed_into(registros, campos)) {
        celulas.clear();
        for (std::size_t i = 0; i < *n; ++i) celulas.push_back(valor_do_campo(campos[i], decimal));
        if (previa.size() < linhas_da_previa) previa.push_back(row_from_values(celulas));
        if (auto feito = escritor->inserir(celulas, controle); !feito) return Falha(feito.error());
    }
    if (auto feito = escritor->concluir(); !feito) return Falha(feito.error());

    DadosDoCsv dados;
    dados.cabecalhos = escritor->cabecalhos();
    dados.previa = new_sheet_owned(opcoes.sheet_name);
    dados.previa.rows = RowList(std::move(previa));
    dados.previa.max_col = colunas;
    dados.total_de_linhas = escritor->inseridas();
    dados.colunas = colunas;
    // A read failure ended the records early: the rows so far are committed, but the load is no
    // copy of the file.
    if (const auto erro = registros.source.read_error) return Falha(erro_de_leitura(*erro));
    return dados;
}

}  // namespace ondrel::sheets::consulta
