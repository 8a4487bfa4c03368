#include "src/commands/sheets_sqlite/bases.hpp"

namespace ondrel::app::sheets_sqlite {

void BasesDoSqlite::remover_base(std::string_view caminho) {
    if (auto map = bases_.lock()) (*map)->erase(std::string(caminho));
}

void BasesDoSqlite::registrar_base_se_ausente(std::string_view caminho, const std::vector<sheets::Sheet>& abas) {
    auto map = bases_.lock();
    if (!map) return;
    const std::string key(caminho);
    if (!(*map)->contains(key)) (*map)->emplace(key, abas);
}

std::optional<std::vector<sheets::Sheet>> BasesDoSqlite::ler_base(std::string_view caminho) {
    auto map = bases_.lock();
    if (!map) return std::nullopt;
    auto it = (*map)->find(std::string(caminho));
    if (it == (*map)->end()) return std::nullopt;
    return it->second;
}

void BasesDoSqlite::substituir_base(std::string_view caminho, std::vector<sheets::Sheet> abas) {
    if (auto map = bases_.lock()) (*map)->insert_or_assign(std::string(caminho), std::move(abas));
}

BasesDoSqlite& bases_do_sqlite() {
    static BasesDoSqlite* bases = new BasesDoSqlite();  // never destroyed: workers may use it at exit
    return *bases;
}

}  // namespace ondrel::app::sheets_sqlite
