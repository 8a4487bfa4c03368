#pragma once
// JSON forms of the organiser's local records, as the front end sends and receives them.
#include "serde/fwd.hpp"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/email_templates.hpp"
#include "storage/mail_cache.hpp"
#include "storage/mail_drafts.hpp"
#include "storage/quick_parts.hpp"
#include "storage/tasks.hpp"

namespace ondrel::storage {

// An e-mail to send later, as the composer sends it. `send_at` is RFC 3339 text with its offset,
// checked by the scheduling command.
struct ScheduleEmailInput {
    std::string account_email;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::vector<std::string> bcc;
    std::string subject;
    std::string body_text;
    std::optional<std::string> body_html;
    std::string send_at;
};

// A template as the composer sends it to be saved; the save time is the back end's.
struct EmailTemplateInput {
    std::int64_t id = 0;  // 0 or less: a new template
    std::optional<std::string> account_email;
    std::string name;
    std::string subject;
    std::string body_html;
    std::string body_plain;
};

struct QuickPartInput {
    std::int64_t id = 0;  // 0 or less: a new quick part, or the one of that name
    std::string name;
    std::string snippet_text;
};

const serde::Codec& serde_codec(const TaskRow*);
const serde::Codec& serde_codec(const MailDraftRow*);
const serde::Codec& serde_codec(const EmailTemplateInput*);
const serde::Codec& serde_codec(const ScheduleEmailInput*);
const serde::Codec& serde_codec(const EmailTemplateRow*);
const serde::Codec& serde_codec(const QuickPartInput*);
const serde::Codec& serde_codec(const QuickPartRow*);
const serde::Codec& serde_codec(const CategoryDefinition*);

}  // namespace ondrel::storage
