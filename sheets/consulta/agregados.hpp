#pragma once
// SUM, TOTAL, AVG, COUNT, MIN and MAX of one argument the way a spreadsheet computes them: only
// numbers are summed, averaged and counted, MIN and MAX compare texts only when a group holds no
// number, and every text or blob a numeric aggregate skips is counted as an ignored cell. They
// also run as window functions (SUM(x) OVER (...)), like SQLite's own.
#include "storage/sqlite/connection.hpp"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ondrel::sheets::consulta {

// Replaces the six built-ins of one argument on this connection (COUNT(*) and the scalar MIN and
// MAX of several arguments stay SQLite's). Stops at the first registration SQLite refuses.
storage::sqlite::Result<void> registrar_agregados(storage::sqlite::Connection& db,
                                                  std::shared_ptr<std::atomic<std::uint64_t>> ignoradas);

}  // namespace ondrel::sheets::consulta
