#pragma once
// The bodies of the mail commands that read or change one message on the server: opening it,
// its flags, moving it, its attachments and inline pictures. Each takes the account, reads the
// password from the credential store, does one exchange (message_operations.hpp) and, where the
// command says so, brings the local cache into line afterwards under the database lock, never
// across a network wait. Every failure is the text the front end shows.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/account.hpp"
#include "mail/attachments.hpp"
#include "mail/imap/connection.hpp"
#include "platform/file_opener.hpp"
#include "storage/db_state.hpp"

namespace ondrel::mail {

// The parsed message as JSON; the cached row's empty threading columns are filled on the way
// (a failure there is logged, not answered).
std::expected<std::string, std::string> open_message(storage::DbState& db, const AccountConfig& account,
                                                     std::string_view folder, std::uint32_t uid,
                                                     const ConnectSettings& settings = {});

// `flag` seen/flagged/deleted and `op` add/remove, in any case; a seen change also sets the
// cached read state (and the \Seen of its flags).
std::expected<void, std::string> change_message_flag(storage::DbState& db, const AccountConfig& account,
                                                     std::string_view folder, std::uint32_t uid,
                                                     std::string_view flag, std::string_view op,
                                                     const ConnectSettings& settings = {});

// Moves on the server, then drops the cached row of the source folder. A destination that does
// not exist answers "pasta destino não encontrada" and is not created.
std::expected<void, std::string> move_cached_message(storage::DbState& db, const AccountConfig& account,
                                                     std::string_view from_folder, std::uint32_t uid,
                                                     std::string_view to_folder,
                                                     const ConnectSettings& settings = {});

std::expected<std::vector<AttachmentInfo>, std::string> list_message_attachments(const AccountConfig& account,
                                                                                 std::string_view folder,
                                                                                 std::uint32_t uid,
                                                                                 const ConnectSettings& settings = {});

std::expected<std::string, std::string> download_attachment(const AccountConfig& account, std::string_view folder,
                                                            std::uint32_t uid, std::string_view part_id,
                                                            const ConnectSettings& settings = {});

// {"mime_type","bytes":[...]} of the part with that Content-ID, or "null".
std::expected<std::string, std::string> cid_image_json(const AccountConfig& account, std::string_view folder,
                                                       std::uint32_t uid, std::string_view content_id,
                                                       const ConnectSettings& settings = {});

// Whether `part_id` is digits separated by single dots ("2", "1.2").
bool is_section_number(std::string_view part_id);

struct OpenAttachmentRequest {
    std::string folder;
    std::uint32_t uid = 0;
    std::string part_id;
    std::string filename;
};

// Downloads the part, writes it under its safe name into "attachments-tmp" of the data folder
// (owner-only, never through a symbolic link) and has `open` open it; answers the path.
std::expected<std::filesystem::path, std::string> open_attachment(const AccountConfig& account,
                                                                  const OpenAttachmentRequest& request,
                                                                  const std::optional<std::filesystem::path>& data_dir,
                                                                  const platform::OpenFile& open,
                                                                  const ConnectSettings& settings = {});

}  // namespace ondrel::mail
