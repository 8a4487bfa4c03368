#pragma once
// The sheets of each SQLite database as they stand in the file (last read or last written): a
// save compares the edited sheets with them to know what to write. Keyed by the database path as
// the workbook's SQLite origin names it, byte for byte. After a failure inside the lock the
// registry is left alone for good: writes do nothing and reads find nothing.
#include "core/sync.hpp"
#include "sheets/model/sheet.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::app::sheets_sqlite {

class BasesDoSqlite {
public:
    void remover_base(std::string_view caminho);
    // Keeps a copy of the sheets when the path has no entry; an existing entry stays.
    void registrar_base_se_ausente(std::string_view caminho, const std::vector<sheets::Sheet>& abas);
    std::optional<std::vector<sheets::Sheet>> ler_base(std::string_view caminho);
    void substituir_base(std::string_view caminho, std::vector<sheets::Sheet> abas);

    // Runs f on the locked map; tests use it to fail inside the lock.
    template <class F>
    void with_map(F&& f) {
        auto map = bases_.lock();
        if (map) f(**map);
    }

private:
    Mutex<std::unordered_map<std::string, std::vector<sheets::Sheet>>> bases_;
};

// The process-wide registry.
BasesDoSqlite& bases_do_sqlite();

}  // namespace ondrel::app::sheets_sqlite
