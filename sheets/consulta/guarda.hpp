#pragma once
// The read-only guard of a query connection: an SQLite authorizer that refuses every write,
// schema change, pragma, transaction, attachment, read of SQLite's internal tables and the file
// and extension functions, and remembers the first action it refused so the error can name it.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::sheets::consulta {

class RegistroDeNegacao {
public:
    std::optional<std::string> acao() const {
        std::lock_guard lock(mutex_);
        return acao_;
    }
    // Keeps only the first action recorded.
    void registrar(std::string acao) {
        std::lock_guard lock(mutex_);
        if (!acao_) acao_ = std::move(acao);
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> acao_;
};

// Installs the guard (replacing any earlier authorizer) and returns its record, empty.
std::shared_ptr<RegistroDeNegacao> instalar_guarda(storage::sqlite::Connection& db);

}  // namespace ondrel::sheets::consulta
