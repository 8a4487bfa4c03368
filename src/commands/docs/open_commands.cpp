// Opening word-processor documents: a file (with or without a password check), a template, a
// built-in template, a new empty document; telling a file's format; resolving the style cascade
// of a style list the front end edited.
#include "core/fs/file_robustness.hpp"
#include "core/tasks/blocking_task.hpp"
#include "docs/api/builtin_templates.hpp"
#include "docs/api/detect_format.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/protected_open.hpp"
#include "docs/model/model_serde.hpp"
#include "docs/styles/builtin_styles.hpp"
#include "docs/styles/style_cascade.hpp"
#include "src/commands/docs/docs_commands.hpp"

namespace ondrel::app::commands::docs_area {
namespace {

namespace fs = std::filesystem;
namespace api = ondrel::docs::api;
using Connection = storage::sqlite::Connection;
using Outcome = std::expected<Output, std::string>;

Answer open_docx(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return with_own_database(call, [path = std::move(*path)](Connection& connection) -> Outcome {
        auto document = api::open_docx(fs::path(path), &connection);
        if (!document) return std::unexpected(document.error().message());
        return document_output(*document);
    });
}

Answer open_document_with_password(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto password = call.arg<std::string>("password");
    if (!password) return std::unexpected(password.error());
    // Before any lock: an encrypted package is refused with its own instructions.
    auto encrypted = ondrel::fs::is_encrypted_ooxml(fs::path(*path));
    if (!encrypted) return std::unexpected(encrypted.error().message());
    if (*encrypted) return std::unexpected(api::encrypted_package_text(*path));
    return with_own_database(call, [path = std::move(*path), password = std::move(*password)](
                                        Connection& connection) -> Outcome {
        auto document = api::open_docx(fs::path(path), &connection);
        if (!document) return std::unexpected(document.error().message());
        auto write_protected = api::check_open_password(*document, password);
        if (!write_protected) return std::unexpected(std::move(write_protected.error()));
        std::string out = "{\"document\":";
        out += document_json(*document);
        out += ",\"was_write_protected\":";
        out += *write_protected ? "true" : "false";
        out += '}';
        return Output::json_text(std::move(out));
    });
}

Answer docs_open_template(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        auto document = api::open_docx_template(fs::path(path));
        if (!document) return std::unexpected("falha ao ler template " + path + ": " + document.error().message());
        return document_output(*document);
    });
}

Answer docs_abrir_modelo_embutido(CommandCall& call) {
    auto id = call.arg<std::string>("id");
    if (!id) return std::unexpected(id.error());
    return tasks::run_blocking_task([id = std::move(*id)]() -> Outcome {
        auto document = api::open_builtin_template(id);
        if (!document) return std::unexpected(document.error().message());
        std::string out = "{\"document\":";
        out += document_json(*document);
        out += ",\"chave\":";
        out += serde::to_json_text(serde::Json(api::builtin_template_key(id)));
        out += '}';
        return Output::json_text(std::move(out));
    });
}

Answer new_document(CommandCall& call) {
    auto family = call.optional_arg<std::string>("fontFamily");
    if (!family) return std::unexpected(family.error());
    auto size = call.optional_arg<std::uint32_t>("fontSizePt");
    if (!size) return std::unexpected(size.error());
    // A new window starts with one empty paragraph and nothing else.
    docs::Document document;
    document.blocks.push_back(docs::Block{docs::Paragraph{}});
    docs::styles::apply_new_document_font(document, *family, *size);
    return document_output(document);
}

Answer document_detect_format(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto format = api::detect_document_format(fs::path(*path));
    if (!format) return std::unexpected(std::move(format.error()));
    return serde::Json(std::string(api::document_format_name(*format)));
}

Answer docs_resolve_style_cascade(CommandCall& call) {
    auto value = call.arg_value("styles");
    if (!value) return std::unexpected(value.error());
    auto styles = docs::deserialize_style_definitions(**value);
    if (!styles) return std::unexpected(call.argument_error("styles", styles.error().message()));
    std::string out;
    out.reserve(128);
    docs::serialize_style_format(out, docs::styles::resolve_style_cascade(*styles));
    return Output::json_text(std::move(out));
}

}  // namespace

void register_open_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "open_docx", open_docx);
    slots.fill(CommandArea::Docs, "open_document_with_password", open_document_with_password);
    slots.fill(CommandArea::Docs, "docs_open_template", docs_open_template);
    slots.fill(CommandArea::Docs, "docs_abrir_modelo_embutido", docs_abrir_modelo_embutido);
    slots.fill(CommandArea::Docs, "new_document", new_document);
    slots.fill(CommandArea::Docs, "document_detect_format", document_detect_format);
    slots.fill(CommandArea::Docs, "docs_resolve_style_cascade", docs_resolve_style_cascade);
}

}  // namespace ondrel::app::commands::docs_area
