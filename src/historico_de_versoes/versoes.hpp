#pragma once
// What the version-history panel does with stored versions: list them, open one read-only,
// restore one over the document (keeping the current file as a version first), delete them.
#include <cstdint>
#include <string>
#include <vector>

#include "src/historico_de_versoes/armazem.hpp"

namespace ondrel::app::historico {

struct VersaoListada {
    std::int64_t id = 0;
    std::string caminho_original;
    std::int64_t criado_em = 0;
    std::uint64_t bytes = 0;
    Motivo motivo = Motivo::Save;
};

struct DadosDaVersao {
    std::string id_documento;
    std::string caminho_original;
    std::string nome_do_arquivo;
};

Resultado<std::vector<VersaoListada>> listar_versoes(storage::sqlite::Connection& banco, const fs::path& documento);
Resultado<DadosDaVersao> ler_versao_por_id(storage::sqlite::Connection& banco, std::int64_t id);
// The version's bytes, checked against its recorded size and SHA-256.
Resultado<std::string> ler_bytes_da_versao(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t id);
// A read-only copy in "<store>/_abertas/<id>/", named after the document and the label.
Resultado<fs::path> abrir_versao(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t id,
                                 std::string_view rotulo, std::int64_t agora);
Resultado<void> restaurar_versao(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t id,
                                 const fs::path& documento, std::int64_t agora, ConfiguracaoDoHistorico configuracao);
Resultado<std::uint64_t> apagar_versoes_do_documento(storage::sqlite::Connection& banco, const fs::path& armazem,
                                                     const fs::path& documento);
Resultado<std::uint64_t> apagar_todo_o_historico(storage::sqlite::Connection& banco, const fs::path& armazem);

// Removes a folder and everything in it, read-only entries included; links are removed, never
// followed. A folder that is not there is no error.
Resultado<void> remover_pasta(const fs::path& pasta);
// Every path below the folder, a folder's contents before the folder itself; links to folders
// are listed, not entered.
std::vector<fs::path> listar_caminhos(const fs::path& pasta);
// The text with characters that file names cannot hold made "-", trimmed, trailing dots removed.
std::string nome_seguro(std::string_view texto);

}  // namespace ondrel::app::historico
