// The update commands through the dispatcher, in this process: the channel as stored and read,
// the pending update and restart without a data folder, and the check-now status read from the
// settings alone.
#include <gtest/gtest.h>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/atualizacao/instalacao.hpp"
#include "src/commands/pdf_engine/updater_status.hpp"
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

// The address the status names for a channel folder, and the status text expected.
std::string check_now_status(platform::Host& host, std::string_view channel, std::string_view folder,
                             std::string_view ts, std::string_view status) {
    const auto base = atualizacao::servico_de_atualizacao(host).base;
    return "ok: {\"current_version\":\"" + atualizacao::versao_do_app() + "\",\"channel\":\"" + std::string(channel) +
           "\",\"endpoint_url\":\"" + base + "/" + std::string(folder) + "/latest.json\",\"last_check_ts\":" +
           std::string(ts) + ",\"last_check_status\":" + std::string(status) + "}";
}

TEST_F(AtualizacaoComandos, CheckNowAnswersFromTheSettings) {
    const auto store = [&](std::string_view key, std::string_view value) {
        ASSERT_TRUE(storage::set_app_setting(**db_->lock(), key, value).has_value());
    };
    EXPECT_EQ(chamar("updater_check_now_cmd"), check_now_status(*host_, "stable", "estavel", "null", "null"));
    store("updater.channel", "  Beta ");
    store("updater.last_check_ts", "+42");
    store("updater.last_check_status", "sem_atualizacao");
    EXPECT_EQ(chamar("updater_check_now_cmd"), check_now_status(*host_, "beta", "beta", "42", "\"sem_atualizacao\""));
    store("updater.channel", "nightly");
    store("updater.last_check_ts", "4.2e1");
    EXPECT_EQ(chamar("updater_check_now_cmd"),
              check_now_status(*host_, "stable", "estavel", "null", "\"sem_atualizacao\""));
}

TEST(UpdaterLastCheck, ReadsOnlyWholeSignedNumbers) {
    const std::pair<std::string_view, std::optional<std::int64_t>> cases[] = {
        {"+42", 42}, {"-5", -5}, {"0", 0}, {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"4.2e1", std::nullopt}, {"4 2", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"+-5", std::nullopt}, {"++5", std::nullopt}, {"9223372036854775808", std::nullopt}, {" 5", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(pdf_engine::parse_last_check_ts(text), value) << text;
}

}  // namespace
}  // namespace ondrel::app::commands
