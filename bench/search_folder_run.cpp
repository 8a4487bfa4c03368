// mail_run_search_folder over N cached headers of one account (default 100,000: the size of the
// whole-folder corpus), through the in-process dispatcher: a subject criterion that matches a few
// hundred headers, so every row is tested. Beside it, the same filter as one SQL LIKE query
// through Debian's python3 sqlite3 on the same database file. Medians of 20 runs each.
// Usage: bench_search_folder_run [N].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/mail_cache.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 20;
constexpr const char* kAccount = "carga@exemplo.test";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void fill_cache(storage::sqlite::Connection& c, int count) {
    std::mt19937 random(7);
    const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni", "po", "ru", "sa", "te", "vi", "xo"};
    std::uniform_int_distribution<int> syllable(0, 13);
    const auto word = [&] { return std::string(syllables[syllable(random)]) + syllables[syllable(random)] + syllables[syllable(random)]; };
    std::vector<storage::CachedMessageRow> rows;
    for (int i = 1; i <= count; ++i) {
        storage::CachedMessageRow row;
        row.account_email = kAccount;
        row.folder = i % 4 == 0 ? "Arquivo" : "INBOX";
        row.uid = static_cast<std::uint32_t>(i);
        row.uidvalidity = 1;
        row.subject = fmt::format("Assunto {} {} {}", i, word(), word());
        row.from_addr = fmt::format("Remetente {0} <r{0}@exemplo.test>", i % 500);
        row.date_iso = fmt::format("2025-{:02}-{:02}T{:02}:{:02}:00-03:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
        row.flags = i % 3 == 0 ? R"(["\\Seen"])" : "[]";
        row.snippet = word() + " " + word() + " " + word() + " " + word() + " " + word() + " " + word();
        row.fetched_at = "2025-07-01T00:00:00Z";
        rows.push_back(std::move(row));
    }
    for (const std::string folder : {"INBOX", "Arquivo"}) {
        std::vector<storage::CachedMessageRow> of_folder;
        for (const auto& r : rows) {
            if (r.folder == folder) of_folder.push_back(r);
        }
        auto done = storage::apply_folder_sync(c, kAccount, folder, 1, static_cast<std::uint32_t>(count), of_folder,
                                               "2025-07-01T00:00:00Z");
        if (!done) std::fprintf(stderr, "cache: %s\n", done.error().message().c_str());
    }
}

std::string invoke(platform::Host& host, app::commands::Dispatcher& dispatcher, const std::string& command,
                   const std::string& args) {
    std::string answer;
    platform::Invoke inv;
    inv.host = &host;
    inv.message.command = command;
    inv.message.args = *serde::parse_json(args);
    inv.responder = platform::Responder(command, [&](platform::Reply r) { answer = std::move(r.json); });
    dispatcher.invoke_handler(inv);
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    testing::TempDir temp;
    auto db = std::make_shared<storage::DbState>(std::move(*storage::open_database(temp.path())));
    fill_cache(**db->lock(), count);
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    host->state().manage(db);
    app::commands::Dispatcher dispatcher([](std::function<void()> f) { f(); });

    const std::string needle = "bacedi";
    invoke(*host, dispatcher, "mail_save_search_folder",
           fmt::format(R"({{"def":{{"accountEmail":"{}","name":"bench","criteria":{{"subjectContains":"{}"}}}}}})", kAccount, needle));
    std::vector<double> ours;
    std::size_t matches = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        const std::string answer =
            invoke(*host, dispatcher, "mail_run_search_folder", fmt::format(R"({{"accountEmail":"{}","id":1}})", kAccount));
        ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        matches = static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '{'));
    }

    const auto db_file = temp.path() / storage::kDatabaseFileName;
    const std::string script = fmt::format(
        "import sqlite3, statistics, time\n"
        "c = sqlite3.connect('file:{}?mode=ro', uri=True)\n"
        "runs = []\n"
        "for _ in range({}):\n"
        "    t = time.perf_counter()\n"
        "    rows = c.execute(\"SELECT uid, subject, from_addr, date_iso, flags, snippet, has_attachments FROM email_messages "
        "WHERE account_email = ? AND subject LIKE ? ORDER BY date_iso DESC NULLS LAST, uid DESC LIMIT 500\", ('{}', '%{}%')).fetchall()\n"
        "    runs.append((time.perf_counter() - t) * 1000)\n"
        "print('%.2f %d' % (statistics.median(runs), len(rows)))\n",
        db_file.string(), kRuns, kAccount, needle);
    const auto script_file = temp.path() / "like.py";
    std::FILE* f = std::fopen(script_file.string().c_str(), "w");
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::string peer;
    if (std::FILE* pipe = ::popen(("/usr/bin/python3 '" + script_file.string() + "'").c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) peer += chunk;
        ::pclose(pipe);
    }
    std::printf("%d cached headers, subject contains \"%s\"\n", count, needle.c_str());
    std::printf("mail_run_search_folder: median %.2f ms over %d runs, %zu matches\n", median(ours), kRuns, matches);
    std::printf("python3 sqlite3 LIKE: median (ms) and rows: %s", peer.c_str());
    return 0;
}
