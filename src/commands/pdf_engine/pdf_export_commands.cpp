// The PDF export commands: a file on disk (document_export_pdf) or the front end's unsaved bytes
// (document_export_pdf_in_memory) become a PDF at outPath; the reply lists the export's warnings.
// Beside them, save-as under another format and the updater's check-now status.
#include "core/tasks/blocking_task.hpp"
#include "src/atualizacao/instalacao.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "render/input/slide_serde.hpp"
#include "serde/serde.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/commands/pdf_engine/pdf_export_commands.hpp"
#include "src/commands/pdf_engine/pdf_export_entry.hpp"
#include "src/commands/pdf_engine/save_as.hpp"
#include "src/commands/pdf_engine/updater_status.hpp"
#include "storage/short_lived_connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::app::commands::pdf_engine_area {
namespace {

namespace fs = std::filesystem;
using serde::Json;
using Connection = storage::sqlite::Connection;
using Outcome = std::expected<Output, std::string>;
using pdf_engine::PdfExportReport;

Json pdf_export_report_json(const PdfExportReport& report) {
    Json warnings = Json::array();
    for (const auto& warning : report.warnings) {
        Json item = Json::object_as_written();
        item.push_member("kind", warning.code);
        item.push_member("detail", warning.message);
        if (warning.location) item.push_member("location", *warning.location);
        warnings.push_back(std::move(item));
    }
    Json divergences = Json::array();
    for (const auto& divergence : report.divergences) divergences.push_back(Json(divergence));
    Json out = Json::object_as_written();
    out.push_member("warnings", std::move(warnings));
    out.push_member("divergences", std::move(divergences));
    return out;
}

template <class Body>
Answer with_export_database(const CommandCall& call, Body body) {
    auto db = call.state<storage::DbState>("db");
    if (!db) return std::unexpected(db.error());
    return tasks::run_blocking_task([folder = docs_area::data_folder(call), db = *db, body = std::move(body)]() -> Outcome {
        return storage::with_short_lived_connection(folder, db, [&](Connection& connection) -> Outcome {
            auto report = body(connection);
            if (!report) return std::unexpected(std::move(report.error()));
            return Output(pdf_export_report_json(*report));
        });
    });
}

Answer document_export_pdf(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto out_path = call.arg<std::string>("outPath");
    if (!out_path) return std::unexpected(out_path.error());
    auto format = call.arg<std::string>("format");
    if (!format) return std::unexpected(format.error());
    auto renderer = call.optional_arg<std::string>("renderer");
    if (!renderer) return std::unexpected(renderer.error());
    auto slides_json = call.optional_arg<Json>("slides");
    if (!slides_json) return std::unexpected(slides_json.error());
    std::optional<render::SlidesEngineInput> slides;
    if (slides_json->has_value()) {
        auto read = render::read_slides_engine_input(**slides_json);
        if (!read) return std::unexpected(call.argument_error("slides", read.error().message()));
        slides = std::move(*read);
    }
    return with_export_database(call, [path = std::move(*path), out = std::move(*out_path), format = std::move(*format),
                                renderer = std::move(*renderer), slides = std::move(slides)](Connection& connection) {
        return pdf_engine::export_document_pdf(fs::path(path), format, renderer, slides ? &*slides : nullptr,
                                               fs::path(out), &connection);
    });
}

Answer document_export_pdf_in_memory(CommandCall& call) {
    auto value = call.arg_value("bytes");
    if (!value) return std::unexpected(value.error());
    auto bytes = serde::from_json<std::vector<std::uint8_t>>(**value);
    if (!bytes) return std::unexpected(call.argument_error("bytes", bytes.error().message()));
    auto out_path = call.arg<std::string>("outPath");
    if (!out_path) return std::unexpected(out_path.error());
    auto format = call.arg<std::string>("format");
    if (!format) return std::unexpected(format.error());
    auto renderer = call.optional_arg<std::string>("renderer");
    if (!renderer) return std::unexpected(renderer.error());
    return with_export_database(call, [content = std::string(bytes->begin(), bytes->end()), out = std::move(*out_path),
                                format = std::move(*format), renderer = std::move(*renderer)](Connection& connection) {
        return pdf_engine::export_in_memory_pdf(content, format, renderer, fs::path(out), &connection);
    });
}

Answer document_save_as(CommandCall& call) {
    auto source = call.arg<std::string>("srcPath");
    if (!source) return std::unexpected(source.error());
    auto destination = call.arg<std::string>("destPath");
    if (!destination) return std::unexpected(destination.error());
    auto format = call.arg<std::string>("format");
    if (!format) return std::unexpected(format.error());
    return tasks::run_blocking_task([source = std::move(*source), destination = std::move(*destination),
                                     format = std::move(*format)]() -> Outcome {
        auto saved = pdf_engine::save_as_export(fs::path(source), fs::path(destination), format);
        if (!saved) return std::unexpected(std::move(saved.error()));
        return Output::null();
    });
}

Answer updater_check_now_cmd(CommandCall& call) {
    const std::string base = atualizacao::servico_de_atualizacao(call.host()).base;
    auto status = with_database(call, [&](Connection& connection) -> storage::StorageResult<Json> {
        const auto s = pdf_engine::updater_status(connection, base, atualizacao::versao_do_app());
        Json out = Json::object_as_written();
        out.push_member("current_version", s.current_version);
        out.push_member("channel", std::string(atualizacao::channel_text(s.channel)));
        out.push_member("endpoint_url", s.endpoint_url);
        out.push_member("last_check_ts", s.last_check_ts ? Json(*s.last_check_ts) : Json());
        out.push_member("last_check_status", s.last_check_status ? Json(*s.last_check_status) : Json());
        return out;
    });
    if (!status) return std::unexpected(status.error());
    return Output(std::move(*status));
}

}  // namespace

void register_pdf_export_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "document_export_pdf", document_export_pdf);
    slots.fill(CommandArea::App, "document_export_pdf_in_memory", document_export_pdf_in_memory);
    slots.fill(CommandArea::App, "updater_check_now_cmd", updater_check_now_cmd);
    slots.fill(CommandArea::App, "document_save_as", document_save_as);
}

}  // namespace ondrel::app::commands::pdf_engine_area
