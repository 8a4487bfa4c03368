#pragma once
// Operations on one message of an account's IMAP server, each one whole exchange on a connection
// of its own: connect and log in, SELECT, the operation's commands (every answer of one command
// collected before the next), LOGOUT, and only then the result. The first failing command ends
// the exchange at once, without LOGOUT, and nothing done before it on the server is undone.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/secret_text.hpp"
#include "mail/account.hpp"
#include "mail/errors.hpp"
#include "mail/imap/connection.hpp"
#include "mail/imap/response.hpp"

namespace ondrel::mail {

// The whole raw message, fetched with BODY.PEEK[] so that \Seen stays as it was; none when the
// folder holds no such UID.
std::expected<std::optional<std::string>, MailError> fetch_message_body(const AccountConfig& account,
                                                                        const SecretText& password,
                                                                        std::string_view folder, std::uint32_t uid,
                                                                        const ConnectSettings& settings = {});

// One section ("2", "1.2"; empty for the whole message) decoded by the transfer encoding that the
// message's BODYSTRUCTURE names for it ("7bit" when it names none). An absent message or section
// gives empty bytes.
std::expected<std::string, MailError> fetch_message_part(const AccountConfig& account, const SecretText& password,
                                                         std::string_view folder, std::uint32_t uid,
                                                         std::string_view part_number,
                                                         const ConnectSettings& settings = {});

// The message's BODYSTRUCTURE as sent; none when the folder holds no such UID.
std::expected<std::optional<imap::Value>, MailError> fetch_body_structure(const AccountConfig& account,
                                                                          const SecretText& password,
                                                                          std::string_view folder, std::uint32_t uid,
                                                                          const ConnectSettings& settings = {});

// UID MOVE when the server announces MOVE; otherwise UID COPY, UID STORE +FLAGS (\Deleted) and an
// expunge of that one UID (UID EXPUNGE, when the server announces UIDPLUS). Without UIDPLUS the
// plain EXPUNGE also removes every other message of the folder already marked \Deleted.
std::expected<void, MailError> move_message(const AccountConfig& account, const SecretText& password,
                                            std::string_view from_folder, std::uint32_t uid,
                                            std::string_view to_folder, const ConnectSettings& settings = {});
// The same on a client that has the source folder selected; the client stays logged in.
std::expected<void, MailError> move_selected_message(imap::Client& client, std::uint32_t uid,
                                                     std::string_view to_folder);

// APPEND without flags or date. A refusal keeps the server's words after "could not append mail
// to mailbox: ", so that a caller can see [TRYCREATE].
std::expected<void, MailError> append_message(const AccountConfig& account, const SecretText& password,
                                              std::string_view folder, std::string_view raw_message,
                                              const ConnectSettings& settings = {});

enum class MessageFlag { Seen, Flagged, Deleted, Answered };
enum class FlagOp { Add, Remove };

// "+FLAGS (\Seen)", "-FLAGS (\Flagged)".
std::string flag_store_query(MessageFlag flag, FlagOp op);

// One UID STORE of the flag; nothing is expunged. A UID the folder lacks is no error.
std::expected<void, MailError> set_message_flag(const AccountConfig& account, const SecretText& password,
                                                std::string_view folder, std::uint32_t uid, MessageFlag flag,
                                                FlagOp op, const ConnectSettings& settings = {});

}  // namespace ondrel::mail
