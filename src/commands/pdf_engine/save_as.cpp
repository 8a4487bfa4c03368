// The CSV reaches the destination through a temporary file and a rename, like every other file the
// suite writes: a failed write leaves a previous file of that name as it was.
#include "src/commands/pdf_engine/save_as.hpp"

#include <fstream>
#include <memory>

#include "core/fs/atomic_write.hpp"
#include "sheets/csv_import.hpp"
#include "sheets/reader/reader.hpp"

namespace ondrel::app::pdf_engine {

namespace {

namespace fs = std::filesystem;

std::expected<std::string, std::string> read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::unexpected("falha ao ler " + path.string() + ": " +
                               std::error_code(errno, std::generic_category()).message());
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::expected<void, std::string> save_first_sheet_as_csv(const fs::path& source, const fs::path& destination) {
    auto bytes = read_whole_file(source);
    if (!bytes) return std::unexpected(bytes.error());
    auto workbook = sheets::reader::read_workbook(std::make_shared<const std::string>(std::move(*bytes)), std::nullopt);
    if (!workbook) return std::unexpected(workbook.error().display());
    if (workbook->sheets.empty()) {
        return std::unexpected("workbook " + source.string() + " não tem nenhuma planilha para exportar.");
    }
    const std::string csv = sheets::sheet_to_csv(workbook->sheets.front(), U',');
    auto written = ondrel::fs::write_file_atomically(destination, csv);
    if (!written) return std::unexpected("falha ao escrever " + destination.string() + ": " + written.error().message());
    return {};
}

}  // namespace

std::expected<void, std::string> save_as_export(const fs::path& source, const fs::path& destination,
                                                std::string_view format) {
    std::string kind(format);
    for (char& c : kind) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (kind == "csv") return save_first_sheet_as_csv(source, destination);
    if (kind == "docx" || kind == "xlsx" || kind == "pptx") {
        std::error_code error;
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
        if (error) {
            return std::unexpected("falha ao copiar " + source.string() + " -> " + destination.string() + ": " +
                                   error.message());
        }
        return {};
    }
    return std::unexpected("formato de exportação não suportado: '" + std::string(format) +
                           "' (suportados: docx, xlsx, pptx, csv)");
}

}  // namespace ondrel::app::pdf_engine
