// The check-now command's status, read from the settings only: version, channel, the channel's
// manifest address and the last recorded check, each setting problem degrading to a default.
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

class UpdaterCheckNow : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = storage::open_database(temp_.path());
        ASSERT_TRUE(db.has_value());
        db_ = std::make_shared<storage::DbState>(std::move(*db));
        host_->state().manage(db_);
    }
    void store(std::string_view key, std::string_view value) {
        ASSERT_TRUE(storage::set_app_setting(**db_->lock(), key, value).has_value());
    }
    std::string status() { return testing::call_outcome(*host_, dispatcher_, "updater_check_now_cmd", Json::object()); }
    std::string expected(std::string_view channel, std::string_view folder, std::string_view ts, std::string_view st) {
        const auto base = atualizacao::servico_de_atualizacao(*host_).base;
        return "ok: {\"current_version\":\"" + atualizacao::versao_do_app() + "\",\"channel\":\"" + std::string(channel) +
               "\",\"endpoint_url\":\"" + base + "/" + std::string(folder) + "/latest.json\",\"last_check_ts\":" +
               std::string(ts) + ",\"last_check_status\":" + std::string(st) + "}";
    }

    ondrel::testing::TempDir temp_;
    std::shared_ptr<storage::DbState> db_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(UpdaterCheckNow, AnswersFromTheSettings) {
    EXPECT_EQ(status(), expected("stable", "estavel", "null", "null"));
    store("updater.channel", "  Beta ");
    store("updater.last_check_ts", "+42");
    store("updater.last_check_status", "sem_atualizacao");
    EXPECT_EQ(status(), expected("beta", "beta", "42", "\"sem_atualizacao\""));
    store("updater.channel", "nightly");
    store("updater.last_check_ts", "4.2e1");
    EXPECT_EQ(status(), expected("stable", "estavel", "null", "\"sem_atualizacao\""));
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
