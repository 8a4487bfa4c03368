#include "mail/message_operations.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "mail/imap/body_structure.hpp"
#include "mail/transfer_decoding.hpp"

namespace ondrel::mail {

namespace {

MailError imap_error_of(imap::ImapError error) { return MailError::Imap{std::move(error)}; }

// Connected, logged in and with the folder selected; or the error of the step that failed.
std::expected<imap::Client, MailError> open_folder(const AccountConfig& account, const SecretText& password,
                                                   std::string_view folder, const ConnectSettings& settings) {
    auto client = imap_connect(account, password, settings);
    if (!client) return std::unexpected(client.error());
    if (auto selected = client->select(folder); !selected) return std::unexpected(imap_error_of(selected.error()));
    return std::move(*client);
}

// One UID FETCH of `items` in the selected folder, then LOGOUT.
std::expected<std::vector<imap::FetchData>, MailError> fetch_and_logout(const AccountConfig& account,
                                                                        const SecretText& password,
                                                                        std::string_view folder, std::uint32_t uid,
                                                                        std::string_view items,
                                                                        const ConnectSettings& settings) {
    auto client = open_folder(account, password, folder, settings);
    if (!client) return std::unexpected(client.error());
    auto fetched = client->fetch(std::to_string(uid), items, true);
    if (!fetched) return std::unexpected(imap_error_of(fetched.error()));
    imap_logout(std::move(*client));
    return std::move(*fetched);
}

// The section data of the first FETCH answer, trying the names in order.
std::optional<std::string> first_section(const std::vector<imap::FetchData>& fetched,
                                         std::initializer_list<std::string_view> names) {
    if (fetched.empty()) return std::nullopt;
    for (std::string_view name : names) {
        const auto found = fetched.front().sections.find(std::string(name));
        if (found != fetched.front().sections.end()) return found->second.value_or("");
    }
    return std::nullopt;
}

// A part number goes into the command line as it stands: a line break in it would end the
// command and start another one.
std::expected<void, imap::ImapError> check_part_number(std::string_view part) {
    if (part.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) return {};
    return std::unexpected(imap::ImapError::validate("número de parte com quebra de linha"));
}

// The capabilities as sent, from the untagged CAPABILITY answers.
std::vector<std::string> capabilities_of(const std::vector<imap::Response>& answers) {
    std::vector<std::string> out;
    for (const imap::Response& r : answers) {
        if (r.name != "CAPABILITY") continue;
        for (const imap::Value& v : r.values) out.push_back(v.text);
    }
    return out;
}

bool holds(const std::vector<std::string>& list, std::string_view atom) {
    return std::find(list.begin(), list.end(), atom) != list.end();
}

bool holds_ignoring_case(const std::vector<std::string>& list, std::string_view atom) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return text::equals_ignoring_ascii_case(s, atom); });
}

}  // namespace

std::expected<std::optional<std::string>, MailError> fetch_message_body(const AccountConfig& account,
                                                                        const SecretText& password,
                                                                        std::string_view folder, std::uint32_t uid,
                                                                        const ConnectSettings& settings) {
    auto fetched = fetch_and_logout(account, password, folder, uid, "(BODY.PEEK[])", settings);
    if (!fetched) return std::unexpected(fetched.error());
    return first_section(*fetched, {"", "TEXT", "HEADER"});
}

std::expected<std::string, MailError> fetch_message_part(const AccountConfig& account, const SecretText& password,
                                                         std::string_view folder, std::uint32_t uid,
                                                         std::string_view part_number,
                                                         const ConnectSettings& settings) {
    if (auto checked = check_part_number(part_number); !checked) return std::unexpected(imap_error_of(checked.error()));
    const std::string items = "(BODY.PEEK[" + std::string(part_number) + "] BODYSTRUCTURE)";
    auto fetched = fetch_and_logout(account, password, folder, uid, items, settings);
    if (!fetched) return std::unexpected(fetched.error());
    if (fetched->empty()) return std::string();
    const imap::FetchData& first = fetched->front();
    std::string raw;
    if (const auto found = first.sections.find(std::string(part_number)); found != first.sections.end()) {
        raw = found->second.value_or("");
    }
    std::string encoding = "7bit";
    if (first.body_structure) {
        if (auto root = imap::read_body_structure(*first.body_structure)) {
            if (auto named = part_transfer_encoding(*root, part_number)) encoding = std::move(*named);
        }
    }
    auto decoded = decode_transfer_encoding(raw, encoding);
    if (!decoded) return std::unexpected(MailError::AttachmentDecode{decoded.error()});
    return std::move(*decoded);
}

std::expected<std::optional<imap::Value>, MailError> fetch_body_structure(const AccountConfig& account,
                                                                          const SecretText& password,
                                                                          std::string_view folder, std::uint32_t uid,
                                                                          const ConnectSettings& settings) {
    auto fetched = fetch_and_logout(account, password, folder, uid, "BODYSTRUCTURE", settings);
    if (!fetched) return std::unexpected(fetched.error());
    if (fetched->empty()) return std::nullopt;
    return std::move(fetched->front().body_structure);
}

std::expected<void, MailError> move_message(const AccountConfig& account, const SecretText& password,
                                            std::string_view from_folder, std::uint32_t uid,
                                            std::string_view to_folder, const ConnectSettings& settings) {
    auto client = open_folder(account, password, from_folder, settings);
    if (!client) return std::unexpected(client.error());
    if (auto moved = move_selected_message(*client, uid, to_folder); !moved) return moved;
    imap_logout(std::move(*client));
    return {};
}

std::expected<void, MailError> move_selected_message(imap::Client& session, std::uint32_t uid,
                                                     std::string_view to_folder) {
    imap::Client* client = &session;
    auto answered = client->run({imap::Arg::raw("CAPABILITY")});
    if (!answered) return std::unexpected(imap_error_of(answered.error()));
    const auto capabilities = capabilities_of(*answered);
    const std::string id = std::to_string(uid);
    auto step = [&](std::initializer_list<imap::Arg> args) -> std::expected<void, MailError> {
        if (auto done = client->run(args); !done) return std::unexpected(imap_error_of(done.error()));
        return {};
    };
    // MOVE compared as written: a server that spells it otherwise gets the long way round.
    if (holds(capabilities, "MOVE")) {
        return step({imap::Arg::raw("UID MOVE"), imap::Arg::raw(id), imap::Arg::quoted(to_folder)});
    }
    if (auto copied = step({imap::Arg::raw("UID COPY"), imap::Arg::raw(id), imap::Arg::quoted(to_folder)}); !copied) {
        return copied;
    }
    if (auto marked = step({imap::Arg::raw("UID STORE"), imap::Arg::raw(id), imap::Arg::raw("+FLAGS (\\Deleted)")});
        !marked) {
        return marked;
    }
    // UID EXPUNGE removes only the moved message; a plain EXPUNGE would also destroy every
    // message the user had merely marked deleted, so it is the last resort.
    const bool one_uid = holds_ignoring_case(capabilities, "UIDPLUS");
    return one_uid ? step({imap::Arg::raw("UID EXPUNGE"), imap::Arg::raw(id)}) : step({imap::Arg::raw("EXPUNGE")});
}

std::expected<void, MailError> append_message(const AccountConfig& account, const SecretText& password,
                                              std::string_view folder, std::string_view raw_message,
                                              const ConnectSettings& settings) {
    auto client = imap_connect(account, password, settings);
    if (!client) return std::unexpected(client.error());
    auto appended = client->run({imap::Arg::raw("APPEND"), imap::Arg::quoted(folder), imap::Arg::literal(raw_message)});
    if (!appended) {
        const imap::ImapError& error = appended.error();
        switch (error.kind()) {
            case imap::ImapError::Kind::No:
            case imap::ImapError::Kind::Bad: return std::unexpected(imap_error_of(imap::ImapError::append_failed(error.text())));
            case imap::ImapError::Kind::ConnectionLost:
            case imap::ImapError::Kind::Parse: return std::unexpected(imap_error_of(imap::ImapError::append_failed()));
            default: return std::unexpected(imap_error_of(error));
        }
    }
    imap_logout(std::move(*client));
    return {};
}

std::string flag_store_query(MessageFlag flag, FlagOp op) {
    std::string out = op == FlagOp::Add ? "+FLAGS (" : "-FLAGS (";
    switch (flag) {
        case MessageFlag::Seen: out += "\\Seen"; break;
        case MessageFlag::Flagged: out += "\\Flagged"; break;
        case MessageFlag::Deleted: out += "\\Deleted"; break;
        case MessageFlag::Answered: out += "\\Answered"; break;
    }
    return out + ")";
}

std::expected<void, MailError> set_message_flag(const AccountConfig& account, const SecretText& password,
                                                std::string_view folder, std::uint32_t uid, MessageFlag flag,
                                                FlagOp op, const ConnectSettings& settings) {
    auto client = open_folder(account, password, folder, settings);
    if (!client) return std::unexpected(client.error());
    const std::string query = flag_store_query(flag, op);
    auto stored = client->run({imap::Arg::raw("UID STORE"), imap::Arg::raw(std::to_string(uid)), imap::Arg::raw(query)});
    if (!stored) return std::unexpected(imap_error_of(stored.error()));
    imap_logout(std::move(*client));
    return {};
}

}  // namespace ondrel::mail
