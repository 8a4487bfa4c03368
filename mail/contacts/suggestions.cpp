#include "mail/contacts/suggestions.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "mail/contacts/contact_rows.hpp"
#include "serde/json.hpp"
#include "storage/contacts.hpp"
#include "storage/mail_cache.hpp"

namespace ondrel::mail::contacts {

namespace {

struct Candidate {
    RecipientSuggestion suggestion;
    std::int32_t score = 0;
};

bool begins_with_either(std::string_view email, std::string_view name, std::string_view query) {
    return email.starts_with(query) || name.starts_with(query);
}

std::pair<std::string, std::string> split_sender(std::string_view raw) {
    const auto trimmed = text::trim(raw);
    const auto open = trimmed.find('<');
    if (open != std::string_view::npos) {
        const auto close = trimmed.find('>', open + 1);
        if (close != std::string_view::npos) {
            auto name = text::trim(trimmed.substr(0, open));
            while (!name.empty() && name.front() == '"') name.remove_prefix(1);
            while (!name.empty() && name.back() == '"') name.remove_suffix(1);
            return {std::string(text::trim(trimmed.substr(open + 1, close - open - 1))), std::string(text::trim(name))};
        }
    }
    return {std::string(trimmed), {}};
}

std::int32_t doubled(std::int32_t count) {
    const auto twice = static_cast<std::int64_t>(count) * 2;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(twice, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(a) + b,
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::vector<RecipientSuggestion> rank_suggestions(std::string_view query, const std::vector<SuggestionContact>& contacts,
                                                  const std::vector<std::pair<std::string, std::int32_t>>& senders) {
    const auto needle = text::to_lower(text::trim(query));
    if (needle.size() < 2) return {};
    std::vector<Candidate> candidates;
    for (const auto& contact : contacts) {
        const auto name = text::to_lower(contact.name);
        for (const auto& address : contact.emails) {
            auto email = text::to_lower(address);
            if (email.find(needle) == std::string::npos && name.find(needle) == std::string::npos) continue;
            const std::int32_t score = begins_with_either(email, name, needle) ? 50 : 0;
            candidates.push_back({{std::move(email), contact.name, false}, score});
        }
    }
    for (const auto& [raw, count] : senders) {
        auto [address, name] = split_sender(raw);
        auto email = text::to_lower(address);
        const auto lower_name = text::to_lower(name);
        if (email.find(needle) == std::string::npos &&
            (lower_name.empty() || lower_name.find(needle) == std::string::npos)) {
            continue;
        }
        const std::int32_t bonus = begins_with_either(email, lower_name, needle) ? 150 : 100;
        candidates.push_back({{std::move(email), std::move(name), true}, saturating_add(doubled(count), bonus)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> merged;
    std::unordered_map<std::string, std::size_t> seen;
    for (auto& candidate : candidates) {
        const auto [at, inserted] = seen.try_emplace(candidate.suggestion.email, merged.size());
        if (inserted) {
            merged.push_back(std::move(candidate));
        } else if (merged[at->second].suggestion.name.empty() && !candidate.suggestion.name.empty()) {
            merged[at->second].suggestion.name = std::move(candidate.suggestion.name);
        }
    }
    std::vector<std::pair<std::string, Candidate>> keyed;
    keyed.reserve(merged.size());
    for (auto& candidate : merged) keyed.emplace_back(text::to_lower(candidate.suggestion.name), std::move(candidate));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.score != b.second.score) return a.second.score > b.second.score;
        if (a.first != b.first) return a.first < b.first;
        return a.second.suggestion.email < b.second.suggestion.email;
    });
    std::vector<RecipientSuggestion> out;
    for (std::size_t i = 0; i < keyed.size() && i < 10; ++i) out.push_back(std::move(keyed[i].second.suggestion));
    return out;
}

Result<std::vector<RecipientSuggestion>, std::string> suggest_recipients(storage::sqlite::Connection& connection,
                                                                         std::string_view account_email,
                                                                         std::string_view query) {
    auto rows = storage::list_contacts(connection, account_email, storage::kDefaultContactListLimit);
    if (!rows) return std::unexpected(rows.error().message());
    std::vector<SuggestionContact> contacts;
    contacts.reserve(rows->size());
    for (const auto& row : *rows) contacts.push_back({row.full_name, read_string_list(row.emails_json)});
    auto messages = storage::list_folder_messages(connection, account_email, "INBOX", 200, 0);
    if (!messages) return std::unexpected(messages.error().message());
    std::unordered_map<std::string, std::int32_t> tally;
    for (const auto& message : *messages) {
        if (message.from_addr && !text::trim(*message.from_addr).empty()) ++tally[*message.from_addr];
    }
    return rank_suggestions(query, contacts, {tally.begin(), tally.end()});
}

std::string suggestions_json(const std::vector<RecipientSuggestion>& suggestions) {
    auto array = serde::Json::array();
    for (const auto& suggestion : suggestions) {
        auto object = serde::Json::object_as_written();
        object.push_member("email", serde::Json(suggestion.email));
        if (!suggestion.name.empty()) object.push_member("name", serde::Json(suggestion.name));
        if (suggestion.from_recent) object.push_member("from_recent", serde::Json(true));
        array.push_back(std::move(object));
    }
    return serde::to_json_text(array);
}

}  // namespace ondrel::mail::contacts
