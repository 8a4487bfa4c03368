// The registry of SQLite base sheets: the first registration wins, replacing and removing, and a
// registry left alone for good after a failure inside its lock.
#include "src/commands/sheets_sqlite/bases.hpp"

#include <gtest/gtest.h>

#include "sheets/api/construction.hpp"

#include <stdexcept>

namespace ondrel::app::sheets_sqlite {
namespace {

std::vector<sheets::Sheet> base_sheets(const char* name) { return {sheets::new_sheet(name)}; }

std::optional<std::string> first_name(BasesDoSqlite& bases, const char* path) {
    auto base = bases.ler_base(path);
    if (!base) return std::nullopt;
    return base->at(0).name;
}

TEST(BasesDoSqlite, TheFirstRegistrationStaysUntilReplacedOrRemoved) {
    BasesDoSqlite bases;
    bases.remover_base("/d/nada.db");  // nothing to remove: nothing changes
    EXPECT_FALSE(bases.ler_base("/d/nada.db").has_value());
    bases.registrar_base_se_ausente("/d/a.db", base_sheets("primeira"));
    bases.registrar_base_se_ausente("/d/a.db", base_sheets("segunda"));
    EXPECT_EQ(first_name(bases, "/d/a.db"), "primeira");
    EXPECT_FALSE(bases.ler_base("/d/A.db").has_value()) << "paths compare byte for byte";
    bases.substituir_base("/d/a.db", base_sheets("salva"));
    EXPECT_EQ(first_name(bases, "/d/a.db"), "salva");
    bases.remover_base("/d/a.db");
    EXPECT_FALSE(bases.ler_base("/d/a.db").has_value());
}

TEST(BasesDoSqlite, AfterAFailureInsideTheLockNothingChangesAndNothingIsRead) {
    BasesDoSqlite bases;
    bases.registrar_base_se_ausente("/d/a.db", base_sheets("antes"));
    try {
        bases.with_map([](auto&) { throw std::runtime_error("falha dentro do lock"); });
    } catch (const std::runtime_error&) {
    }
    bases.registrar_base_se_ausente("/d/b.db", base_sheets("b"));
    bases.substituir_base("/d/a.db", base_sheets("depois"));
    bases.remover_base("/d/a.db");
    EXPECT_FALSE(bases.ler_base("/d/a.db").has_value());
    EXPECT_FALSE(bases.ler_base("/d/b.db").has_value());
}

}  // namespace
}  // namespace ondrel::app::sheets_sqlite
