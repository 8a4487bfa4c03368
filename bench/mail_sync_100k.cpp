// A whole large folder, against a Dovecot of the bench's own on 127.0.0.1 (TLS, Maildir):
//   1. an mbox of N messages (default 100,000, about 4 KB each) imported into a fresh folder by
//      import_mbox; beside it, GNU mailutils' movemail appending the same file (or its first M
//      messages, when asked) into another fresh folder;
//   2. the folder brought whole into an empty cache, bodies and index included, by repeated
//      sync_inbox passes; beside it, mbsync (isync, FSync no) pulling the same folder into a Maildir;
//   3. the header-only pass over the whole folder (the pass a new UIDVALIDITY gives);
//   4. the median latency of cache searches once every body is indexed, and the peak RSS.
// Usage: bench_mail_sync_100k [N] [M]. The peers are skipped when their programs are missing.
// The password sits in a private Secret Service, as in the product.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "mail/credentials.hpp"
#include "mail/folder_sync.hpp"
#include "mail/mailbox_files.hpp"
#include "mail/tests/interop/dovecot_fixtures.hpp"
#include "mail/tests/interop/dovecot_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "storage/database.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kUser = "carga@exemplo.test";
constexpr const char* kPassword = "segredo-carga";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A vocabulary of made-up words, so that the index holds many distinct terms of mixed frequency.
std::vector<std::string> vocabulary(std::mt19937& random) {
    const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "la", "me", "ni", "po", "ru", "sa", "te", "vi", "xo", "za",
                               "ção", "ões", "ma", "lo", "ri"};
    std::vector<std::string> words;
    std::uniform_int_distribution<int> syllable(0, 19), length(2, 4);
    for (int i = 0; i < 20'000; ++i) {
        std::string w;
        for (int n = length(random); n > 0; --n) w += syllables[syllable(random)];
        words.push_back(std::move(w));
    }
    return words;
}

// Message i of the load: about 4 KB of text in words drawn with a skew towards the first ones.
std::string message_text(int i, const std::vector<std::string>& words, std::mt19937& random) {
    std::string out = fmt::format(
        "From: Remetente {0} <r{1}@exemplo.test>\nTo: {2}\nSubject: Assunto {0} {3}\n"
        "Date: Tue, 1 Jul 2025 {4:02}:{5:02}:00 -0300\nMessage-ID: <c{0}@exemplo.test>\n"
        "Content-Type: text/plain; charset=utf-8\n\n",
        i, i % 500, kUser, words[static_cast<std::size_t>(i) % words.size()], (i / 60) % 24, i % 60);
    std::exponential_distribution<double> rank(1.0 / 2'000);
    std::size_t line = 0;
    while (out.size() < 4'000) {
        const auto r = static_cast<std::size_t>(rank(random)) % words.size();
        out += words[r];
        line += words[r].size() + 1;
        if (line > 70) {
            out += '\n';
            line = 0;
        } else {
            out += ' ';
        }
    }
    out += "\n";
    return out;
}

int run_process(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have(const char* program) { return run_process(fmt::format("command -v {} >/dev/null 2>&1", program)) == 0; }

// Processor time of this process so far, user and system, in seconds.
double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

double peak_rss_mib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int total = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int peer_import = argc > 2 ? std::atoi(argv[2]) : total;
    ondrel::testing::TempDir dir;
    const auto folder = dir.path();
    // Dovecot's own users read the configuration and the password file below it.
    ::chmod(folder.c_str(), 0755);
    testing_support::TestPki pki;
    testing_support::SecretServiceSession keyring;
    testing_support::DovecotServer dovecot;
    for (std::string error : {pki.make(folder), keyring.start()}) {
        if (!error.empty()) {
            std::fprintf(stderr, "preparo: %s\n", error.c_str());
            return 1;
        }
    }
    if (auto error = dovecot.start(folder / "servidor", pki, {{kUser, kPassword}}); !error.empty()) {
        std::fprintf(stderr, "dovecot: %s\n", error.c_str());
        return 1;
    }
    if (!mail::store_mail_password(kUser, SecretText(std::string(kPassword)))) return 1;
    const mail::AccountConfig account = testing_support::dovecot_account(kUser, dovecot.port());
    mail::ConnectSettings settings = testing_support::dovecot_settings(pki);
    settings.client.response = std::chrono::seconds(120);
    if (auto error = testing_support::fill_mailbox(account, kPassword, settings, {}, {"Carga", "Parte", "Movemail"});
        !error.empty()) {
        std::fprintf(stderr, "pastas: %s\n", error.c_str());
        return 1;
    }

    // The load, whole and (for a slower peer) its first messages.
    std::mt19937 random(17);
    const auto words = vocabulary(random);
    const auto mbox = folder / "carga.mbox";
    const auto peer_mbox = folder / "parte.mbox";
    {
        std::ofstream whole(mbox, std::ios::binary), part(peer_mbox, std::ios::binary);
        for (int i = 1; i <= total; ++i) {
            const std::string entry =
                "From r@exemplo.test Tue Jul 01 10:00:00 2025\n" + message_text(i, words, random) + "\n";
            whole << entry;
            if (i <= peer_import) part << entry;
        }
    }
    std::printf("carga: %d mensagens, mbox de %.0f MB\n", total,
                static_cast<double>(std::filesystem::file_size(mbox)) / 1e6);

    auto start = Clock::now();
    double cpu_mark = cpu_seconds();
    auto imported = mail::import_mbox(account, SecretText(std::string(kPassword)), mbox, "Carga", settings);
    if (!imported) {
        std::fprintf(stderr, "import_mbox: %s\n", imported.error().c_str());
        return 1;
    }
    std::printf("import_mbox: %llu mensagens em %.2f s, %.2f s de CPU\n", static_cast<unsigned long long>(*imported),
                seconds_since(start), cpu_seconds() - cpu_mark);
    if (peer_import < total) {
        start = Clock::now();
        auto part = mail::import_mbox(account, SecretText(std::string(kPassword)), peer_mbox, "Parte", settings);
        std::printf("import_mbox (primeiras %d): %s em %.2f s\n", peer_import, part ? "ok" : part.error().c_str(),
                    seconds_since(start));
    }
    if (have("movemail")) {
        // movemail verifies the server against the system's trust store; the test CA is handed to
        // GnuTLS through its own variable.
        const std::string command = fmt::format(
            "SSL_CERT_FILE={} movemail -p mbox://{} 'imaps://{}:{}@localhost:{}/Movemail' >/dev/null 2>{}",
            pki.ca_file.string(), peer_mbox.string(), "carga%40exemplo.test", kPassword, dovecot.port(),
            (folder / "movemail.err").string());
        start = Clock::now();
        const int status = run_process(command);
        std::printf("movemail (%d mensagens): %.2f s, estado %d\n", peer_import, seconds_since(start), status);
    }

    // Whole folder to searchable: passes until every message and every body is cached.
    auto connection = storage::open_database(folder / "dados");
    if (!connection) {
        std::fprintf(stderr, "banco: %s\n", connection.error().message().c_str());
        return 1;
    }
    storage::DbState db(std::move(*connection));
    start = Clock::now();
    const double cpu_before = cpu_seconds();
    int passes = 0;
    for (;;) {
        auto pass = mail::sync_inbox(db, account, "Carga", time::system_clock(), settings);
        ++passes;
        if (!pass) {
            std::fprintf(stderr, "sync_inbox: %s\n", pass.error().c_str());
            return 1;
        }
        auto guard = db.lock();
        auto missing = storage::uids_without_body(**guard, kUser, "Carga", pass->uidvalidity, 1);
        if (pass->total_in_db >= static_cast<std::uint64_t>(total) && missing && missing->empty()) break;
        if (passes > 100) {
            std::fprintf(stderr, "sync_inbox não chegou à pasta inteira\n");
            return 1;
        }
    }
    std::printf("pasta inteira pesquisável (cabeçalhos, corpos, índice): %.2f s em %d passagens, %.2f s de CPU\n",
                seconds_since(start), passes, cpu_seconds() - cpu_before);

    if (have("mbsync")) {
        const auto config = folder / "mbsyncrc";
        std::ofstream(config) << "FSync no\n\nIMAPAccount carga\nHost localhost\nPort " << dovecot.port() << "\nUser " << kUser
                              << "\nPass " << kPassword << "\nSSLType IMAPS\nCertificateFile " << pki.ca_file.string()
                              << "\n\nIMAPStore remoto\nAccount carga\n\nMaildirStore local\nPath "
                              << (folder / "espelho").string() << "/\nInbox " << (folder / "espelho" / "INBOX").string()
                              << "\n\nChannel carga\nFar :remoto:Carga\nNear :local:Carga\nSync Pull\nCreate Near\n"
                              << "SyncState *\n";
        std::filesystem::create_directories(folder / "espelho");
        start = Clock::now();
        const int status = run_process(fmt::format("mbsync -q -c {} carga >{} 2>&1", config.string(),
                                                   (folder / "mbsync.log").string()));
        std::printf("mbsync (pasta inteira para Maildir): %.2f s, estado %d\n", seconds_since(start), status);
        if (status != 0) std::system(("cat " + (folder / "mbsync.log").string()).c_str());
    }

    // Header-only pass over the whole folder: the pass a changed UIDVALIDITY makes.
    {
        const storage::ImapSyncState stale{kUser, "Carga", 0, 0, "t"};
        start = Clock::now();
        auto outcome = mail::sync_folder(account, SecretText(std::string(kPassword)), "Carga", stale,
                                         time::system_clock(), settings);
        if (!outcome) return 1;
        auto guard = db.lock();
        auto stored = mail::store_sync_outcome(**guard, *outcome, time::system_clock().now());
        std::printf("passagem só de cabeçalhos, pasta inteira: %zu mensagens em %.2f s (%s)\n",
                    outcome->messages.size(), seconds_since(start), stored ? "gravada" : stored.error().message().c_str());
    }
    std::vector<double> latencies;
    for (int q = 0; q < 200; ++q) {
        const std::string& query = words[static_cast<std::size_t>(q * 97) % words.size()];
        const auto t = Clock::now();
        auto hits = mail::search_cached_messages(db, kUser, query);
        latencies.push_back(seconds_since(t) * 1000.0);
        if (!hits) return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("busca: mediana %.2f ms, p95 %.2f ms (200 consultas)\n", latencies[latencies.size() / 2],
                latencies[latencies.size() * 95 / 100]);
    std::printf("pico de memória residente: %.0f MiB\n", peak_rss_mib());
    return 0;
}
