#pragma once
// JSON forms of the organiser's local records, as the front end sends and receives them.
#include "serde/fwd.hpp"
#include "storage/mail_drafts.hpp"
#include "storage/tasks.hpp"

namespace ondrel::storage {

const serde::Codec& serde_codec(const TaskRow*);
const serde::Codec& serde_codec(const MailDraftRow*);

}  // namespace ondrel::storage
