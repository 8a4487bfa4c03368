#include "storage/storage_error.hpp"

namespace ondrel::storage {

namespace {
const sqlite::Error kNoSqliteCause(0, "");
}

StorageError StorageError::open(std::string path, sqlite::Error cause) {
    std::string text = cause.message();
    return StorageError(Kind::Open, std::move(path), std::move(text), std::move(cause));
}

StorageError StorageError::create_data_dir(std::string path, std::string io_error) {
    return StorageError(Kind::CreateDataDir, std::move(path), std::move(io_error), kNoSqliteCause);
}

StorageError StorageError::pragma(std::string pragma, sqlite::Error cause) {
    std::string text = cause.message();
    return StorageError(Kind::Pragma, std::move(pragma), std::move(text), std::move(cause));
}

StorageError StorageError::migrations(std::string runner_error) {
    return StorageError(Kind::Migrations, {}, std::move(runner_error), kNoSqliteCause);
}

StorageError StorageError::query(sqlite::Error cause) {
    std::string text = cause.message();
    return StorageError(Kind::Query, {}, std::move(text), std::move(cause));
}

StorageError StorageError::serialization(std::string json_error) {
    return StorageError(Kind::Serialization, {}, std::move(json_error), kNoSqliteCause);
}

StorageError StorageError::invalid_data(std::string message) {
    return StorageError(Kind::InvalidData, {}, std::move(message), kNoSqliteCause);
}

std::string StorageError::message() const {
    switch (kind_) {
    case Kind::Open: return "falha ao abrir conexão SQLite em " + subject_ + ": " + cause_;
    case Kind::CreateDataDir: return "falha ao criar diretório de dados " + subject_ + ": " + cause_;
    case Kind::Pragma: return "falha ao aplicar PRAGMA " + subject_ + ": " + cause_;
    case Kind::Migrations: return "falha ao rodar migrations: " + cause_;
    case Kind::Query: return "erro de consulta SQL: " + cause_;
    case Kind::Serialization: return "erro de serialização/deserialização: " + cause_;
    case Kind::InvalidData: return "dados inválidos: " + cause_;
    }
    return cause_;
}

}  // namespace ondrel::storage
