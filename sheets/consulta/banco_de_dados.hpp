#pragma once
// The data database every outside source becomes, whoever reads the source: `__dados_base` with
// one untyped column per field position named by its letters, the view `dados` that adds the
// header names as aliases of those letters, and `__ambiguos` listing the header names that more
// than one column could claim. Rows go through one prepared insert inside one transaction, with no
// journal and no syncing: the file is a cache, rebuilt on failure and never repaired.
#include "sheets/consulta/registros.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/cell.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ondrel::sheets::consulta {

// The control's cancel flag is read once per this many rows stored.
inline constexpr std::uint64_t kIntervaloDoCancelamento = 4096;

class EscritorDeDados {
public:
    // Replaces `destino` with a new data database of `colunas` letter columns (0 counts as 1).
    // With `cabecalho`, the column plan of those cells gives the view's aliases and the ambiguous
    // names. SQLite failures read as the CSV loader's ("falha no banco temporário: ...", disk full).
    static std::expected<EscritorDeDados, CsvImportError> criar(const std::filesystem::path& destino,
                                                                std::uint64_t colunas,
                                                                const std::vector<CellValue>* cabecalho);
    EscritorDeDados(EscritorDeDados&&) noexcept;
    EscritorDeDados& operator=(EscritorDeDados&&) noexcept;
    ~EscritorDeDados();

    // Stores one record: cells past the width are dropped, missing ones are NULL, and a record
    // without cells is skipped. Before the first row and after every 4,096th the cancel flag is
    // read; `progresso` then holds the rows stored so far.
    std::expected<void, CsvImportError> inserir(std::span<const CellValue> celulas, const ControleDaConsulta& controle);
    // Commits the rows; the database is complete only after this.
    std::expected<void, CsvImportError> concluir();

    std::uint64_t colunas() const;
    std::uint64_t inseridas() const;
    // The aliases the view offers, in its order.
    const std::vector<std::string>& cabecalhos() const;

private:
    struct Estado;
    explicit EscritorDeDados(std::unique_ptr<Estado> estado);
    std::unique_ptr<Estado> estado_;
};

}  // namespace ondrel::sheets::consulta
