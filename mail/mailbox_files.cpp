#include "mail/mailbox_files.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <unistd.h>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/errors.hpp"
#include "mail/mbox.hpp"
#include "serde/serde.hpp"
#include "storage/mail_cache.hpp"

namespace ondrel::mail {

namespace {

constexpr std::int64_t kSearchLimit = 50;

std::string lock_failure(const PoisonError& error) { return "lock DB: " + error.message(); }

std::string system_error_text() { return std::strerror(errno); }

std::string or_empty(const std::optional<std::string>& text) { return text ? *text : std::string(); }

// The sync caches address lists as JSON arrays of addresses; a header wants them joined. Text
// that is not such an array (a list cached some other way) goes as it stands.
std::string address_header(const std::optional<std::string>& cached) {
    if (!cached) return {};
    auto list = serde::from_json_text<std::vector<std::string>>(*cached);
    if (!list) return *cached;
    std::string out;
    for (const auto& address : *list) {
        if (!out.empty()) out += ", ";
        out += address;
    }
    return out;
}

MboxMessage mbox_message_of(const storage::CachedMessageRow& row,
                            const storage::StorageResult<std::optional<storage::MessageBody>>& body) {
    MboxMessage m;
    m.folder = row.folder;
    m.from = or_empty(row.from_addr);
    m.to = address_header(row.to_addrs);
    m.cc = address_header(row.cc_addrs);
    m.bcc = address_header(row.bcc_addrs);
    m.subject = or_empty(row.subject);
    m.date = or_empty(row.date_iso);
    m.message_id = or_empty(row.message_id);
    m.in_reply_to = or_empty(row.in_reply_to);
    m.references = or_empty(row.msg_references);
    m.uid = row.uid;
    if (body && *body) {
        m.body_text = (*body)->body_text;
        m.body_html = or_empty((*body)->body_html);
    } else {
        // No body cached (or it could not be read): the preview is all the cache knows.
        m.body_text = or_empty(row.snippet);
    }
    return m;
}

// One page of the folder rendered as mbox text; none past the last page.
std::expected<std::pair<std::string, std::uint32_t>, std::string> export_page(storage::sqlite::Connection& connection,
                                                                             std::string_view account_email,
                                                                             std::string_view folder,
                                                                             std::uint32_t offset) {
    auto rows = storage::list_folder_messages(connection, account_email, folder, kExportPageRows, offset);
    if (!rows) return std::unexpected("ler mensagens: " + rows.error().message());
    std::string text;
    for (const auto& row : *rows) {
        auto body = storage::get_message_body(connection, account_email, folder, row.uidvalidity, row.uid);
        text += write_mbox_entry(mbox_message_of(row, body));
    }
    return std::pair{std::move(text), static_cast<std::uint32_t>(rows->size())};
}

std::filesystem::path temporary_beside(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    std::filesystem::path name = target.filename();
    name += ".ondrel-tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

std::string append_failure_text(const imap::ImapError& error) {
    switch (error.kind()) {
        case imap::ImapError::Kind::No:
        case imap::ImapError::Kind::Bad:
            return MailError(MailError::Imap{imap::ImapError::append_failed(error.text())}).message();
        case imap::ImapError::Kind::ConnectionLost:
        case imap::ImapError::Kind::Parse: return MailError(MailError::Imap{imap::ImapError::append_failed()}).message();
        default: return MailError(MailError::Imap{error}).message();
    }
}

// How many messages the file holds: its separator lines.
std::expected<std::uint64_t, std::string> count_separators(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected("abrir arquivo MBOX: " + system_error_text());
    std::uint64_t count = 0;
    std::string line;
    while (std::getline(in, line)) count += line.starts_with("From ") ? 1 : 0;
    if (in.bad()) return std::unexpected("falha ao ler arquivo MBOX: " + system_error_text());
    return count;
}

}  // namespace

std::string preview_of_body(std::string_view body_text) {
    constexpr std::size_t kPreviewCodePoints = 200;
    std::string out;
    std::size_t count = 0;
    bool pending_blank = false;
    std::size_t at = 0;
    while (at < body_text.size() && count < kPreviewCodePoints) {
        const std::size_t start = at;
        const char32_t c = text::next_code_point(body_text, at);
        const bool blank = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
                           c == U'\u00A0';
        if (blank) {
            pending_blank = !out.empty();
            continue;
        }
        if (pending_blank && count + 1 < kPreviewCodePoints) {
            out += ' ';
            ++count;
        } else if (pending_blank) {
            break;
        }
        pending_blank = false;
        out.append(body_text.substr(start, at - start));
        ++count;
    }
    return out;
}

std::expected<std::vector<storage::MessageSearchHit>, std::string> search_cached_messages(
    storage::DbState& db, std::string_view account_email, std::string_view query) {
    auto guard = db.lock();
    if (!guard) return std::unexpected(lock_failure(guard.error()));
    auto hits = storage::search_messages(**guard, account_email, query, kSearchLimit);
    if (!hits) return std::unexpected(hits.error().message());
    return std::move(*hits);
}

std::string search_hits_json(const std::vector<storage::MessageSearchHit>& hits) {
    serde::Json out = serde::Json::array();
    auto optional_text = [](const std::optional<std::string>& text) {
        return text ? serde::Json(*text) : serde::Json();
    };
    for (const auto& hit : hits) {
        serde::Json item = serde::Json::object_as_written();
        item.push_member("uid", serde::Json(hit.uid));
        item.push_member("folder", serde::Json(hit.folder));
        item.push_member("subject", optional_text(hit.subject));
        item.push_member("from_addr", optional_text(hit.from_addr));
        item.push_member("snippet_excerpt", serde::Json(hit.snippet_excerpt));
        out.push_back(std::move(item));
    }
    return serde::to_json_text(out);
}

std::expected<void, std::string> index_body_locked(storage::DbState& db, std::string_view account_email,
                                                   std::string_view folder, std::uint32_t uid,
                                                   std::string_view body_text, const time::Clock& clock) {
    auto guard = db.lock();
    if (!guard) return std::unexpected(lock_failure(guard.error()));
    const std::string fetched_at = time::format_rfc3339(clock.now(), time::Fraction::None, time::Zone::Z);
    auto stored = index_message_body(**guard, account_email, folder, uid, body_text, std::nullopt, fetched_at);
    if (!stored) return std::unexpected("falha SQLite ao indexar body: " + stored.error().message());
    if (!*stored) {
        return std::unexpected("mensagem (account=" + std::string(account_email) + ", folder=" + std::string(folder) +
                               ", uid=" + std::to_string(uid) + ") não está no cache — sync primeiro");
    }
    return {};
}

storage::StorageResult<bool> index_message_body(storage::sqlite::Connection& connection,
                                                std::string_view account_email, std::string_view folder,
                                                std::uint32_t uid, std::string_view body_text,
                                                std::optional<std::string_view> body_html,
                                                std::string_view fetched_at) {
    auto uidvalidity = storage::uidvalidity_of_message(connection, account_email, folder, uid);
    if (!uidvalidity) return std::unexpected(uidvalidity.error());
    if (!*uidvalidity) return false;
    std::optional<std::string> html;
    if (body_html) {
        std::size_t keep = body_html->size();
        if (keep > kMaxStoredHtmlBytes) {
            log::warn("ondrel_mail::body_index", "body_html excedeu limite — truncando para evitar IPC payload gigante",
                      {{"account", account_email}, {"folder", folder}, {"uid", uid}, {"len", body_html->size()},
                       {"limit", kMaxStoredHtmlBytes}});
            keep = kMaxStoredHtmlBytes;
            // Back to the first byte of the character that the cut would split.
            while (keep > 0 && (static_cast<unsigned char>((*body_html)[keep]) & 0xC0) == 0x80) --keep;
        }
        html = std::string(body_html->substr(0, keep));
    }
    // A message cached without a preview gets one from its body, so the list shows it and a
    // search folder's "body contains" has text to test. The preview goes first: changing it
    // rewrites the message's index entry, which is cheap while the body is not in it yet.
    auto previewed = connection.execute(
        "UPDATE email_messages SET snippet = ?1 WHERE account_email = ?2 AND folder = ?3 AND uid = ?4 "
        "AND uidvalidity = ?5 AND snippet IS NULL",
        preview_of_body(body_text), account_email, folder, static_cast<std::int64_t>(uid),
        static_cast<std::int64_t>(**uidvalidity));
    if (!previewed) return std::unexpected(storage::StorageError::query(previewed.error()));
    auto stored = storage::upsert_message_body(connection, account_email, folder, uid, **uidvalidity, body_text, html,
                                               fetched_at);
    if (!stored) return std::unexpected(stored.error());
    return true;
}

std::expected<std::uint32_t, std::string> export_folder_mbox(storage::DbState& db, std::string_view account_email,
                                                             std::string_view folder,
                                                             const std::filesystem::path& path) {
    if (text::trim(account_email).empty()) return std::unexpected("conta de email vazia");
    if (text::trim(folder).empty()) return std::unexpected("nome de pasta vazio");
    if (path.empty()) return std::unexpected("caminho de arquivo vazio");

    const std::filesystem::path temporary = temporary_beside(path);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected("escrever arquivo MBOX: " + system_error_text());
    auto discard = [&](std::string error) {
        out.close();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::unexpected(std::move(error));
    };

    // The lock is held for the whole run: pages are read by offset, and a sync writing between
    // two pages would shift the rows, repeating or skipping messages in the file.
    auto guard = db.lock();
    if (!guard) return discard(lock_failure(guard.error()));
    std::uint32_t total = 0;
    for (std::uint32_t offset = 0;; offset += kExportPageRows) {
        auto page = export_page(**guard, account_email, folder, offset);
        if (!page) return discard(page.error());
        out.write(page->first.data(), static_cast<std::streamsize>(page->first.size()));
        if (!out) return discard("escrever arquivo MBOX: " + system_error_text());
        total += page->second;
        if (page->second < kExportPageRows) break;
    }
    out.flush();
    if (!out) return discard("escrever arquivo MBOX: " + system_error_text());
    out.close();
    if (out.fail()) return discard("escrever arquivo MBOX: " + system_error_text());
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) return discard("escrever arquivo MBOX: " + renamed.message());
    return total;
}

std::string with_crlf_line_ends(std::string_view message) {
    std::string out;
    out.reserve(message.size() + message.size() / 32);
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\n' && (i == 0 || message[i - 1] != '\r')) out += '\r';
        out += message[i];
    }
    return out;
}

std::expected<std::uint64_t, std::string> import_mbox(const AccountConfig& account, const SecretText& password,
                                                      const std::filesystem::path& mbox_path,
                                                      std::string_view target_folder,
                                                      const ConnectSettings& settings) {
    std::ifstream in(mbox_path, std::ios::binary);
    if (!in) return std::unexpected("abrir arquivo MBOX: " + system_error_text());
    MboxReader reader(in, kMaxImportedMessageBytes);
    auto started = reader.start();
    if (!started) return std::unexpected(started.error());
    if (!*started) return 0;
    auto total = count_separators(mbox_path);
    if (!total) return std::unexpected(total.error());

    auto client = imap_connect(account, password, settings);
    auto failure = [&](std::uint64_t number, const std::string& text) {
        if (text::ascii_lower(text).find("trycreate") != std::string::npos) {
            return "pasta destino '" + std::string(target_folder) + "' nao existe no servidor";
        }
        return "falha ao importar mensagem " + std::to_string(number) + "/" + std::to_string(*total) + ": " + text;
    };
    if (!client) return std::unexpected(failure(1, client.error().message()));

    // With MULTIAPPEND a run of messages goes in one command, and with LITERAL+ without waiting
    // for the server between them.
    const std::size_t batch_limit = client->has_capability("MULTIAPPEND") ? kImportBatchMessages : 1;
    std::vector<std::string> batch;
    std::size_t batch_bytes = 0;
    std::uint64_t appended = 0;
    auto append = [&](std::span<const std::string> messages) {
        std::vector<imap::Arg> args = {imap::Arg::raw("APPEND"), imap::Arg::quoted(target_folder)};
        for (const auto& message : messages) args.push_back(imap::Arg::upload(message));
        return client->run(std::span<const imap::Arg>(args));
    };
    // A refused batch stores none of its messages: they go again one by one, so that the ones
    // before the refused message stay and the error names it.
    auto flush = [&]() -> std::expected<void, std::string> {
        if (batch.empty()) return {};
        auto sent = append(batch);
        if (!sent && batch.size() > 1 &&
            (sent.error().kind() == imap::ImapError::Kind::No || sent.error().kind() == imap::ImapError::Kind::Bad) &&
            text::ascii_lower(sent.error().text()).find("trycreate") == std::string::npos) {
            for (const auto& message : batch) {
                auto one = append(std::span<const std::string>(&message, 1));
                if (!one) return std::unexpected(failure(appended + 1, append_failure_text(one.error())));
                ++appended;
            }
        } else if (!sent) {
            return std::unexpected(failure(appended + 1, append_failure_text(sent.error())));
        } else {
            appended += batch.size();
        }
        batch.clear();
        batch_bytes = 0;
        return {};
    };
    while (true) {
        auto next = reader.next();
        if (!next) return std::unexpected(next.error());
        if (!*next) break;
        if ((*next)->too_large) {
            if (auto sent = flush(); !sent) return std::unexpected(sent.error());
            return std::unexpected(failure(appended + 1, "mensagem maior que 64 MiB"));
        }
        std::string message = with_crlf_line_ends((*next)->entry.bytes);
        if (!batch.empty() && batch_bytes + message.size() > kImportBatchBytes) {
            if (auto sent = flush(); !sent) return std::unexpected(sent.error());
        }
        batch_bytes += message.size();
        batch.push_back(std::move(message));
        if (batch.size() >= batch_limit) {
            if (auto sent = flush(); !sent) return std::unexpected(sent.error());
        }
    }
    if (auto sent = flush(); !sent) return std::unexpected(sent.error());
    imap_logout(std::move(*client));
    return appended;
}

}  // namespace ondrel::mail
