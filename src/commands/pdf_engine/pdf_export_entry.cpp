// The PDF reaches the output path through a temporary file beside it and a rename, so a failed
// write leaves a previous PDF of that name intact. Running out of memory during an export is
// answered as an error instead of ending the process; nothing is written then.
#include "src/commands/pdf_engine/pdf_export_entry.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <new>

#include "core/fs/atomic_write.hpp"
#include "docs/api/open_docx.hpp"
#include "src/commands/pdf_engine/document_pdf.hpp"
#include "src/commands/pdf_engine/presentation_pdf.hpp"
#include "src/commands/pdf_engine/workbook_pdf.hpp"
#include "src/pdf_export/docs_renderer.hpp"

namespace ondrel::app::pdf_engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSlidesNeedEngine =
    "o PDF do Sornel sai pelo motor de render ('engine') e exige a entrada do motor de slides; o legado só existe "
    "para 'docs' e 'sheets' (formato pedido: 'pptx')";
constexpr std::string_view kSlidesInputMissing = "o PDF do Sornel exige a entrada do motor de slides";
constexpr std::string_view kOutOfMemory = "memória insuficiente para exportar o PDF";

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view extension_for(std::string_view kind) {
    if (kind == "docs") return "docx";
    if (kind == "sheets") return "xlsx";
    return "pptx";
}

fs::path temporary_copy_path(std::string_view extension) {
    static std::atomic<std::uint64_t> serial{0};
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count(), 0);
    std::error_code ignored;
    const fs::path folder = fs::temp_directory_path(ignored);
    return folder / ("ondrel-export-" + std::to_string(::getpid()) + "-" + std::to_string(nanos) + "-" +
                     std::to_string(serial.fetch_add(1)) + "." + std::string(extension));
}

std::expected<void, std::string> write_pdf_file(const fs::path& out_path, std::string_view bytes) {
    auto written = ondrel::fs::write_file_atomically(out_path, bytes);
    if (!written) return std::unexpected(pdf_file_write_error(out_path, written.error().message()));
    return {};
}

std::expected<ExportedPdf, std::string> export_sheets_file(const fs::path& source_path,
                                                           const std::optional<std::string>& shown_path,
                                                           storage::sqlite::Connection* db) {
    try {
        auto pdf = export_workbook_pdf(source_path, shown_path, db);
        if (!pdf) return std::unexpected(std::move(pdf.error()));
        return ExportedPdf{std::move(pdf->pdf), {std::move(pdf->warnings), {}}};
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kOutOfMemory));
    }
}

// Removes the temporary copy when the export ends, however it ends.
struct TemporaryCopy {
    fs::path path;
    ~TemporaryCopy() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

}  // namespace

std::expected<std::string, std::string> parse_pdf_export_format(std::string_view format) {
    const std::string kind = ascii_lower(format);
    if (kind == "docs" || kind == "sheets") return kind;
    if (kind == "pptx" || kind == "slides") return std::string("pptx");
    return std::unexpected("formato de export PDF não suportado: '" + kind + "' (suportados: docs, sheets, pptx)");
}

std::expected<bool, std::string> choose_pdf_renderer(const std::optional<std::string>& renderer, std::string_view kind,
                                                     bool has_slides_input) {
    if (kind == "pptx") {
        if (has_slides_input) return true;
        return std::unexpected(std::string(kSlidesNeedEngine));
    }
    const bool engine = renderer && ascii_lower(*renderer) == "engine";
    if (kind == "docs") return engine;
    if (!engine) return false;
    return std::unexpected("o renderer 'engine' só suporta 'docs', e 'pptx' com a entrada do motor de slides (formato "
                           "pedido: '" + std::string(kind) + "')");
}

std::string pdf_file_write_error(const fs::path& path, std::string_view error) {
    return "falha ao escrever '" + path.string() + "': " + std::string(error);
}

std::expected<ExportedPdf, std::string> export_pdf(const fs::path& source_path, std::string_view kind, bool use_engine,
                                                   const render::SlidesEngineInput* slides,
                                                   storage::sqlite::Connection* db) {
    if (kind == "docs") {
        auto document = docs::api::open_docx(source_path, db);
        if (!document) return std::unexpected(document.error().message());
        try {
            if (use_engine) {
                auto pdf = export_document_engine_pdf(*document);
                if (!pdf) return std::unexpected(std::move(pdf.error()));
                return ExportedPdf{std::move(pdf->bytes), {{}, std::move(pdf->divergences)}};
            }
            auto pdf = pdf_export::export_docs_pdf(*document);
            return ExportedPdf{std::move(pdf.bytes), {std::move(pdf.warnings), {}}};
        } catch (const std::bad_alloc&) {
            return std::unexpected(std::string(kOutOfMemory));
        }
    }
    if (kind == "sheets") return export_sheets_file(source_path, source_path.string(), db);
    if (slides == nullptr) return std::unexpected(std::string(kSlidesInputMissing));
    try {
        auto pdf = export_presentation_pdf(source_path, *slides);
        if (!pdf) return std::unexpected(std::move(pdf.error()));
        return ExportedPdf{std::move(pdf->bytes), {{}, std::move(pdf->divergences)}};
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kOutOfMemory));
    }
}

std::expected<PdfExportReport, std::string> export_document_pdf(const fs::path& source_path, std::string_view format,
                                                                const std::optional<std::string>& renderer,
                                                                const render::SlidesEngineInput* slides,
                                                                const fs::path& out_path,
                                                                storage::sqlite::Connection* db) {
    const auto kind = parse_pdf_export_format(format);
    if (!kind) return std::unexpected(kind.error());
    const auto engine = choose_pdf_renderer(renderer, *kind, slides != nullptr);
    if (!engine) return std::unexpected(engine.error());
    auto exported = export_pdf(source_path, *kind, *engine, slides, db);
    if (!exported) return std::unexpected(std::move(exported.error()));
    if (auto written = write_pdf_file(out_path, exported->bytes); !written) return std::unexpected(written.error());
    return std::move(exported->report);
}

std::expected<PdfExportReport, std::string> export_in_memory_pdf(std::string_view content, std::string_view format,
                                                                 const std::optional<std::string>& renderer,
                                                                 const fs::path& out_path,
                                                                 storage::sqlite::Connection* db) {
    const auto kind = parse_pdf_export_format(format);
    if (!kind) return std::unexpected(kind.error());
    if (content.empty()) return std::unexpected(std::string("conteúdo vazio: nada para exportar em PDF"));
    const auto engine = choose_pdf_renderer(renderer, *kind, false);
    if (!engine) return std::unexpected(engine.error());

    const TemporaryCopy copy{temporary_copy_path(extension_for(*kind))};
    {
        std::ofstream out(copy.path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            return std::unexpected("falha ao gravar conteúdo temporário: " + std::error_code(errno, std::generic_category()).message());
        }
    }
    // A workbook's &F and &Z codes must not print the temporary copy's made-up name, and the copy
    // is no recent document of the user's.
    auto exported = *kind == "sheets" ? export_sheets_file(copy.path, std::nullopt, nullptr)
                                      : export_pdf(copy.path, *kind, *engine, nullptr, db);
    if (!exported) return std::unexpected(std::move(exported.error()));
    if (auto written = write_pdf_file(out_path, exported->bytes); !written) return std::unexpected(written.error());
    return std::move(exported->report);
}

}  // namespace ondrel::app::pdf_engine
