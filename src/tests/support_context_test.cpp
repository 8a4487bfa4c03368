// What the support context is made of: the installation identifier and the update channel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <latch>
#include <regex>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "src/atualizacao/canal.hpp"
#include "src/conta/instalacao.hpp"
#include "storage/database.hpp"
#include "storage/settings.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;

using ondrel::testing::read_file;

bool is_v4(const std::string& id) {
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(id, form);
}

TEST(InstallationId, MadeOnceKeptAndRepaired) {
    ondrel::testing::TempDir temp;
    const fs::path data = temp.path() / "dados";  // made on first use
    const std::string first = conta::id_da_instalacao(data);
    EXPECT_TRUE(is_v4(first)) << first;
    EXPECT_EQ(read_file(data / "instalacao.id"), first);
    EXPECT_EQ(conta::id_da_instalacao(data), first);
    for (const auto& e : fs::directory_iterator(data)) EXPECT_EQ(e.path().filename(), "instalacao.id");

    // Blanks and capitals around a good identifier are read through; anything else is replaced.
    std::ofstream(data / "instalacao.id") << "  3F2504E0-4F89-41D3-9A0C-0305E82C3301\r\n";
    EXPECT_EQ(conta::id_da_instalacao(data), "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    for (const char* broken : {"", "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "3f2504e04f8941d39a0c0305e82c3301",
                               "3f2504e0-4f89-41d3-9a0c-0305e82c330g", "\xff"}) {
        std::ofstream(data / "instalacao.id") << broken;
        const std::string fresh = conta::id_da_instalacao(data);
        EXPECT_TRUE(is_v4(fresh)) << broken;
        EXPECT_EQ(read_file(data / "instalacao.id"), fresh) << broken;
    }
    fs::remove(data / "instalacao.id");
    EXPECT_NE(conta::id_da_instalacao(data), first);
}

TEST(InstallationId, ConcurrentFirstUsesAgreeOnOne) {
    ondrel::testing::TempDir temp;
    std::vector<std::string> ids(16);
    std::latch go(static_cast<std::ptrdiff_t>(ids.size()));
    std::vector<std::thread> threads;
    for (auto& id : ids) {
        threads.emplace_back([&] {
            go.arrive_and_wait();
            id = conta::id_da_instalacao(temp.path());
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& id : ids) EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(read_file(temp.path() / "instalacao.id"), ids[0]);
}

TEST(InstallationId, AnUnwritableFolderStillGivesAnIdentifier) {
    ondrel::testing::TempDir temp;
    std::ofstream(temp.path() / "arquivo") << "x";
    const std::string a = conta::id_da_instalacao(temp.path() / "arquivo" / "dados");
    const std::string b = conta::id_da_instalacao(temp.path() / "arquivo" / "dados");
    EXPECT_TRUE(is_v4(a));
    EXPECT_NE(a, b);  // not stored, so each caller makes its own
}

TEST(UpdateChannel, OneRuleForEveryText) {
    const std::pair<std::string_view, atualizacao::UpdateChannel> cases[] = {
        {"beta", atualizacao::UpdateChannel::Beta},
        {" BETA\n", atualizacao::UpdateChannel::Beta},
        {"Beta", atualizacao::UpdateChannel::Beta},
        {"\u3000beta\u00a0", atualizacao::UpdateChannel::Beta},
        {"stable", atualizacao::UpdateChannel::Stable},
        {"", atualizacao::UpdateChannel::Stable},
        {"beta1", atualizacao::UpdateChannel::Stable},
        {"beta-2", atualizacao::UpdateChannel::Stable},
        {"be ta", atualizacao::UpdateChannel::Stable},
        {"bêta", atualizacao::UpdateChannel::Stable},
        {"ΒΕΤΑ", atualizacao::UpdateChannel::Stable},
    };
    for (const auto& [text, channel] : cases) EXPECT_EQ(atualizacao::parse_update_channel(text), channel) << text;
}

TEST(UpdateChannel, ReadThroughTheSharedConnection) {
    ondrel::testing::TempDir temp;
    EXPECT_EQ(atualizacao::read_update_channel(nullptr), atualizacao::UpdateChannel::Stable);
    storage::DbState db(std::move(*storage::open_database(temp.path())));
    EXPECT_EQ(atualizacao::read_update_channel(&db), atualizacao::UpdateChannel::Stable);
    ASSERT_TRUE(storage::set_app_setting(**db.lock(), "updater.channel", "  Beta "));
    EXPECT_EQ(atualizacao::read_update_channel(&db), atualizacao::UpdateChannel::Beta);
    EXPECT_EQ(atualizacao::get_update_channel(**db.lock()), atualizacao::UpdateChannel::Beta);
    try {
        auto guard = db.lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(atualizacao::read_update_channel(&db), atualizacao::UpdateChannel::Stable);
}

}  // namespace
}  // namespace ondrel::app
