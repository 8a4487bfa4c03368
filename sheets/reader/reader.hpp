#pragma once
// Opening an .xlsx, .xlsm or .xltx package into the workbook model. The whole file is in memory;
// nothing is read from disk. A full open reads every sheet on worker threads; a progressive open
// reads one sheet and leaves a placeholder (rows not loaded) at every other position.
//
// The open refuses rather than lose content: a package that is not a ZIP, a malformed cell block
// or a part over the decompression ceiling ends it with its own text, and the caller's file is
// never touched. Pieces that only decorate (styles) degrade with a warning and an item in the
// fidelity report of the calling thread, which also receives the items the sheet workers record.
#include "core/result.hpp"
#include "sheets/model/workbook.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets::reader {

struct SheetReadError {
    enum class Kind : std::uint8_t { ReaderOpenFailure, ReadFailure, FeatureLoss };

    Kind kind = Kind::ReaderOpenFailure;
    std::string text;     // ReaderOpenFailure
    std::string sheet;    // ReadFailure
    std::string message;  // ReadFailure
    std::string feature;  // FeatureLoss
    std::string part;     // FeatureLoss
    std::string detail;   // FeatureLoss

    static SheetReadError reader_open_failure(std::string text);
    static SheetReadError read_failure(std::string sheet, std::string message);
    static SheetReadError feature_loss(std::string feature, std::string part, std::string detail);

    // "falha ao abrir .xlsx via leitor de células: {text}", "falha ao ler planilha {sheet}:
    // {message}", or the "BUG-299: ..." refusal naming the feature, the part and the detail.
    std::string display() const;
    bool operator==(const SheetReadError&) const = default;
};

inline constexpr std::string_view kWorkerPanicText = "thread de parsing de aba panicou (arquivo possivelmente corrompido)";

// The whole workbook (only_sheet absent) or one sheet with placeholders at the other positions.
Result<Workbook, SheetReadError> read_workbook(std::shared_ptr<const std::string> package_bytes,
                                               std::optional<std::size_t> only_sheet);

// The sheet a progressive open reads first: the visible active tab, else 0. Never fails.
std::size_t initial_sheet_index(std::shared_ptr<const std::string> package_bytes);

// A sheet whose rows are not read yet: its name and state only.
Sheet placeholder_sheet(std::size_t position, std::string name, const std::vector<SheetVisibility>& states);

}  // namespace ondrel::sheets::reader
