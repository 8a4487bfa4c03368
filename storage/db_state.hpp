#pragma once
// DbState: the application's shared database connection behind a mutex. A command locks it for
// one storage operation (or a short sequence of them) and never while it serialises its reply.
// The connection does no locking of its own, so every use goes through the mutex. A holder that
// fails while holding it poisons it for good: later lockers get PoisonError, whose text the
// commands show after "lock DB: ".
#include "core/sync.hpp"
#include "storage/sqlite/connection.hpp"

namespace ondrel::storage {

using DbState = Mutex<sqlite::Connection>;

}  // namespace ondrel::storage
