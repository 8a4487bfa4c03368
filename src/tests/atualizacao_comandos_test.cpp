// The update commands through the dispatcher, in this process: the channel as stored and read,
// and the pending update and restart without a data folder.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/tests/dispatcher_call.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::commands {
namespace {
using serde::Json;

class AtualizacaoComandos : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = storage::open_database(temp_.path());
        ASSERT_TRUE(db.has_value());
        db_ = std::make_shared<storage::DbState>(std::move(*db));
        host_->state().manage(db_);
    }
    std::string chamar(const std::string& comando, Json args = Json::object()) {
        return testing::call_outcome(*host_, dispatcher_, comando, std::move(args));
    }
    std::optional<std::string> guardado() { return *storage::get_app_setting(**db_->lock(), "updater.channel"); }

    ondrel::testing::TempDir temp_;
    std::shared_ptr<storage::DbState> db_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(AtualizacaoComandos, TheChannelIsStoredCanonically) {
    EXPECT_EQ(chamar("updater_get_channel_cmd"), "ok: \"stable\"");
    EXPECT_EQ(guardado(), std::nullopt);
    const std::pair<std::string, std::string> casos[] = {
        {" BETA ", "beta"}, {"Beta\n", "beta"}, {"canary", "stable"}, {"beta2", "stable"},
        {"b\u00e9ta", "stable"}, {"", "stable"}, {"beta", "beta"},
    };
    for (const auto& [enviado, canal] : casos) {
        SCOPED_TRACE(enviado);
        EXPECT_EQ(chamar("updater_set_channel_cmd", Json::object({{"channel", enviado}})), "ok: null");
        EXPECT_EQ(guardado(), canal);
        EXPECT_EQ(chamar("updater_get_channel_cmd"), "ok: \"" + canal + "\"");
    }
    ASSERT_TRUE(storage::set_app_setting(**db_->lock(), "updater.channel", "Beta2").has_value());
    EXPECT_EQ(chamar("updater_get_channel_cmd"), "ok: \"stable\"");
}

TEST_F(AtualizacaoComandos, WithoutADataFolderNothingIsPending) {
    EXPECT_EQ(chamar("atualizacao_pendente_cmd"), "ok: null");
    EXPECT_EQ(chamar("atualizacao_reiniciar_cmd"), "pasta de dados indisponível");
}

}  // namespace
}  // namespace ondrel::app::commands
