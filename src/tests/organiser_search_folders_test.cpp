// A folder's cached message list and the search folders over an account's cached headers.
#include <gtest/gtest.h>

#include <set>

#include "serde/json.hpp"
#include "src/tests/organiser_fixture.hpp"
#include "storage/mail_cache.hpp"
#include "storage/settings.hpp"

namespace ondrel::app {
namespace {

using testing::OrganiserCommands;

struct Header {
    std::string folder;
    std::uint32_t uid;
    std::optional<std::string> date;
    std::optional<std::string> flags;
    std::optional<std::string> subject = std::nullopt;
    std::optional<std::string> from = std::nullopt;
    std::optional<std::string> snippet = std::nullopt;
    bool attachments = false;
};

class CachedHeaders : public OrganiserCommands {
protected:
    void cache(const std::vector<Header>& headers, const std::string& account = "ana@x") {
        auto g = guard();
        for (const Header& h : headers) {
            storage::CachedMessageRow row;
            row.account_email = account;
            row.folder = h.folder;
            row.uid = h.uid;
            row.uidvalidity = 1;
            row.date_iso = h.date;
            row.flags = h.flags;
            row.subject = h.subject;
            row.from_addr = h.from;
            row.snippet = h.snippet;
            row.has_attachments = h.attachments;
            ASSERT_TRUE(storage::upsert_email_message(*g, row).has_value());
        }
    }
    std::vector<std::uint32_t> uids(const std::string& command, const std::string& args) {
        const std::string outcome = run(command, args);
        EXPECT_TRUE(outcome.starts_with("ok: ")) << outcome;
        std::vector<std::uint32_t> found;
        auto parsed = serde::parse_json(outcome.substr(std::min<std::size_t>(4, outcome.size())));
        if (!parsed || !parsed->is_array()) return found;
        for (std::size_t i = 0; i < parsed->size(); ++i) found.push_back(static_cast<std::uint32_t>((*parsed)[i]["uid"].as_u64()));
        return found;
    }
};

TEST_F(CachedHeaders, PagesCoverEveryMessageOnceWithUndatedLast) {
    std::vector<Header> headers;
    for (std::uint32_t uid = 1; uid <= 120; ++uid) {
        std::optional<std::string> date;
        if (uid % 10 != 0) date = "2026-01-01T00:00:00Z" + std::string();
        if (date) date->replace(8, 2, std::to_string(10 + uid % 20)), date->replace(11, 2, std::to_string(10 + uid % 13));
        headers.push_back({"INBOX", uid, date, R"(["\\Flagged"])"});
    }
    cache(headers);
    cache({{"Outra", 500, "2030-01-01T00:00:00Z", std::nullopt}});
    std::vector<std::uint32_t> all;
    for (int offset : {0, 50, 100, 150}) {
        auto page = uids("mail_list_cached_messages",
                         R"({"accountEmail":"ana@x","folder":"INBOX","limit":50,"offset":)" + std::to_string(offset) + "}");
        EXPECT_EQ(page.size(), offset == 100 ? 20u : offset == 150 ? 0u : 50u);
        all.insert(all.end(), page.begin(), page.end());
    }
    ASSERT_EQ(std::set<std::uint32_t>(all.begin(), all.end()).size(), 120u);
    // The twelve undated ones close the list, highest uid first.
    EXPECT_EQ(std::vector<std::uint32_t>(all.end() - 12, all.end()),
              (std::vector<std::uint32_t>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
    EXPECT_EQ(uids("mail_list_cached_messages", R"({"accountEmail":"ana@x","folder":"INBOX","limit":0})").size(), 0u);
    EXPECT_EQ(uids("mail_list_cached_messages", R"({"accountEmail":"ana@x","folder":"INBOX","limit":3,"offset":null})").size(), 3u);
}

TEST_F(CachedHeaders, SummariesShowReadStateDatesAndBlanks) {
    cache({{"INBOX", 1, "2026-06-01T09:00:00-03:00", std::nullopt, "Oi", "b@x", "prévia", true},
           {"INBOX", 2, "Mon, 1 Jun 2026 09:00:00 -0300", R"(["\\SEEN"])"},
           {"INBOX", 3, std::nullopt, "x \\Seen y", std::nullopt, std::nullopt, ""},
           {"INBOX", 4, std::nullopt, R"(["\\Flagged"])"}});
    {
        auto g = guard();
        ASSERT_TRUE(storage::set_message_read(*g, "ana@x", "INBOX", 4, true).has_value());
    }
    EXPECT_EQ(run("mail_list_cached_messages", R"({"accountEmail":"ana@x","folder":"INBOX","limit":10})"),
              R"(ok: [{"uid":2,"subject":"","from":"","unread":false,"has_attachments":false},)"
              R"({"uid":1,"subject":"Oi","from":"b@x","date_utc":"2026-06-01T12:00:00Z","unread":true,"has_attachments":true,"preview":"prévia"},)"
              R"({"uid":4,"subject":"","from":"","unread":false,"has_attachments":false},)"
              R"({"uid":3,"subject":"","from":"","unread":false,"has_attachments":false}])");
    EXPECT_EQ(run("mail_list_cached_messages", R"({"accountEmail":"ANA@x","folder":"INBOX","limit":10})"), "ok: []");
}

TEST_F(CachedHeaders, SearchFolderIdsPresetsAndStorage) {
    const std::string presets =
        R"([{"id":-1,"accountEmail":"Ana@X","name":"Não Lidas","criteria":{"unread":true}},)"
        R"({"id":-2,"accountEmail":"Ana@X","name":"Sinalizadas","criteria":{"flagged":true}}])";
    EXPECT_EQ(run("mail_list_search_folders", R"({"accountEmail":"Ana@X"})"), "ok: " + presets);

    const auto save = [&](const std::string& def) { return run("mail_save_search_folder", R"({"def":)" + def + "}"); };
    EXPECT_EQ(save(R"({"accountEmail":"ANA@x","name":"a","criteria":{}})"), "ok: 1");
    EXPECT_EQ(save(R"({"id":0,"accountEmail":"ana@x","name":"b","criteria":{"fromContains":""}})"), "ok: 2");
    EXPECT_EQ(save(R"({"id":2,"accountEmail":"ana@x","name":"b2","criteria":{"dateFrom":"2026-01-01T00:00:00-03:00"}})"), "ok: 2");
    EXPECT_EQ(save(R"({"id":7,"accountEmail":"ana@x","name":"c","criteria":[null,"x"]})"), "ok: 7");
    EXPECT_EQ(save(R"({"id":-1,"accountEmail":"ana@x","name":"Não Lidas","criteria":{"unread":true}})"), "ok: 8");
    EXPECT_EQ(run("mail_list_search_folders", R"({"accountEmail":"aNa@X"})"),
              R"(ok: [{"id":1,"accountEmail":"ANA@x","name":"a","criteria":{}},)"
              R"({"id":2,"accountEmail":"ana@x","name":"b2","criteria":{"dateFrom":"2026-01-01T03:00:00Z"}},)"
              R"({"id":7,"accountEmail":"ana@x","name":"c","criteria":{"subjectContains":"x"}},)"
              R"({"id":8,"accountEmail":"ana@x","name":"Não Lidas","criteria":{"unread":true}}])");

    EXPECT_EQ(run("mail_delete_search_folder", R"({"accountEmail":"ana@x","id":-1})"), "ok: false");
    EXPECT_EQ(run("mail_delete_search_folder", R"({"accountEmail":"ana@x","id":99})"), "ok: false");
    for (int id : {1, 2, 7, 8}) {
        EXPECT_EQ(run("mail_delete_search_folder", R"({"accountEmail":"ana@x","id":)" + std::to_string(id) + "}"), "ok: true");
    }
    {
        auto g = guard();
        EXPECT_EQ(*storage::get_app_setting(*g, "mail.searchfolders.ana@x"), std::optional<std::string>("[]"));
        ASSERT_TRUE(storage::set_app_setting(*g, "mail.searchfolders.bia@x", R"([{"name":1}])").has_value());
    }
    // An empty stored list and an unreadable one both give the built-in folders; nothing is rewritten.
    EXPECT_EQ(run("mail_list_search_folders", R"({"accountEmail":"Ana@X"})"), "ok: " + presets);
    EXPECT_NE(run("mail_list_search_folders", R"({"accountEmail":"bia@x"})").find("\"id\":-2"), std::string::npos);
    auto g = guard();
    EXPECT_EQ(*storage::get_app_setting(*g, "mail.searchfolders.bia@x"), std::optional<std::string>(R"([{"name":1}])"));
}

TEST_F(CachedHeaders, RunningCriteria) {
    cache({{"INBOX", 1, "2026-03-01T10:00:00Z", R"(["\\Seen"])", "Relatório", "Chefe <c@x>", "segue o RELATÓRIO anual"},
           {"Arquivo", 2, "2026-03-02T10:00:00Z", std::nullopt, "Oi", "amigo@x", "nada", true},
           {"INBOX", 3, "2026-03-03T10:00:00Z", R"(["\\Flagged","\\Seen"])", "Férias", "rh@x", std::nullopt},
           {"INBOX", 4, std::nullopt, std::nullopt, "sem data", "c@x", "relatório"}});
    cache({{"INBOX", 9, "2026-03-05T10:00:00Z", std::nullopt}}, "bia@x");
    struct Case {
        std::string criteria;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {R"({})", {}},
        {R"({"fromContains":"  ","bodyContains":""})", {}},
        {R"({"bodyContains":" relatório "})", {1, 4}},
        {R"({"bodyContains":"Oi"})", {}},  // the subject is not the preview
        {R"({"fromContains":"CHEFE"})", {1}},
        {R"({"unread":true})", {2, 4}},
        {R"({"flagged":true})", {3}},
        {R"({"hasAttachment":true})", {2}},
        {R"({"dateFrom":"2026-03-02T10:00:00Z","dateTo":"2026-03-03T07:00:00-03:00"})", {3, 2}},
        {R"({"dateTo":"2026-03-01T10:00:00Z"})", {1}},
        {R"({"unread":true,"dateFrom":"2000-01-01T00:00:00Z"})", {2}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run("mail_save_search_folder", R"({"def":{"id":1,"accountEmail":"ana@x","name":"n","criteria":)" + c.criteria + "}}"),
                  "ok: 1");
        EXPECT_EQ(uids("mail_run_search_folder", R"({"accountEmail":"ana@x","id":1})"), c.expected) << c.criteria;
    }
    EXPECT_EQ(uids("mail_run_search_folder", R"({"accountEmail":"ana@x","id":-1})"), (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(uids("mail_run_search_folder", R"({"accountEmail":"ana@x","id":-2})"), (std::vector<std::uint32_t>{3}));
    // The folder is found under the lower-case key, but the headers only under the e-mail as written.
    EXPECT_EQ(uids("mail_run_search_folder", R"({"accountEmail":"ANA@x","id":-1})"), (std::vector<std::uint32_t>{}));
}

TEST_F(CachedHeaders, RunStopsAtFiveHundred) {
    std::vector<Header> headers;
    for (std::uint32_t uid = 1; uid <= 520; ++uid) headers.push_back({"INBOX", uid, std::nullopt, std::nullopt});
    cache(headers);
    const auto found = uids("mail_run_search_folder", R"({"accountEmail":"ana@x","id":-1})");
    ASSERT_EQ(found.size(), 500u);
    EXPECT_EQ(found.front(), 520u);
    EXPECT_EQ(found.back(), 21u);
}

TEST_F(CachedHeaders, SearchFolderAndListRefusals) {
    struct Case {
        std::string command;
        std::string args;
        std::string error;
    };
    const Case cases[] = {
        {"mail_run_search_folder", R"({"accountEmail":"a","id":-3})", "preset de pasta de pesquisa inexistente: id=-3"},
        {"mail_run_search_folder", R"({"accountEmail":"a","id":-9223372036854775808})",
         "preset de pasta de pesquisa inexistente: id=-9223372036854775808"},
        {"mail_run_search_folder", R"({"accountEmail":"a","id":4})", "pasta de pesquisa id=4 não encontrada"},
        {"mail_save_search_folder", R"({"def":{"accountEmail":"a","criteria":{}}})",
         "invalid args `def` for command `mail_save_search_folder`: missing field `name`"},
        {"mail_save_search_folder", R"({"def":{"accountEmail":"a","name":"n","criteria":{"unread":null}}})",
         "invalid args `def` for command `mail_save_search_folder`: "},
        {"mail_save_search_folder", R"({"def":{"accountEmail":"a","name":"n","criteria":{"dateFrom":"2026-01-01"}}})",
         "invalid args `def` for command `mail_save_search_folder`: "},
        {"mail_save_search_folder", R"({"def":{"accountEmail":"a","name":"n","criteria":[null,null,null,false,false,false,null,null,null]}})",
         "invalid args `def` for command `mail_save_search_folder`: "},
        {"mail_save_search_folder", R"({"def":[]})", "invalid args `def` for command `mail_save_search_folder`: "},
        {"mail_save_search_folder", R"({"def":{"accountEmail":"a","name":"n","criteria":{"flagged":true,"flagged":false}}})",
         "invalid args `def` for command `mail_save_search_folder`: duplicate field `flagged`"},
        {"mail_list_cached_messages", R"({"accountEmail":"a","folder":"f","limit":1,"offset":-1})",
         "invalid args `offset` for command `mail_list_cached_messages`: "},
        {"mail_list_cached_messages", R"({"accountEmail":"a","folder":"f","limit":1e2})",
         "invalid args `limit` for command `mail_list_cached_messages`: "},
    };
    for (const Case& c : cases) EXPECT_TRUE(run(c.command, c.args).starts_with(c.error)) << c.args << " -> " << run(c.command, c.args);
    poison();
    const std::string poison_text(testing::kPoisonText);
    EXPECT_EQ(run("mail_list_cached_messages", R"({"accountEmail":"a","folder":"f","limit":1})"), "lock DB: " + poison_text);
    for (const char* command : {"mail_list_search_folders", "mail_run_search_folder", "mail_delete_search_folder"}) {
        EXPECT_EQ(run(command, R"({"accountEmail":"a","id":-1})"), "DB lock: " + poison_text) << command;
    }
    EXPECT_EQ(run("mail_save_search_folder", R"({"def":{"accountEmail":"a","name":"n","criteria":{}}})"), "DB lock: " + poison_text);
}

}  // namespace
}  // namespace ondrel::app
