#pragma once
// One process-wide reader-writer lock around building document packages and reading them into
// the model: base builds of saves take it for writing (so they never overlap each other or a
// parse), the DOCX reader takes it for reading. It guards no data of its own, so a holder that
// failed leaves nothing half changed, and the next holder simply takes it.
#include <shared_mutex>

namespace ondrel::docs::api {

std::shared_mutex& docx_builder_lock();
// The reader's name for the same lock.
inline std::shared_mutex& docx_model_lock() { return docx_builder_lock(); }

}  // namespace ondrel::docs::api
