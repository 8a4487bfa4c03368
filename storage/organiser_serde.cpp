#include "storage/organiser_serde.hpp"

#include "serde/dsl.hpp"

namespace ondrel::storage {

using namespace serde::dsl;

// The two time stamps must be present although the task commands write their own.
const serde::Codec& serde_codec(const TaskRow*) {
    using R = TaskRow;
    static const auto codec = record<R>("TaskRow")
                                  .field("id", &R::id)
                                  .field("title", &R::title)
                                  .field("due_date", &R::due_date)
                                  .field("completed", &R::completed)
                                  .field("notes", &R::notes)
                                  .field("start_date", &R::start_date)
                                  .field("status", &R::status, defaulted)
                                  .field("percent_complete", &R::percent_complete, defaulted)
                                  .field("reminder_at", &R::reminder_at)
                                  .field("created_at", &R::created_at)
                                  .field("updated_at", &R::updated_at);
    return codec;
}

const serde::Codec& serde_codec(const MailDraftRow*) {
    using R = MailDraftRow;
    static const auto codec = record<R>("MailDraftRow")
                                  .field("id", &R::id)
                                  .field("account_email", &R::account_email)
                                  .field("to_addrs", &R::to_addrs)
                                  .field("cc_addrs", &R::cc_addrs)
                                  .field("bcc_addrs", &R::bcc_addrs)
                                  .field("subject", &R::subject)
                                  .field("body_text", &R::body_text)
                                  .field("body_html", &R::body_html, if_set)
                                  .field("attachments_json", &R::attachments_json)
                                  .field("updated_at", &R::updated_at)
                                  .field("created_at", &R::created_at);
    return codec;
}

const serde::Codec& serde_codec(const EmailTemplateInput*) {
    using R = EmailTemplateInput;
    static const auto codec = record<R>("EmailTemplateInput")
                                  .field("id", &R::id, defaulted)
                                  .field("account_email", &R::account_email)
                                  .field("name", &R::name)
                                  .field("subject", &R::subject, defaulted)
                                  .field("body_html", &R::body_html, defaulted)
                                  .field("body_plain", &R::body_plain, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ScheduleEmailInput*) {
    using R = ScheduleEmailInput;
    static const auto codec = record<R>("ScheduleEmailInput")
                                  .field("account_email", &R::account_email)
                                  .field("to", &R::to)
                                  .field("cc", &R::cc, defaulted)
                                  .field("bcc", &R::bcc, defaulted)
                                  .field("subject", &R::subject)
                                  .field("body_text", &R::body_text)
                                  .field("body_html", &R::body_html, defaulted)
                                  .field("send_at", &R::send_at);
    return codec;
}

const serde::Codec& serde_codec(const EmailTemplateRow*) {
    using R = EmailTemplateRow;
    static const auto codec = record<R>("EmailTemplateRow")
                                  .field("id", &R::id)
                                  .field("account_email", &R::account_email)
                                  .field("name", &R::name)
                                  .field("subject", &R::subject)
                                  .field("body_html", &R::body_html)
                                  .field("body_plain", &R::body_plain)
                                  .field("updated_at", &R::updated_at);
    return codec;
}

const serde::Codec& serde_codec(const QuickPartInput*) {
    using R = QuickPartInput;
    static const auto codec = record<R>("QuickPartInput")
                                  .field("id", &R::id, defaulted)
                                  .field("name", &R::name)
                                  .field("snippet_text", &R::snippet_text);
    return codec;
}

const serde::Codec& serde_codec(const QuickPartRow*) {
    using R = QuickPartRow;
    static const auto codec = record<R>("QuickPartRow")
                                  .field("id", &R::id)
                                  .field("name", &R::name)
                                  .field("snippet_text", &R::snippet_text)
                                  .field("updated_at", &R::updated_at);
    return codec;
}

const serde::Codec& serde_codec(const CategoryDefinition*) {
    using R = CategoryDefinition;
    static const auto codec = record<R>("CategoryRow")
                                  .field("id", &R::id)
                                  .field("name", &R::name)
                                  .field("color_hex", &R::color_hex);
    return codec;
}

}  // namespace ondrel::storage
