// Minisign signatures checked against fixtures made once with Debian's minisign (public halves
// only): "hello\n" signed with the trusted comment "ondrel 1.4.0 linux-x86_64 x", prehashed, in
// the legacy whole-file form, and with another key.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "platform/base64.hpp"
#include "src/atualizacao/assinatura.hpp"

namespace ondrel::app::atualizacao {
namespace {

constexpr std::string_view kChave = "RWRAGZ/iVsW09XO2dSMBlLUiFmUjjdDQsR4zd4LC79zejSeL71jQJbR8";
// Base64 of the whole public-key file, as the build setting holds it.
constexpr std::string_view kArquivoDaChave =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjVCNEM1NTZFMjlGMTk0MApSV1JBR1ovaVZzVzA5WE8yZFNNQmxMVWlGbVVq"
    "amREUXNSNHpkNExDNzl6ZWpTZUw3MWpRSmJSOAo=";
constexpr std::string_view kComentario = "ondrel 1.4.0 linux-x86_64 x";

const std::string kAssinatura =
    "untrusted comment: signature from minisign secret key\n"
    "RURAGZ/iVsW09egVbZNhYZ8zadMIqtwyjP/WYZjyB2+3DivpyL0v+CJHFn22/fD+lBCSoGVEVHpjs8WCFmjx6xIaStbbH4maxQU=\n"
    "trusted comment: ondrel 1.4.0 linux-x86_64 x\n"
    "XQngoXAumDkHD6xjg86KlcC5OfG99zlke95hbIDNQF+frvV/ao9xBfCJvNYzpwcszPe69WorH7X6FjKPbvY9Bg==\n";
const std::string kAssinaturaAntiga =
    "untrusted comment: signature from minisign secret key\n"
    "RWRAGZ/iVsW09VjL3O0TbelRJmPgPS0N92pKVyTi9eH8/086P29A/257BsqPtXd5mP1umM86+zs2FQAnPxTkMMJxOhuI6LngQAw=\n"
    "trusted comment: ondrel 1.4.0 linux-x86_64 x\n"
    "6Sye7qrmLu4WFTZT5/aP5fSSvQyyKzCb90vL0YSKMhZCiIBzR2kNwACot6zVcC9jNu2mb04udId98pTGZeewCQ==\n";
const std::string kAssinaturaDeOutraChave =
    "untrusted comment: signature from minisign secret key\n"
    "RUSN6co4qppj0ZpnE2wOoFxlQK709dH5CW5sGFf2CwKQ2l7hc51pjjNU81glrGu+Yws9SdzMMvQZyOtTV9g9EpAQNhFnV1eXhAI=\n"
    "trusted comment: ondrel 1.4.0 linux-x86_64 x\n"
    "y6hvNE7tZSDo9WcaOGeelDA0yFA2W5DQlO3oAHRPkNfAmM6y++kRy39LKFsWcxlwmPZeAQ4091qEi+NKnAu3Dw==\n";

std::string trocar(std::string texto, std::string_view de, std::string_view para) {
    texto.replace(texto.find(de), de.size(), para);
    return texto;
}

TEST(AtualizacaoAssinatura, OnlyTheReleaseSignedWithTheKeyAndItsCommentPasses) {
    ondrel::testing::TempDir temp;
    const auto arquivo = temp.path() / "pacote";
    struct Caso {
        std::string nome, conteudo, assinatura;
        std::string_view chave, comentario;
        std::string esperado;  // empty: accepted
    };
    const std::string outra_versao = std::string(kAssinaturaDeOutraVersao) + std::string(kComentario);
    const Caso casos[] = {
        {"válida", "hello\n", kAssinatura, kChave, kComentario, ""},
        {"chave como arquivo inteiro", "hello\n", kAssinatura, kArquivoDaChave, kComentario, ""},
        {"CRLF na assinatura", "hello\n", trocar(trocar(kAssinatura, "key\n", "key\r\n"), "x\n", "x\r\n"), kChave,
         kComentario, ""},
        {"um byte a mais", "hello\n\n", kAssinatura, kChave, kComentario, "assinatura inválida"},
        {"um byte trocado", "hellp\n", kAssinatura, kChave, kComentario, "assinatura inválida"},
        {"outra chave", "hello\n", kAssinaturaDeOutraChave, kChave, kComentario, "chave de outra assinatura"},
        {"forma antiga sem prehash", "hello\n", kAssinaturaAntiga, kChave, kComentario, "assinatura inválida"},
        {"comentário de outra versão", "hello\n", kAssinatura, kChave, "ondrel 1.5.0 linux-x86_64 x", outra_versao},
        {"comentário alterado", "hello\n", trocar(kAssinatura, "1.4.0", "1.5.0"), kChave,
         "ondrel 1.5.0 linux-x86_64 x", "assinatura inválida"},
        {"sem linha global", "hello\n", kAssinatura.substr(0, kAssinatura.rfind("XQng")), kChave, kComentario,
         "assinatura inválida"},
        {"texto qualquer", "hello\n", "não é assinatura", kChave, kComentario, "assinatura inválida"},
        {"chave ilegível", "hello\n", kAssinatura, "RWR", kComentario, "chave pública ilegível"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ondrel::testing::write_file(arquivo, c.conteudo);
        auto r = verificar_arquivo_assinado(arquivo, c.assinatura, c.chave, c.comentario);
        EXPECT_EQ(r ? std::string() : r.error(), c.esperado);
    }
    EXPECT_FALSE(verificar_arquivo_assinado(temp.path() / "ausente", kAssinatura, kChave, kComentario).has_value());
}

}  // namespace
}  // namespace ondrel::app::atualizacao
