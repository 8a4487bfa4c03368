#include "sheets/consulta/registros.hpp"

#include "serde/dsl.hpp"
#include "storage/sqlite/connection.hpp"

#include <array>
#include <system_error>

namespace ondrel::sheets::consulta {

using namespace serde::dsl;

namespace {

constexpr std::array<std::string_view, std::variant_size_v<ErroDaConsulta::variant>> kCodigos{
    "vazia",         "sintaxe",          "tabela_desconhecida", "coluna_desconhecida", "coluna_ambigua_no_join",
    "nome_ambiguo",  "group_by",         "proibido",            "mais_de_um_comando",  "aba_nao_carregada",
    "aba_larga_demais", "resultado_grande_demais", "cancelada", "fonte_ausente",   "fonte_invalida",
    "interno"};

}  // namespace

std::string_view ErroDaConsulta::codigo() const { return kCodigos[index()]; }

namespace erro {

const serde::Codec& serde_codec(const Vazia*) {
    static const auto codec = record<Vazia>("ErroDaConsulta", "vazia");
    return codec;
}
const serde::Codec& serde_codec(const Sintaxe*) {
    static const auto codec = record<Sintaxe>("ErroDaConsulta", "sintaxe")
                                  .field("perto_de", &Sintaxe::perto_de)
                                  .field("mensagem", &Sintaxe::mensagem)
                                  .field("posicao", &Sintaxe::posicao);
    return codec;
}
const serde::Codec& serde_codec(const TabelaDesconhecida*) {
    static const auto codec = record<TabelaDesconhecida>("ErroDaConsulta", "tabela_desconhecida")
                                  .field("nome", &TabelaDesconhecida::nome)
                                  .field("posicao", &TabelaDesconhecida::posicao);
    return codec;
}
const serde::Codec& serde_codec(const ColunaDesconhecida*) {
    static const auto codec = record<ColunaDesconhecida>("ErroDaConsulta", "coluna_desconhecida")
                                  .field("nome", &ColunaDesconhecida::nome)
                                  .field("posicao", &ColunaDesconhecida::posicao);
    return codec;
}
const serde::Codec& serde_codec(const ColunaAmbiguaNoJoin*) {
    static const auto codec = record<ColunaAmbiguaNoJoin>("ErroDaConsulta", "coluna_ambigua_no_join")
                                  .field("nome", &ColunaAmbiguaNoJoin::nome)
                                  .field("posicao", &ColunaAmbiguaNoJoin::posicao);
    return codec;
}
const serde::Codec& serde_codec(const NomeAmbiguo*) {
    static const auto codec = record<NomeAmbiguo>("ErroDaConsulta", "nome_ambiguo")
                                  .field("nome", &NomeAmbiguo::nome)
                                  .field("aba", &NomeAmbiguo::aba)
                                  .field("colunas", &NomeAmbiguo::colunas)
                                  .field("posicao", &NomeAmbiguo::posicao);
    return codec;
}
const serde::Codec& serde_codec(const GroupBy*) {
    static const auto codec = record<GroupBy>("ErroDaConsulta", "group_by")
                                  .field("coluna", &GroupBy::coluna)
                                  .field("posicao", &GroupBy::posicao)
                                  .field("sugestao", &GroupBy::sugestao)
                                  .field("clausula_sugerida", &GroupBy::clausula_sugerida);
    return codec;
}
const serde::Codec& serde_codec(const Proibido*) {
    static const auto codec = record<Proibido>("ErroDaConsulta", "proibido").field("acao", &Proibido::acao);
    return codec;
}
const serde::Codec& serde_codec(const MaisDeUmComando*) {
    static const auto codec =
        record<MaisDeUmComando>("ErroDaConsulta", "mais_de_um_comando").field("posicao", &MaisDeUmComando::posicao);
    return codec;
}
const serde::Codec& serde_codec(const AbaNaoCarregada*) {
    static const auto codec =
        record<AbaNaoCarregada>("ErroDaConsulta", "aba_nao_carregada").field("aba", &AbaNaoCarregada::aba);
    return codec;
}
const serde::Codec& serde_codec(const AbaLargaDemais*) {
    static const auto codec = record<AbaLargaDemais>("ErroDaConsulta", "aba_larga_demais")
                                  .field("aba", &AbaLargaDemais::aba)
                                  .field("colunas", &AbaLargaDemais::colunas);
    return codec;
}
const serde::Codec& serde_codec(const ResultadoGrandeDemais*) {
    static const auto codec = record<ResultadoGrandeDemais>("ErroDaConsulta", "resultado_grande_demais")
                                  .field("linhas", &ResultadoGrandeDemais::linhas)
                                  .field("limite", &ResultadoGrandeDemais::limite);
    return codec;
}
const serde::Codec& serde_codec(const Cancelada*) {
    static const auto codec = record<Cancelada>("ErroDaConsulta", "cancelada");
    return codec;
}
const serde::Codec& serde_codec(const FonteAusente*) {
    static const auto codec = record<FonteAusente>("ErroDaConsulta", "fonte_ausente")
                                  .field("nome", &FonteAusente::nome)
                                  .field("caminho", &FonteAusente::caminho);
    return codec;
}
const serde::Codec& serde_codec(const FonteInvalida*) {
    static const auto codec = record<FonteInvalida>("ErroDaConsulta", "fonte_invalida")
                                  .field("nome", &FonteInvalida::nome)
                                  .field("mensagem", &FonteInvalida::mensagem);
    return codec;
}
const serde::Codec& serde_codec(const Interno*) {
    static const auto codec = record<Interno>("ErroDaConsulta", "interno").field("mensagem", &Interno::mensagem);
    return codec;
}

}  // namespace erro

const serde::Codec& serde_codec(const ErroDaConsulta*) {
    static const auto codec = enum_of<ErroDaConsulta>("ErroDaConsulta", internally_tagged("codigo"))
                                  .variant(kCodigos[0])
                                  .variant(kCodigos[1])
                                  .variant(kCodigos[2])
                                  .variant(kCodigos[3])
                                  .variant(kCodigos[4])
                                  .variant(kCodigos[5])
                                  .variant(kCodigos[6])
                                  .variant(kCodigos[7])
                                  .variant(kCodigos[8])
                                  .variant(kCodigos[9])
                                  .variant(kCodigos[10])
                                  .variant(kCodigos[11])
                                  .variant(kCodigos[12])
                                  .variant(kCodigos[13])
                                  .variant(kCodigos[14])
                                  .variant(kCodigos[15]);
    return codec;
}

const serde::Codec& serde_codec(const AvisoDeTeto*) {
    static const auto codec = record<AvisoDeTeto>("AvisoDeTeto")
                                  .field("codigo", &AvisoDeTeto::codigo)
                                  .field("aba", &AvisoDeTeto::aba)
                                  .field("lidas", &AvisoDeTeto::lidas)
                                  .field("total", &AvisoDeTeto::total)
                                  .field("teto", &AvisoDeTeto::teto);
    return codec;
}

const serde::Codec& serde_codec(const ResultadoDaConsulta*) {
    static const auto codec = record<ResultadoDaConsulta>("ResultadoDaConsulta")
                                  .field("colunas", &ResultadoDaConsulta::colunas)
                                  .field("linhas", &ResultadoDaConsulta::linhas)
                                  .field("total_de_linhas", &ResultadoDaConsulta::total_de_linhas)
                                  .field("celulas_ignoradas", &ResultadoDaConsulta::celulas_ignoradas)
                                  .field("avisos", &ResultadoDaConsulta::avisos)
                                  .field("abas_lidas", &ResultadoDaConsulta::abas_lidas)
                                  .field("milissegundos", &ResultadoDaConsulta::milissegundos);
    return codec;
}

std::string uri_somente_leitura(const std::filesystem::path& path) {
    // u8string() of a path never fails on POSIX, but the bytes need not be UTF-8: the caller's
    // file names come from the file system as they are, and SQLite takes bytes.
    std::string text = path.string();
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::string out = text.starts_with('/') ? "file://" : "file:///";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                           b == '.' || b == '/' || b == ':' || b == '_' || b == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    out += "?mode=ro";
    return out;
}

std::string uri_somente_leitura_do_arquivo(const std::filesystem::path& path) {
    if (path.is_absolute()) return uri_somente_leitura(path);
    std::error_code ec;
    const std::filesystem::path absoluto = std::filesystem::absolute(path, ec);
    return uri_somente_leitura(ec ? path : absoluto);
}

std::vector<std::pair<std::string, std::vector<std::string>>> ler_ambiguos(storage::sqlite::Connection& db) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    auto stmt = db.prepare("SELECT nome, colunas FROM __ambiguos");
    if (!stmt) return out;
    for (;;) {
        auto more = stmt->step();
        if (!more || !*more) return out;
        auto nome = stmt->text(0);
        auto colunas = stmt->text(1);
        if (!nome || !colunas) continue;
        std::vector<std::string> pieces;
        std::string_view rest = *colunas;
        for (;;) {
            const std::size_t comma = rest.find(',');
            pieces.emplace_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        out.emplace_back(std::move(*nome), std::move(pieces));
    }
}

}  // namespace ondrel::sheets::consulta
