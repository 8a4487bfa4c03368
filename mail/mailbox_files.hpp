#pragma once
// Whole mailboxes: the quick search of the local cache, storing a body for the index, and moving a
// folder to and from an mbox file. Each takes the database lock only for the statements that need
// it (an export takes it once per page), never across a network wait or a long file write.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret_text.hpp"
#include "core/time/clock.hpp"
#include "mail/account.hpp"
#include "mail/imap/connection.hpp"
#include "storage/db_state.hpp"
#include "storage/mail_search.hpp"

namespace ondrel::mail {

// Largest message an import sends; a bigger one stops it.
inline constexpr std::size_t kMaxImportedMessageBytes = 64u << 20;
// Messages, and their bytes, an import sends in one APPEND when the server takes several.
inline constexpr std::size_t kImportBatchMessages = 500;
inline constexpr std::size_t kImportBatchBytes = 32u << 20;
// Cached rows read, and written to the file, per hold of the database lock.
inline constexpr std::uint32_t kExportPageRows = 10'000;

// At most 50 hits, best first; the query is searched as plain words (see search_messages).
std::expected<std::vector<storage::MessageSearchHit>, std::string> search_cached_messages(
    storage::DbState& db, std::string_view account_email, std::string_view query);
// [{uid, folder, subject, from_addr, snippet_excerpt}, ...]
std::string search_hits_json(const std::vector<storage::MessageSearchHit>& hits);

// Largest HTML body stored; a longer one is cut on a character boundary (it travels whole to the
// window when the message is shown).
inline constexpr std::size_t kMaxStoredHtmlBytes = 1u << 20;

// Stores the bodies of a cached message under its newest UIDVALIDITY, so that search finds its
// words, and gives the message a preview from the text when it has none. False, with nothing
// written, when the message is not cached. The caller holds the connection (and its lock).
storage::StorageResult<bool> index_message_body(storage::sqlite::Connection& connection,
                                                std::string_view account_email, std::string_view folder,
                                                std::uint32_t uid, std::string_view body_text,
                                                std::optional<std::string_view> body_html,
                                                std::string_view fetched_at);

// Stores the plain-text body of a cached message (no HTML) so that search finds its words, and
// gives the message a preview from it when it has none.
std::expected<void, std::string> index_body_locked(storage::DbState& db, std::string_view account_email,
                                                   std::string_view folder, std::uint32_t uid,
                                                   std::string_view body_text, const time::Clock& clock);

// Writes the folder's cached messages, newest first, to `path` as mbox; answers how many. The
// file is written beside the target under a temporary name and renamed over it at the end, so a
// failure leaves the user's old file as it was.
std::expected<std::uint32_t, std::string> export_folder_mbox(storage::DbState& db, std::string_view account_email,
                                                             std::string_view folder,
                                                             const std::filesystem::path& path);

// Appends every message of the mbox file to `target_folder` over one connection, in file order,
// several per APPEND when the server offers MULTIAPPEND; answers how many. Bare LF line ends go as
// CRLF. Messages appended before a failure stay.
std::expected<std::uint64_t, std::string> import_mbox(const AccountConfig& account, const SecretText& password,
                                                      const std::filesystem::path& mbox_path,
                                                      std::string_view target_folder,
                                                      const ConnectSettings& settings = {});

// The first 200 characters of a body with every run of blanks made one space, trimmed.
std::string preview_of_body(std::string_view body_text);

// Every bare LF of `message` as CRLF; a CR LF pair stays as it is.
std::string with_crlf_line_ends(std::string_view message);

}  // namespace ondrel::mail
