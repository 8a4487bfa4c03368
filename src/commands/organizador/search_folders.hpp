#pragma once
// What a search folder tests a cached header against, and how a header is shown in a list.
#include "mail/account.hpp"
#include "src/commands/dispatcher.hpp"
#include "storage/mail_cache.hpp"
#include "storage/search_folders.hpp"

namespace ondrel::app::commands::organizador {

// Unread unless the flags hold \Seen; an unreadable date is left out.
mail::MessageSummary summary_of_cached(const storage::CachedMessageRow& row);

// What a criterion is tested against: one cached header, absent texts as empty ones.
struct MessageMatchView {
    std::string_view from;
    std::string_view subject;
    std::string_view snippet;
    std::optional<std::string_view> date_iso;
    std::optional<std::string_view> flags;
    bool has_attachments = false;
};

// A criterion prepared once for a run: its texts trimmed and in lower case. Every given criterion
// must hold: the texts within the sender, the subject or the cached preview (never the body), the
// flags, the date within the inclusive bounds (an undated message never). A criterion with no
// non-blank text, no flag and no date is not active and matches nothing.
class SearchFolderMatcher {
public:
    explicit SearchFolderMatcher(const storage::SearchFolderCriteria& criteria);
    bool active() const { return active_; }
    bool needs_flags() const { return criteria_.unread || criteria_.flagged; }
    bool matches(const MessageMatchView& message) const;

private:
    storage::SearchFolderCriteria criteria_;
    std::optional<std::string> from_;
    std::optional<std::string> subject_;
    std::optional<std::string> body_;
    bool active_ = false;
};

void register_search_folder_commands(CommandSlots& slots);

}  // namespace ondrel::app::commands::organizador
