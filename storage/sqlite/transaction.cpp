#include "storage/sqlite/transaction.hpp"

namespace ondrel::storage::sqlite {

Result<Transaction> Transaction::begin(Connection& connection, Begin behaviour) {
    const char* sql = behaviour == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED";
    if (auto begun = connection.execute_batch(sql); !begun) return std::unexpected(begun.error());
    return Transaction(&connection);
}

Transaction::~Transaction() {
    // SQLite may already have rolled the transaction back itself (after some I/O or
    // out-of-memory errors); a ROLLBACK then would only fail, so it is skipped.
    if (connection_ != nullptr && connection_->in_transaction()) {
        (void)connection_->execute_batch("ROLLBACK");
    }
}

Result<void> Transaction::commit() {
    Connection* connection = std::exchange(connection_, nullptr);
    auto committed = connection->execute_batch("COMMIT");
    if (!committed && connection->in_transaction()) (void)connection->execute_batch("ROLLBACK");
    return committed;
}

}  // namespace ondrel::storage::sqlite
