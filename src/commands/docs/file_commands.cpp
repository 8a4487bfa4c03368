// Commands that read a document's file or the picture store rather than the front end's model:
// the personal data of the core properties, pictures pasted into a document, the fonts a package
// embeds, its font-embedding setting and the building blocks of its glossary.
#include <fstream>
#include <iterator>

#include "core/fs/file_robustness.hpp"
#include "core/tasks/blocking_task.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/api/embedded_fonts.hpp"
#include "docs/api/inspect_document.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/image/image_registration.hpp"
#include "docs/reader/glossary_reader.hpp"
#include "serde/serde.hpp"
#include "src/commands/docs/docs_commands.hpp"

namespace ondrel::app::commands::docs_area {
namespace {

namespace fs = std::filesystem;
namespace api = ondrel::docs::api;
using serde::Json;
using Outcome = std::expected<Output, std::string>;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

Answer docs_inspect_document(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        auto inspection = api::inspect_document(fs::path(path));
        if (!inspection) return std::unexpected(std::move(inspection.error()));
        const auto& f = inspection->fields;
        Json out = Json::object_as_written();
        out.push_member("creator", optional_text(f.creator));
        out.push_member("last_modified_by", optional_text(f.last_modified_by));
        out.push_member("title", optional_text(f.title));
        out.push_member("subject", optional_text(f.subject));
        out.push_member("keywords", optional_text(f.keywords));
        out.push_member("description", optional_text(f.description));
        out.push_member("revision", optional_text(f.revision));
        out.push_member("has_pii", inspection->has_pii);
        return Output(std::move(out));
    });
}

Answer register_docx_image(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto value = call.arg_value("bytes");
    if (!value) return std::unexpected(value.error());
    auto bytes = serde::from_json<std::vector<std::uint8_t>>(**value);
    if (!bytes) return std::unexpected(call.argument_error("bytes", bytes.error().message()));
    auto mime = call.arg<std::string>("mime");
    if (!mime) return std::unexpected(mime.error());
    auto registered = docs::register_docx_image(*path, std::string(bytes->begin(), bytes->end()), *mime);
    if (!registered) return std::unexpected(registered.error().message());
    Json out = Json::object_as_written();
    out.push_member("image_id", registered->image_id);
    out.push_member("mime_type", registered->mime_type);
    return out;
}

Answer read_docx_image(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto image_id = call.arg<std::string>("imageId");
    if (!image_id) return std::unexpected(image_id.error());
    auto bytes = docs::read_docx_image_bytes(*path, *image_id);
    if (!bytes) return std::unexpected("imagem não encontrada no cache: path=" + *path + ", image_id=" + *image_id);
    return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

// The fonts as JSON text: a font file is a long array of numbers, written straight out rather
// than as one value node per byte.
std::string fonts_json(const std::vector<api::EmbeddedFont>& fonts) {
    std::string out = "[";
    for (const api::EmbeddedFont& font : fonts) {
        if (out.size() > 1) out += ',';
        out += "{\"name\":" + serde::to_json_text(Json(font.name));
        out += ",\"variant\":" + serde::to_json_text(Json(font.variant));
        out += ",\"format\":\"" + std::string(api::embedded_font_format_name(font.format)) + "\",\"data\":[";
        for (std::size_t i = 0; i < font.data.size(); ++i) {
            if (i > 0) out += ',';
            out += std::to_string(static_cast<unsigned char>(font.data[i]));
        }
        out += "]}";
    }
    out += ']';
    return out;
}

Answer read_docx_embedded_fonts(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        auto fonts = api::read_docx_embedded_fonts(fs::path(path));
        if (!fonts) return std::unexpected(std::move(fonts.error()));
        return Output::json_text(fonts_json(*fonts));
    });
}

Answer docs_read_embed_fonts_option(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        return Output::json_text(serde::to_json(api::read_embed_fonts_flags_of_file(fs::path(path))));
    });
}

Json glossary_json(const std::vector<ondrel::docs::reader::GlossaryEntry>& entries) {
    Json out = Json::array();
    for (const auto& entry : entries) {
        Json paragraphs = Json::array();
        for (const auto& runs : entry.paragrafos) {
            Json paragraph = Json::array();
            for (const auto& run : runs) {
                Json item = Json::object_as_written();
                item.push_member("text", run.text);
                if (run.bold) item.push_member("bold", true);
                if (run.italic) item.push_member("italic", true);
                if (run.underline) item.push_member("underline", true);
                paragraph.push_back(std::move(item));
            }
            paragraphs.push_back(std::move(paragraph));
        }
        Json object = Json::object_as_written();
        object.push_member("nome", entry.nome);
        object.push_member("paragrafos", std::move(paragraphs));
        out.push_back(std::move(object));
    }
    return out;
}

// An unreadable file, one above the open size limit or one that is no package answers [].
Answer docs_glossario(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    return tasks::run_blocking_task([path = std::move(*path)]() -> Outcome {
        std::string bytes;
        if (fs::is_regular_file(path) && ondrel::fs::check_file_size_limit(path, api::kOpenSizeLimit)) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return Output(glossary_json(ondrel::docs::reader::read_glossary_part(bytes)));
    });
}

}  // namespace

void register_file_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Docs, "docs_inspect_document", docs_inspect_document);
    slots.fill(CommandArea::Docs, "register_docx_image", register_docx_image);
    slots.fill(CommandArea::Docs, "read_docx_image", read_docx_image);
    slots.fill(CommandArea::Docs, "read_docx_embedded_fonts", read_docx_embedded_fonts);
    slots.fill(CommandArea::Docs, "docs_read_embed_fonts_option", docs_read_embed_fonts_option);
    slots.fill(CommandArea::Docs, "docs_glossario", docs_glossario);
}

}  // namespace ondrel::app::commands::docs_area
