#pragma once
// The PDF import command: the file read under the import's size limit, converted on the blocking
// pool, its progress sent to every window at most once per 100 ms (and always for the last page),
// and every failure answered as one text led by its code.
#include <chrono>
#include <cstddef>
#include <string>

#include "docs/pdf/importacao.hpp"
#include "src/commands/dispatcher.hpp"

namespace ondrel::app::commands {

// When the progress of one import goes out: never sooner than 100 ms after the last event (or the
// command's start), except the last page's, which always goes out.
class PdfImportProgressGate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{100};

    explicit PdfImportProgressGate(Clock::time_point start) : last_(start) {}
    bool should_emit(std::size_t feitas, std::size_t total, Clock::time_point now);

private:
    Clock::time_point last_;
};

// "{code}: {message}" of a failed import.
std::string pdf_import_error_text(const docs::pdf::PdfError& error);
// The answer: {"document": …, "avisos": […], "paginas": n}, keys in that order.
std::string pdf_import_answer_text(const docs::pdf::PdfImportResult& result);
// Reads the file and imports it; `progress` gets (pages done, total) after every page.
std::expected<docs::pdf::PdfImportResult, std::string> import_pdf_file(const std::string& path,
                                                                       const std::optional<std::string>& password,
                                                                       const docs::pdf::ProgressReporter& progress);

Answer document_import_pdf(CommandCall& call);

}  // namespace ondrel::app::commands
