#include "mail/message_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/case_mapping.hpp"
#include "mail/credentials.hpp"
#include "mail/imap/body_structure.hpp"
#include "mail/mailbox_commands.hpp"
#include "mail/message_operations.hpp"
#include "mail/mime/message_parser.hpp"
#include "serde/json.hpp"
#include "storage/mail_cache.hpp"

namespace ondrel::mail {

namespace {

constexpr std::string_view kCommandsLog = "ondrel_lib::commands::mail";
constexpr std::string_view kAttachmentFolder = "attachments-tmp";

// The password of the flag and move commands, which word a missing one their own way.
std::expected<SecretText, std::string> stored_password(const AccountConfig& account) {
    auto loaded = load_mail_password(account.email);
    if (!loaded) return std::unexpected("ler senha do keychain: " + loaded.error().message());
    if (!*loaded) return std::unexpected("senha não encontrada no keychain para " + account.email);
    return std::move(**loaded);
}

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// Writes all of `bytes` to a new or emptied file that is only the owner's; a symbolic link in
// the file's place is refused, not followed.
std::expected<void, std::string> write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    // An older copy keeps its mode through O_TRUNC.
    if (::fchmod(fd, 0600) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(std::string(std::strerror(error)));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return std::unexpected(std::string(std::strerror(error)));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return std::unexpected(std::string(std::strerror(errno)));
    return {};
}

}  // namespace

std::expected<std::string, std::string> open_message(storage::DbState& db, const AccountConfig& account,
                                                     std::string_view folder, std::uint32_t uid,
                                                     const ConnectSettings& settings) {
    auto password = account_password(account, "abrir mensagens");
    if (!password) return std::unexpected(password.error());
    auto raw = fetch_message_body(account, *password, folder, uid, settings);
    if (!raw) return std::unexpected(raw.error().message());
    const ParsedMessageBody body = *raw ? parse_message_body(**raw) : ParsedMessageBody{};
    const ThreadHeaders headers = *raw ? read_thread_headers(**raw) : ThreadHeaders{};
    {
        auto connection = db.lock();
        if (!connection) {
            log::warn(kCommandsLog, "OL-03: lock do DB falhou — backfill pulado",
                      {{"error", connection.error().message()}, {"uid", std::to_string(uid)}});
        } else if (auto filled = storage::fill_thread_headers(**connection, account.email, folder, uid, headers.cc,
                                                              headers.message_id, headers.in_reply_to,
                                                              headers.references);
                   !filled) {
            log::warn(kCommandsLog, "OL-03: backfill de headers do cache falhou",
                      {{"error", filled.error().message()}, {"uid", std::to_string(uid)}});
        }
    }
    return parsed_message_body_json(body);
}

std::expected<void, std::string> change_message_flag(storage::DbState& db, const AccountConfig& account,
                                                     std::string_view folder, std::uint32_t uid,
                                                     std::string_view flag, std::string_view op,
                                                     const ConnectSettings& settings) {
    const std::string flag_name = text::to_lower(flag);
    MessageFlag chosen{};
    if (flag_name == "seen") {
        chosen = MessageFlag::Seen;
    } else if (flag_name == "flagged") {
        chosen = MessageFlag::Flagged;
    } else if (flag_name == "deleted") {
        chosen = MessageFlag::Deleted;
    } else {
        return std::unexpected("flag desconhecida: " + flag_name + " (use seen/flagged/deleted)");
    }
    const std::string op_name = text::to_lower(op);
    if (op_name != "add" && op_name != "remove") return std::unexpected("op desconhecida: " + op_name + " (use add/remove)");
    const FlagOp chosen_op = op_name == "add" ? FlagOp::Add : FlagOp::Remove;
    auto password = stored_password(account);
    if (!password) return std::unexpected(password.error());
    if (auto set = set_message_flag(account, *password, folder, uid, chosen, chosen_op, settings); !set) {
        return std::unexpected(set.error().message());
    }
    if (chosen != MessageFlag::Seen) return {};
    auto connection = db.lock();
    if (!connection) return std::unexpected("lock DB: " + connection.error().message());
    // The server holds the truth; a cache that could not follow is mended by the next sync.
    if (auto cached = storage::set_message_read(**connection, account.email, folder, uid, chosen_op == FlagOp::Add);
        !cached) {
        log::debug(kCommandsLog, "estado de leitura do cache não atualizado", {{"error", cached.error().message()}});
    }
    return {};
}

std::expected<void, std::string> move_cached_message(storage::DbState& db, const AccountConfig& account,
                                                     std::string_view from_folder, std::uint32_t uid,
                                                     std::string_view to_folder, const ConnectSettings& settings) {
    auto password = stored_password(account);
    if (!password) return std::unexpected(password.error());
    if (auto moved = move_message(account, *password, from_folder, uid, to_folder, settings); !moved) {
        const std::string text = moved.error().message();
        if (contains(text, "TRYCREATE") || contains(text::ascii_lower(text), "does not exist")) {
            return std::unexpected(std::string("pasta destino não encontrada"));
        }
        return std::unexpected(text);
    }
    auto connection = db.lock();
    if (!connection) return std::unexpected("lock DB: " + connection.error().message());
    if (auto dropped = storage::delete_cached_message(**connection, account.email, from_folder, uid); !dropped) {
        log::debug(kCommandsLog, "linha do cache não removida após mover", {{"error", dropped.error().message()}});
    }
    return {};
}

std::expected<std::vector<AttachmentInfo>, std::string> list_message_attachments(const AccountConfig& account,
                                                                                 std::string_view folder,
                                                                                 std::uint32_t uid,
                                                                                 const ConnectSettings& settings) {
    auto password = account_password(account, "listar anexos");
    if (!password) return std::unexpected(password.error());
    auto structure = fetch_body_structure(account, *password, folder, uid, settings);
    if (!structure) return std::unexpected(structure.error().message());
    if (!*structure) return std::vector<AttachmentInfo>{};
    // A structure too large or too malformed to read lists nothing rather than failing.
    auto root = imap::read_body_structure(**structure);
    if (!root) return std::vector<AttachmentInfo>{};
    return list_attachments(*root);
}

std::expected<std::string, std::string> download_attachment(const AccountConfig& account, std::string_view folder,
                                                            std::uint32_t uid, std::string_view part_id,
                                                            const ConnectSettings& settings) {
    auto password = account_password(account, "baixar anexos");
    if (!password) return std::unexpected(password.error());
    auto bytes = fetch_message_part(account, *password, folder, uid, part_id, settings);
    if (!bytes) return std::unexpected(bytes.error().message());
    return std::move(*bytes);
}

std::expected<std::string, std::string> cid_image_json(const AccountConfig& account, std::string_view folder,
                                                       std::uint32_t uid, std::string_view content_id,
                                                       const ConnectSettings& settings) {
    auto password = account_password(account, "buscar imagens inline");
    if (!password) return std::unexpected(password.error());
    auto raw = fetch_message_body(account, *password, folder, uid, settings);
    if (!raw) return std::unexpected(raw.error().message());
    if (!*raw) return std::string("null");
    auto part = find_cid_part(**raw, content_id);
    if (!part) return std::string("null");
    serde::Json bytes = serde::Json::array();
    for (char c : part->bytes) bytes.push_back(serde::Json(static_cast<unsigned char>(c)));
    serde::Json out = serde::Json::object_as_written();
    out.push_member("mime_type", serde::Json(part->mime_type));
    out.push_member("bytes", std::move(bytes));
    return serde::to_json_text(out);
}

bool is_section_number(std::string_view part_id) {
    if (part_id.empty() || part_id.front() == '.' || part_id.back() == '.') return false;
    for (std::size_t i = 0; i < part_id.size(); ++i) {
        const char c = part_id[i];
        if (c == '.' && part_id[i - 1] == '.') return false;
        if (c != '.' && (c < '0' || c > '9')) return false;
    }
    return true;
}

std::expected<std::filesystem::path, std::string> open_attachment(const AccountConfig& account,
                                                                  const OpenAttachmentRequest& request,
                                                                  const std::optional<std::filesystem::path>& data_dir,
                                                                  const platform::OpenFile& open,
                                                                  const ConnectSettings& settings) {
    if (!is_section_number(request.part_id)) {
        return std::unexpected("partId inválido: '" + request.part_id + "' (esperado números separados por ponto)");
    }
    auto password = account_password(account, "abrir anexos");
    if (!password) return std::unexpected(password.error());
    auto bytes = fetch_message_part(account, *password, request.folder, request.uid, request.part_id, settings);
    if (!bytes) return std::unexpected(bytes.error().message());
    const std::string name = safe_attachment_file_name(request.filename, request.uid, request.part_id);
    if (!data_dir) return std::unexpected(std::string("pasta de dados do app não registrada"));
    const std::filesystem::path folder = *data_dir / kAttachmentFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected("criar pasta temporária de anexos: " + ec.message());
    const std::filesystem::path path = folder / name;
    if (auto written = write_private_file(path, *bytes); !written) {
        return std::unexpected("gravar anexo temporário: " + written.error());
    }
    if (auto opened = open(path); !opened) return std::unexpected("abrir anexo com app padrão: " + opened.error());
    return path;
}

}  // namespace ondrel::mail
