#include "sheets/consulta/guarda.hpp"

#include "sheets/detail/ascii.hpp"
#include "storage/sqlite/connection.hpp"

#include <sqlite3.h>

#include <array>

namespace ondrel::sheets::consulta {

namespace {

constexpr std::array<std::string_view, 5> kFuncoesProibidas{"edit", "readfile", "writefile", "load_extension",
                                                            "fts3_tokenizer"};

std::string_view texto(const char* s) { return s == nullptr ? std::string_view() : std::string_view(s); }

bool leitura_permitida(std::string_view table) {
    if (table.size() <= 6) return true;
    const std::string lower = detail::ascii_lower_copy(table);
    return !lower.starts_with("sqlite_") && !lower.starts_with("pragma_");
}

bool funcao_permitida(std::string_view name) {
    const std::string lower = detail::ascii_lower_copy(name);
    for (std::string_view banned : kFuncoesProibidas) {
        if (lower == banned) return false;
    }
    return true;
}

// The name a refused action is reported by.
std::string nome_da_acao(int action, std::string_view first, std::string_view second) {
    switch (action) {
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_VTABLE:
            return "CREATE";
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_VTABLE:
            return "DROP";
        case SQLITE_DELETE:
            return "DELETE";
        case SQLITE_INSERT:
            return "INSERT";
        case SQLITE_UPDATE:
            return "UPDATE";
        case SQLITE_PRAGMA:
            return "PRAGMA";
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return "TRANSACTION";
        // Reaching another database file is named as the query dialog explains it.
        case SQLITE_ATTACH:
            return "attach";
        case SQLITE_DETACH:
            return "detach";
        case SQLITE_ALTER_TABLE:
            return "ALTER";
        case SQLITE_REINDEX:
            return "REINDEX";
        case SQLITE_ANALYZE:
            return "ANALYZE";
        case SQLITE_READ:
            return std::string(first);
        case SQLITE_FUNCTION:
            return std::string(second);
        default:
            return "?";
    }
}

}  // namespace

std::shared_ptr<RegistroDeNegacao> instalar_guarda(storage::sqlite::Connection& db) {
    auto registro = std::make_shared<RegistroDeNegacao>();
    db.set_authorizer([registro](int action, const char* a, const char* b, const char*, const char*) {
        const std::string_view first = texto(a);
        const std::string_view second = texto(b);
        if (action == SQLITE_SELECT || action == SQLITE_RECURSIVE) return SQLITE_OK;
        if (action == SQLITE_READ && leitura_permitida(first)) return SQLITE_OK;
        if (action == SQLITE_FUNCTION && funcao_permitida(second)) return SQLITE_OK;
        // Writes SQLite makes to its own tables are refused without being named: the user's
        // statement caused them, and its own action was named first or is named by its text.
        const bool own_table_write = (action == SQLITE_DELETE || action == SQLITE_INSERT || action == SQLITE_UPDATE) &&
                                     first.starts_with("sqlite_");
        if (!own_table_write) registro->registrar(nome_da_acao(action, first, second));
        return SQLITE_DENY;
    });
    return registro;
}

}  // namespace ondrel::sheets::consulta
