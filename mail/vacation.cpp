#include "mail/vacation.hpp"

#include <array>
#include <vector>

#include "core/text/ascii.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "serde/json.hpp"
#include "storage/settings.hpp"

namespace ondrel::mail {

namespace {

// Senders that are programs: never answered, matched inside the lower-cased address.
constexpr std::array<std::string_view, 6> kAutomaticSenders = {"mailer-daemon", "noreply",    "no-reply",
                                                               "notifications@", "postmaster", "bounce"};
constexpr std::int64_t kReplyIntervalSeconds = 7 * 24 * 60 * 60;

bool text_into(const serde::Json* value, std::string& out) {
    if (value == nullptr) return true;  // missing: stays empty
    if (!value->is_string()) return false;
    out = std::string(value->as_string());
    return true;
}

}  // namespace

std::optional<VacationConfig> read_vacation_config(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    auto parsed = serde::parse_json(*text);
    if (!parsed) return std::nullopt;
    // The fields in their order: enabled, start_date, end_date, subject, body.
    std::array<const serde::Json*, 5> fields{};
    if (parsed->is_object()) {
        fields = {parsed->find("enabled"), parsed->find("start_date"), parsed->find("end_date"),
                  parsed->find("subject"), parsed->find("body")};
    } else if (parsed->is_array() && parsed->size() <= fields.size()) {
        for (std::size_t i = 0; i < parsed->size(); ++i) fields[i] = &parsed->items()[i];
    } else {
        return std::nullopt;
    }
    if (fields[0] == nullptr || !fields[0]->is_bool()) return std::nullopt;
    VacationConfig config;
    config.enabled = fields[0]->as_bool();
    if (!text_into(fields[1], config.start_date) || !text_into(fields[2], config.end_date) ||
        !text_into(fields[3], config.subject) || !text_into(fields[4], config.body)) {
        return std::nullopt;
    }
    return config;
}

std::string extract_sender_address(std::string_view from) {
    const std::string_view trimmed = text::trim(from);
    if (trimmed.empty()) return {};
    const auto open = trimmed.find('<');
    const auto close = trimmed.find('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        const std::string_view inside = trimmed.substr(open + 1, close - open - 1);
        if (inside.find('@') != std::string_view::npos) return text::to_lower(inside);
    }
    if (trimmed.find('@') != std::string_view::npos) return text::to_lower(trimmed);
    return {};
}

std::string vacation_log_key(std::string_view account_email, std::string_view sender) {
    return "mail.vacation.log." + text::to_lower(account_email) + "." + text::to_lower(sender);
}

bool vacation_reply_allowed(const VacationConfig& config, std::string_view now_rfc3339, std::string_view account_email,
                            std::string_view sender) {
    if (!config.enabled) return false;
    // Byte order: a date-only start is inclusive of its day, a date-only end exclusive of its day.
    if (!config.start_date.empty() && now_rfc3339 < std::string_view(config.start_date)) return false;
    if (!config.end_date.empty() && now_rfc3339 > std::string_view(config.end_date)) return false;
    const std::string_view trimmed = text::trim(sender);
    if (trimmed.empty()) return false;
    const std::string address = text::to_lower(trimmed);
    if (address.find(text::to_lower(account_email)) != std::string::npos) return false;
    const std::string lowered = text::to_lower(sender);
    for (std::string_view automatic : kAutomaticSenders) {
        if (lowered.find(automatic) != std::string::npos) return false;
    }
    return true;
}

bool vacation_should_reply(const VacationConfig& config, std::string_view now_rfc3339, std::string_view account_email,
                           std::string_view sender, std::optional<std::string_view> last_reply) {
    if (!vacation_reply_allowed(config, now_rfc3339, account_email, sender)) return false;
    if (!last_reply) return true;
    auto last = time::parse_rfc3339(*last_reply);
    auto now = time::parse_rfc3339(now_rfc3339);
    if (!last || !now) return true;
    const std::int64_t whole = now->seconds - last->seconds;
    // More than 7 days: exactly 7 days with no fraction is not enough.
    if (whole != kReplyIntervalSeconds) return whole > kReplyIntervalSeconds;
    return now->nanos > last->nanos;
}

std::string vacation_reply_subject(const VacationConfig& config, std::string_view received_subject) {
    std::string base;
    if (!text::trim(config.subject).empty()) {
        base = config.subject;
    } else if (!text::trim(received_subject).empty()) {
        base = "Re: " + std::string(received_subject);
    } else {
        base = "Auto-resposta";
    }
    if (text::to_lower(base).starts_with("auto:")) return base;
    return "Auto: " + base;
}

bool automatic_or_list_message(std::string_view header_block) {
    // Header lines, folded continuations joined to the line they continue.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < header_block.size()) {
        auto end = header_block.find('\n', at);
        if (end == std::string_view::npos) end = header_block.size();
        std::string_view line = header_block.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        if (line.empty()) continue;
        if ((line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
            lines.back() += std::string(line);
        } else {
            lines.emplace_back(line);
        }
    }
    for (const std::string& line : lines) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = text::ascii_lower(text::trim(std::string_view(line).substr(0, colon)));
        std::string value = text::ascii_lower(text::trim(std::string_view(line).substr(colon + 1)));
        if (const auto semicolon = value.find(';'); semicolon != std::string::npos) {
            value = std::string(text::trim(std::string_view(value).substr(0, semicolon)));
        }
        if (name == "auto-submitted" && value != "no") return true;
        if (name == "precedence" && (value == "bulk" || value == "list" || value == "junk")) return true;
        if (name == "list-id" || name == "list-unsubscribe") return true;
    }
    return false;
}

std::expected<std::uint32_t, std::string> clear_vacation_log(storage::DbState& db, std::string_view account_email) {
    auto guard = db.lock();
    if (!guard) return std::unexpected("lock DB: " + guard.error().message());
    const std::string prefix = "mail.vacation.log." + text::to_lower(account_email) + ".";
    auto settings = storage::list_app_settings(**guard);
    if (!settings) return std::unexpected(settings.error().message());
    std::uint32_t deleted = 0;
    for (const auto& [key, value] : *settings) {
        if (!key.starts_with(prefix)) continue;
        if (auto gone = storage::delete_app_setting(**guard, key); !gone) return std::unexpected(gone.error().message());
        ++deleted;
    }
    return deleted;
}

}  // namespace ondrel::mail
