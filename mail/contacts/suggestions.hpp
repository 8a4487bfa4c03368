#pragma once
// Recipient suggestions while the user types an address: the account's contacts and the senders
// of its newest cached INBOX messages, matched, scored, merged by address and ranked, at most ten.
// Recent senders always come before contacts.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::mail::contacts {

struct RecipientSuggestion {
    std::string email;  // lower case
    std::string name;   // as found; empty when unknown
    bool from_recent = false;

    bool operator==(const RecipientSuggestion&) const = default;
};

struct SuggestionContact {
    std::string name;
    std::vector<std::string> emails;
};

// Pure: the query is trimmed and lower-cased; shorter than two bytes gives nothing.
std::vector<RecipientSuggestion> rank_suggestions(std::string_view query, const std::vector<SuggestionContact>& contacts,
                                                  const std::vector<std::pair<std::string, std::int32_t>>& senders);

// The caller holds the database lock.
Result<std::vector<RecipientSuggestion>, std::string> suggest_recipients(storage::sqlite::Connection& connection,
                                                                         std::string_view account_email,
                                                                         std::string_view query);

// [{"email":..,"name":..,"from_recent":true}], name and from_recent left out when empty or false.
std::string suggestions_json(const std::vector<RecipientSuggestion>& suggestions);

}  // namespace ondrel::mail::contacts
