#include "sheets/sqlite_file/conexao.hpp"

#include "sheets/consulta/registros.hpp"

#include <sqlite3.h>

#include <chrono>
#include <utility>

namespace ondrel::sheets::sqlite_file {

namespace {

using storage::sqlite::Connection;
using storage::sqlite::Result;

constexpr std::chrono::milliseconds kEsperaPorTrava{1500};

Result<Connection> endurecida(Result<Connection> db) {
    if (!db) return db;
    const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                            {SQLITE_DBCONFIG_DEFENSIVE, 1},
                                            {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
                                            {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}};
    for (const auto& [option, value] : settings) {
        if (auto ok = db->configure(option, value); !ok) return std::unexpected(ok.error());
    }
    if (auto ok = db->set_busy_timeout(kEsperaPorTrava); !ok) return std::unexpected(ok.error());
    return db;
}

}  // namespace

Result<Connection> abrir_para_leitura(const std::filesystem::path& caminho) {
    // The URI form carries any byte of the path percent-encoded; mode=ro never creates the file.
    return endurecida(Connection::open_read_only_uri(consulta::uri_somente_leitura_do_arquivo(caminho)));
}

Result<Connection> abrir_para_escrita(const std::filesystem::path& caminho) {
    // mode=rw in the URI takes the create flag away, so a file removed meanwhile is an error
    // instead of a new empty database.
    std::string uri = consulta::uri_somente_leitura_do_arquivo(caminho);
    uri.replace(uri.size() - 2, 2, "rw");
    return endurecida(Connection::open(uri));
}

}  // namespace ondrel::sheets::sqlite_file
