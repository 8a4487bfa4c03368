#pragma once
// A transaction that rolls back when it leaves scope without commit(), so an early return on
// an error can never leave half of a multi-statement change behind.
#include "storage/sqlite/connection.hpp"

#include <utility>

namespace ondrel::storage::sqlite {

enum class Begin {
    Deferred,   // takes the write lock at the first write
    Immediate,  // takes the write lock at once: for a transaction that reads and then writes
};

class Transaction {
public:
    static Result<Transaction> begin(Connection& connection, Begin behaviour);

    Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Result<void> commit();

private:
    explicit Transaction(Connection* connection) : connection_(connection) {}
    Connection* connection_;
};

}  // namespace ondrel::storage::sqlite
