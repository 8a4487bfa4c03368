#pragma once
// What a search folder tests a cached header against, and how a header is shown in a list.
#include "mail/account.hpp"
#include "src/commands/dispatcher.hpp"
#include "storage/mail_cache.hpp"
#include "storage/search_folders.hpp"

namespace ondrel::app::commands::organizador {

// Unread unless the flags hold \Seen; an unreadable date is left out.
mail::MessageSummary summary_of_cached(const storage::CachedMessageRow& row);
// A criterion with no non-blank text, no flag and no date is not active: it matches nothing.
bool has_active_criterion(const storage::SearchFolderCriteria& criteria);
// Every given criterion holds: texts (trimmed, in lower case) within the sender, the subject or
// the cached preview; the flags; the date within the inclusive bounds (an undated message never).
bool search_folder_matches(const storage::SearchFolderCriteria& criteria, const storage::CachedMessageRow& row);

void register_search_folder_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands::organizador
