// The mail cache at scale: storing 100,000 message summaries through the folder synchronisation,
// then full-text searches over 100,000 indexed bodies (median and 95th percentile latency).
//   bench_storage_mail [messages=100000]
// Runs in a fresh folder under the system's temporary folder, on a database opened as the
// application opens it (WAL, synchronous NORMAL).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/database.hpp"
#include "storage/mail_cache.hpp"
#include "storage/mail_search.hpp"

namespace {

using namespace ondrel::storage;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Pseudo-words from Portuguese-like syllables, drawn with a Zipf-like skew so that some words are
// everywhere and most are rare, as in real mail.
class Words {
public:
    explicit Words(std::size_t count) {
        const char* syllables[] = {"ca", "de", "ri", "mo", "ta", "lu", "pe", "so", "na", "vi", "ção", "ré", "bo",
                                   "fa", "gu", "le", "xi", "zo", "que", "nha", "tro", "pla", "cre", "dis"};
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(0, std::size(syllables) - 1);
        std::uniform_int_distribution<int> length(2, 4);
        while (words_.size() < count) {
            std::string word;
            for (int n = length(rng); n > 0; --n) word += syllables[pick(rng)];
            words_.push_back(word);
        }
        std::vector<double> weights;
        for (std::size_t i = 0; i < count; ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
        zipf_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
    }

    const std::string& draw(std::mt19937& rng) { return words_[zipf_(rng)]; }
    const std::string& at(std::size_t rank) const { return words_[rank]; }

    std::string text(std::mt19937& rng, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            if (i) out += ' ';
            out += draw(rng);
        }
        return out;
    }

private:
    std::vector<std::string> words_;
    std::discrete_distribution<std::size_t> zipf_;
};

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : 100000;
    constexpr int kBatch = 1000;  // messages per folder synchronisation
    constexpr const char* kAccount = "ana@exemplo.com";

    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path dir = pattern;
    auto db = open_database(dir);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().message().c_str());
        return 1;
    }

    Words words(20000);
    std::mt19937 rng(42);
    std::vector<CachedMessageRow> rows;
    double sync_ms = 0;
    for (int start = 0; start < messages; start += kBatch) {
        rows.clear();
        for (int i = start; i < std::min(messages, start + kBatch); ++i) {
            CachedMessageRow row;
            row.account_email = kAccount;
            row.folder = "INBOX";
            row.uid = static_cast<std::uint32_t>(i + 1);
            row.uidvalidity = 1;
            row.subject = words.text(rng, 6);
            row.from_addr = words.draw(rng) + "@exemplo.com";
            row.to_addrs = kAccount;
            // Mail arrives in date order, roughly one message every ten minutes.
            const int minutes = i * 10;
            char date[32];
            std::snprintf(date, sizeof date, "2024-%02d-%02dT%02d:%02d:00Z", 1 + minutes / (60 * 24 * 28) % 12,
                          1 + minutes / (60 * 24) % 28, minutes / 60 % 24, minutes % 60);
            row.date_iso = date;
            row.flags = "[]";
            row.snippet = words.text(rng, 20);
            row.fetched_at = "2026-06-01T09:00:00Z";
            rows.push_back(std::move(row));
        }
        const auto t = Clock::now();
        auto outcome = apply_folder_sync(*db, kAccount, "INBOX", 1, rows.back().uid, rows, "2026-06-01T09:00:00Z");
        sync_ms += ms_since(t);
        if (!outcome) {
            std::fprintf(stderr, "%s\n", outcome.error().message().c_str());
            return 1;
        }
    }
    std::printf("summaries: %d upserted in batches of %d in %.0f ms (%.0f rows/s)\n", messages, kBatch, sync_ms,
                messages / (sync_ms / 1000.0));

    // Re-synchronising known messages goes through the update trigger of the index.
    {
        const auto t = Clock::now();
        constexpr int kResync = 200;
        std::vector<CachedMessageRow> again(rows.begin(), rows.begin() + kResync);
        (void)apply_folder_sync(*db, kAccount, "INBOX", 1, again.back().uid, again, "2026-06-01T10:00:00Z");
        std::printf("re-upsert of %d known summaries at %d cached: %.2f ms each\n", kResync, messages,
                    ms_since(t) / kResync);
    }

    // Bodies: the body triggers update the index row by its key columns, which the index cannot
    // look up, so each store scans the index. A sample shows the cost per body at this size; the
    // rest are stored with the index emptied and then refilled in one pass, as the migration that
    // created the index fills it.
    std::vector<std::string> bodies;
    for (int i = 0; i < messages; ++i) bodies.push_back(words.text(rng, 120));
    constexpr int kSample = 50;
    {
        const auto t = Clock::now();
        for (int i = 0; i < kSample; ++i) {
            (void)upsert_message_body(*db, kAccount, "INBOX", static_cast<std::uint32_t>(i + 1), 1, bodies[i],
                                      std::nullopt, "2026-06-01T09:00:00Z");
        }
        std::printf("body store at %d indexed messages: %.2f ms each (sample of %d)\n", messages,
                    ms_since(t) / kSample, kSample);
    }
    {
        const auto t = Clock::now();
        (void)db->execute_batch("BEGIN; DELETE FROM email_messages_fts;");
        for (int i = kSample; i < messages; ++i) {
            (void)upsert_message_body(*db, kAccount, "INBOX", static_cast<std::uint32_t>(i + 1), 1, bodies[i],
                                      std::nullopt, "2026-06-01T09:00:00Z");
        }
        auto refilled = db->execute_batch(
            "INSERT INTO email_messages_fts (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, "
            "snippet, body_text, attachments_text) "
            "SELECT m.account_email, m.folder, m.uid, m.uidvalidity, m.subject, m.from_addr, m.to_addrs, m.snippet, "
            "COALESCE(b.body_text, ''), '' FROM email_messages m LEFT JOIN email_message_bodies b "
            "ON b.account_email = m.account_email AND b.folder = m.folder AND b.uidvalidity = m.uidvalidity "
            "AND b.uid = m.uid; COMMIT;");
        if (!refilled) {
            std::fprintf(stderr, "%s\n", refilled.error().message().c_str());
            return 1;
        }
        std::printf("bodies stored and index refilled: %.0f ms\n", ms_since(t));
    }

    // Queries: common, middling and rare words, and two-word phrases taken from stored bodies.
    std::vector<std::string> queries;
    for (std::size_t rank : {0, 3, 10, 50, 200, 1000, 5000, 15000}) queries.push_back(words.at(rank));
    std::uniform_int_distribution<int> any(0, messages - 1);
    for (int i = 0; i < 24; ++i) {
        const std::string& body = bodies[any(rng)];
        const auto space = body.find(' ', body.size() / 2);
        const auto next = body.find(' ', space + 1);
        const auto end = body.find(' ', next + 1);
        queries.push_back(body.substr(space + 1, end - space - 1));
    }
    std::vector<double> latencies;
    std::size_t hits = 0;
    for (int round = 0; round < 10; ++round) {
        for (const std::string& query : queries) {
            const auto t = Clock::now();
            auto found = search_messages(*db, kAccount, query, 50);
            latencies.push_back(ms_since(t));
            if (!found) {
                std::fprintf(stderr, "%s\n", found.error().message().c_str());
                return 1;
            }
            hits += found->size();
        }
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("search over %d indexed bodies: %zu queries, median %.2f ms, p95 %.2f ms, max %.2f ms "
                "(%.1f hits per query)\n",
                messages, latencies.size(), latencies[latencies.size() / 2], latencies[latencies.size() * 95 / 100],
                latencies.back(), static_cast<double>(hits) / static_cast<double>(latencies.size()));
    const auto size = std::filesystem::file_size(dir / "db.sqlite");
    std::printf("database file: %.0f MB\n", static_cast<double>(size) / 1e6);
    db = std::unexpected(StorageError::invalid_data("fechado"));
    std::filesystem::remove_all(dir);
    return 0;
}
