#include "src/commands/docs/importar_pdf.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/os_error.hpp"
#include "core/tasks/blocking_task.hpp"
#include "docs/model/model_serde.hpp"

namespace ondrel::app::commands {

namespace {

using docs::pdf::PdfError;

std::string_view pdf_error_code(PdfError::Kind kind) {
    switch (kind) {
        case PdfError::Kind::NaoEPdf: return "PDF_NAO_E_PDF";
        case PdfError::Kind::Malformado: return "PDF_MALFORMADO";
        case PdfError::Kind::Senha: return "PDF_SENHA";
        case PdfError::Kind::SenhaErrada: return "PDF_SENHA_ERRADA";
        case PdfError::Kind::SemTexto: return "PDF_SEM_TEXTO";
        case PdfError::Kind::GrandeDemais: return "PDF_GRANDE_DEMAIS";
        case PdfError::Kind::TempoEsgotado: return "PDF_TEMPO_ESGOTADO";
    }
    return "PDF_MALFORMADO";
}

std::string read_error(const std::string& path, int errnum) {
    return "PDF_LEITURA: ler " + path + ": " + os_error_text(errnum);
}

// The whole file, refused past the import's limit before anything is read. The size is checked
// again while reading, so a file that grows, a pipe or a device cannot pass the limit either.
std::expected<std::string, std::string> read_pdf_file(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file) return std::unexpected(read_error(path, errno));
    struct stat info {};
    if (::fstat(::fileno(file.get()), &info) != 0) return std::unexpected(read_error(path, errno));
    if (S_ISDIR(info.st_mode)) return std::unexpected(read_error(path, EISDIR));
    const auto too_large = [] { return pdf_import_error_text(PdfError::grande_demais()); };
    if (static_cast<std::uint64_t>(info.st_size) > docs::pdf::MAX_IMPORT_FILE_BYTES) {
        return std::unexpected(too_large());
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (bytes.size() + got > docs::pdf::MAX_IMPORT_FILE_BYTES) return std::unexpected(too_large());
        bytes.append(buffer, got);
        if (got < sizeof buffer) break;
    }
    if (std::ferror(file.get())) return std::unexpected(read_error(path, errno));
    return bytes;
}

}  // namespace

bool PdfImportProgressGate::should_emit(std::size_t feitas, std::size_t total, Clock::time_point now) {
    if (feitas != total && (now < last_ || now - last_ < kInterval)) return false;
    last_ = now;
    return true;
}

std::string pdf_import_error_text(const PdfError& error) {
    return std::string(pdf_error_code(error.kind())) + ": " + error.message();
}

std::string pdf_import_answer_text(const docs::pdf::PdfImportResult& result) {
    std::string out = "{\"document\":";
    docs::serialize_document(out, result.document);
    serde::Json avisos = serde::Json::array();
    for (const docs::pdf::ImportNote& note : result.warnings) {
        serde::Json aviso = serde::Json::object_as_written();
        aviso.push_member("tipo", note.tipo());
        switch (note.kind) {
            case docs::pdf::ImportNote::Kind::FonteSemUnicode: break;
            case docs::pdf::ImportNote::Kind::ImagensIgnoradas:
            case docs::pdf::ImportNote::Kind::PaginasSemTexto: aviso.push_member("quantidade", note.quantidade); break;
            case docs::pdf::ImportNote::Kind::PaginasCortadas:
                aviso.push_member("convertidas", note.convertidas);
                aviso.push_member("total", note.total);
                break;
        }
        avisos.push_back(std::move(aviso));
    }
    out += ",\"avisos\":";
    serde::write_json(out, avisos);
    out += ",\"paginas\":" + std::to_string(result.page_count) + "}";
    return out;
}

std::expected<docs::pdf::PdfImportResult, std::string> import_pdf_file(const std::string& path,
                                                                       const std::optional<std::string>& password,
                                                                       const docs::pdf::ProgressReporter& progress) {
    auto bytes = read_pdf_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto imported = docs::pdf::import_pdf(*bytes, password, path, progress);
    if (!imported) return std::unexpected(pdf_import_error_text(imported.error()));
    return std::move(*imported);
}

Answer document_import_pdf(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto password = call.optional_arg<std::string>("password");
    if (!password) return std::unexpected(password.error());
    platform::Host& host = call.host();
    auto answer = tasks::run_blocking_task(
        [path = std::move(*path), password = std::move(*password), &host,
         gate = PdfImportProgressGate(PdfImportProgressGate::Clock::now())]() mutable
        -> std::expected<std::string, std::string> {
            const auto progress = [&](std::size_t feitas, std::size_t total) {
                if (!gate.should_emit(feitas, total, PdfImportProgressGate::Clock::now())) return;
                serde::Json payload = serde::Json::object_as_written();
                payload.push_member("feitas", feitas);
                payload.push_member("total", total);
                host.emit("pdf-import-progress", payload);
            };
            auto imported = import_pdf_file(path, password, progress);
            if (!imported) return std::unexpected(std::move(imported.error()));
            return pdf_import_answer_text(*imported);
        });
    if (!answer) return std::unexpected(std::move(answer.error()));
    return Output::json_text(std::move(*answer));
}

}  // namespace ondrel::app::commands
