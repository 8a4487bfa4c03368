// The word processor's conversions: HTML, RTF and Markdown files brought in (optionally written at
// once as a .docx), a saved .docx exported to HTML, RTF, ODT and Markdown, Markdown and plain-text
// files opened and saved with their pictures and encodings, and the losses a save would cause.
// The saves over a file the user edits keep its previous content as a version.
#include "core/fs/atomic_write.hpp"
#include "core/tasks/blocking_task.hpp"
#include "docs/convert/html_export.hpp"
#include "docs/convert/html_import.hpp"
#include "docs/convert/loss_report.hpp"
#include "docs/convert/odt_export.hpp"
#include "docs/convert/plaintext.hpp"
#include "docs/convert/rtf.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/markdown/conversion_files.hpp"
#include "docs/markdown/markdown_import.hpp"
#include "docs/model/model_serde.hpp"
#include "serde/serde.hpp"
#include "src/commands/docs/docs_commands.hpp"
#include "src/historico_de_versoes/captura.hpp"

namespace ondrel::app::commands::docs_area {
namespace {

namespace fs = std::filesystem;
namespace md = ondrel::docs::markdown;
namespace convert = ondrel::docs::convert;
using serde::Json;
using Outcome = std::expected<Output, std::string>;

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// The folder a Markdown file's relative pictures are read from ("." for a bare file name).
std::optional<fs::path> markdown_base_folder(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The source file and the file to write, as the imports (outPath optional) and exports read them.
struct FilePair {
    std::string path;
    std::optional<std::string> out_path;
};

std::expected<FilePair, std::string> file_pair(const CommandCall& call, bool out_required) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    if (out_required) {
        auto out_path = call.arg<std::string>("outPath");
        if (!out_path) return std::unexpected(out_path.error());
        return FilePair{std::move(*path), std::move(*out_path)};
    }
    auto out_path = call.optional_arg<std::string>("outPath");
    if (!out_path) return std::unexpected(out_path.error());
    return FilePair{std::move(*path), std::move(*out_path)};
}

Outcome answer_document(const docs::Document& document, const std::optional<std::string>& out_path) {
    if (out_path) {
        if (auto written = md::write_docx_file(*out_path, document); !written) return std::unexpected(written.error());
    }
    return document_output(document);
}

// HTML and RTF imports differ only by their converter.
template <docs::Document (*Convert)(std::string_view)>
Answer import_text_document(CommandCall& call) {
    auto files = file_pair(call, false);
    if (!files) return std::unexpected(files.error());
    return tasks::run_blocking_task([files = std::move(*files)]() -> Outcome {
        auto text = md::read_utf8_file(files.path, kUnbounded);
        if (!text) return std::unexpected(std::move(text.error()));
        return answer_document(Convert(*text), files.out_path);
    });
}

Answer document_import_markdown(CommandCall& call) {
    auto files = file_pair(call, false);
    if (!files) return std::unexpected(files.error());
    return tasks::run_blocking_task([files = std::move(*files)]() -> Outcome {
        auto text = md::read_utf8_file(files.path, md::kMarkdownFileMaxBytes);
        if (!text) return std::unexpected(std::move(text.error()));
        // The pictures belong to the document written at outPath when there is one.
        auto imported = md::markdown_to_document(*text, markdown_base_folder(files.path),
                                                 files.out_path.value_or(files.path));
        if (!imported) return std::unexpected(imported.error().message());
        return answer_document(imported->document, files.out_path);
    });
}

Json warnings_json(const std::vector<md::MarkdownImportWarning>& warnings) {
    Json list = Json::array();
    for (const md::MarkdownImportWarning& warning : warnings) {
        Json item = Json::object_as_written();
        const bool remote = warning.kind == md::MarkdownWarningKind::ImagemRemota;
        item.push_member("tipo", remote ? "imagem_remota" : "imagem_ausente");
        item.push_member(remote ? "url" : "caminho", warning.source);
        list.push_back(std::move(item));
    }
    return list;
}

Answer docs_open_markdown(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        auto bytes = md::read_file_bounded(path, md::kMarkdownFileMaxBytes);
        if (!bytes) return std::unexpected("falha ao ler " + path + ": " + bytes.error().cause(md::kMarkdownFileMaxBytes));
        const convert::DecodedText decoded = convert::decode_text_bytes(*bytes);
        auto imported = md::markdown_to_document(decoded.text, markdown_base_folder(path), path);
        if (!imported) return std::unexpected(imported.error().message());
        return Output::json_text("{\"document\":" + document_json(imported->document) +
                                 ",\"avisos\":" + serde::to_json_text(warnings_json(imported->warnings)) + "}");
    });
}

Answer docs_markdown_to_document(CommandCall& call) {
    auto text = call.arg<std::string>("text");
    if (!text) return std::unexpected(text.error());
    auto imported = md::markdown_to_document(*text, std::nullopt, "");
    if (!imported) return std::unexpected(imported.error().message());
    return document_output(imported->document);
}

// The HTML, RTF and ODT exports: the saved file converted whole and written at outPath.
using ExportBody = std::expected<std::string, std::string> (*)(const docs::Document&);

template <ExportBody Convert>
Answer export_document(CommandCall& call) {
    auto files = file_pair(call, true);
    if (!files) return std::unexpected(files.error());
    return tasks::run_blocking_task([files = std::move(*files)]() -> Outcome {
        auto parsed = md::load_docx_for_export(files.path);
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        auto content = Convert(parsed->document);
        if (!content) return std::unexpected(std::move(content.error()));
        const std::string& out_path = *files.out_path;
        auto written = ondrel::fs::write_file_atomically(out_path, *content);
        if (!written) return std::unexpected("gravar " + out_path + ": " + written.error().message());
        return Output::null();
    });
}

std::expected<std::string, std::string> html_page(const docs::Document& document) {
    return convert::document_to_html(document);
}
std::expected<std::string, std::string> rtf_text(const docs::Document& document) {
    return convert::document_to_rtf(document);
}
std::expected<std::string, std::string> odt_package(const docs::Document& document) {
    auto package = convert::document_to_odt(document);
    if (!package) return std::unexpected(package.error().message());
    return std::move(*package);
}

Answer document_export_markdown(CommandCall& call) {
    auto files = file_pair(call, true);
    if (!files) return std::unexpected(files.error());
    return tasks::run_blocking_task([files = std::move(*files)]() -> Outcome {
        auto parsed = md::load_docx_for_export(files.path);
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        const auto& media = parsed->media_bytes;
        const md::ImageBytes lookup = [&media](std::string_view id) -> std::optional<std::string> {
            if (const auto found = media.find(std::string(id)); found != media.end()) return found->second;
            return docs::find_image_bytes(id);
        };
        auto losses = md::write_markdown_file(*files.out_path, parsed->document, lookup, false);
        if (!losses) return std::unexpected(std::move(losses.error()));
        return Output::null();
    });
}

historico::ContextoDoHistorico history_of(const CommandCall& call) {
    return {.pasta_de_dados = data_folder(call), .portatil = portable_mode(call)};
}

Json names_json(const std::vector<std::string>& names) {
    Json list = Json::array();
    for (const std::string& name : names) list.push_back(Json(name));
    return list;
}

Answer docs_save_markdown(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto document = call.record_arg<docs::Document>("document");
    if (!document) return std::unexpected(document.error());
    return tasks::run_blocking_task(
        [history = history_of(call), path = std::move(*path), document = std::move(*document)]() -> Outcome {
            // Pictures come from the process's store: the cache, pasted pictures, or their source file.
            const md::ImageBytes lookup = [](std::string_view id) { return docs::find_image_bytes(id); };
            auto losses = historico::salvar_com_historico(history, fs::path(path), [&] {
                return md::write_markdown_file(path, document, lookup, true);
            });
            if (!losses) return std::unexpected(std::move(losses.error()));
            return Output(names_json(convert::markdown_loss_names(*losses)));
        });
}

Answer docs_open_plaintext(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        auto bytes = md::read_file_bounded(path, kUnbounded);
        if (!bytes) return std::unexpected("falha ao ler " + path + ": " + bytes.error().cause(kUnbounded));
        const convert::PlainTextDocument opened = convert::plaintext_to_document(*bytes);
        return Output::json_text("{\"document\":" + document_json(opened.document) +
                                 ",\"formato\":" + serde::to_json(opened.formato) + "}");
    });
}

Answer docs_save_plaintext(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto document = call.record_arg<docs::Document>("document");
    if (!document) return std::unexpected(document.error());
    auto formato = call.record_arg<convert::FormatoDeTexto>("formato");
    if (!formato) return std::unexpected(formato.error());
    return tasks::run_blocking_task([history = history_of(call), path = std::move(*path),
                                     document = std::move(*document), formato = *formato]() -> Outcome {
        auto saved = historico::salvar_com_historico(history, fs::path(path), [&]() -> std::expected<void, std::string> {
            const std::string bytes = convert::document_to_plaintext(document, formato.crlf, formato.codificacao);
            auto written = ondrel::fs::write_file_atomically(path, bytes);
            if (!written) return std::unexpected("gravar " + path + ": " + written.error().message());
            return {};
        });
        if (!saved) return std::unexpected(std::move(saved.error()));
        return Output::null();
    });
}

Answer docs_markdown_losses(CommandCall& call) {
    auto document = call.record_arg<docs::Document>("document");
    if (!document) return std::unexpected(document.error());
    auto alvo = call.arg<std::string>("alvo");
    if (!alvo) return std::unexpected(alvo.error());
    return Output(names_json(convert::loss_names_for(*document, *alvo)));
}

}  // namespace

void register_conversion_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "document_import_html", import_text_document<&convert::html_to_document>);
    slots.fill(CommandArea::Docs, "document_import_rtf", import_text_document<&convert::rtf_to_document>);
    slots.fill(CommandArea::Docs, "document_import_markdown", document_import_markdown);
    slots.fill(CommandArea::Docs, "docs_open_markdown", docs_open_markdown);
    slots.fill(CommandArea::Docs, "docs_markdown_to_document", docs_markdown_to_document);
    slots.fill(CommandArea::Docs, "document_export_html", export_document<&html_page>);
    slots.fill(CommandArea::Docs, "document_export_rtf", export_document<&rtf_text>);
    slots.fill(CommandArea::Docs, "document_export_odt", export_document<&odt_package>);
    slots.fill(CommandArea::Docs, "document_export_markdown", document_export_markdown);
    slots.fill(CommandArea::Docs, "docs_save_markdown", docs_save_markdown);
    slots.fill(CommandArea::Docs, "docs_open_plaintext", docs_open_plaintext);
    slots.fill(CommandArea::Docs, "docs_save_plaintext", docs_save_plaintext);
    slots.fill(CommandArea::Docs, "docs_markdown_losses", docs_markdown_losses);
}

}  // namespace ondrel::app::commands::docs_area
