#include "docs/convert/odt_export.hpp"

#include <algorithm>

#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"

namespace ondrel::docs::convert {

namespace {

constexpr std::string_view kMimetype = "application/vnd.oasis.opendocument.text";

constexpr std::string_view kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// The table namespace is declared because tables are written with their cells' text.
constexpr std::string_view kContentHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">\n"
    " <office:body>\n"
    "  <office:text>\n";

constexpr std::string_view kContentTail = "  </office:text>\n </office:body>\n</office:document-content>\n";

std::string runs_text(const std::vector<Run>& runs) {
    std::string text;
    for (const Run& run : runs) text += run.text;
    return escape_odt_text(text);
}

void write_odt_blocks(std::string& out, const std::vector<Block>& blocks, const std::string& indent);

void write_odt_table(std::string& out, const Table& table, const std::string& indent) {
    // An ODF table needs at least one row, each row at least one cell.
    if (table.rows.empty()) return;
    std::size_t columns = 1;
    for (const TableRow& row : table.rows) columns = std::max(columns, row.cells.size());
    out += indent + "<table:table>\n";
    out += indent + " <table:table-column table:number-columns-repeated=\"" + std::to_string(columns) + "\"/>\n";
    for (const TableRow& row : table.rows) {
        out += indent + " <table:table-row>\n";
        if (row.cells.empty()) out += indent + "  <table:table-cell/>\n";
        for (const TableCell& cell : row.cells) {
            out += indent + "  <table:table-cell office:value-type=\"string\">\n";
            write_odt_blocks(out, cell.blocks, indent + "   ");
            out += indent + "  </table:table-cell>\n";
        }
        out += indent + " </table:table-row>\n";
    }
    out += indent + "</table:table>\n";
}

void write_odt_blocks(std::string& out, const std::vector<Block>& blocks, const std::string& indent) {
    for (const Block& block : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            out += indent + "<text:p>" + runs_text(p->runs) + "</text:p>\n";
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            const unsigned level = h->level == 0 ? 1u : std::min<unsigned>(h->level, 6u);
            out += indent + "<text:h text:outline-level=\"" + std::to_string(level) + "\">" + runs_text(h->runs) +
                   "</text:h>\n";
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            out += indent + "<text:list>\n";
            for (const ListItem& item : list->items) {
                out += indent + " <text:list-item><text:p>" + runs_text(item.runs) + "</text:p></text:list-item>\n";
            }
            out += indent + "</text:list>\n";
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            write_odt_table(out, *table, indent);
        }
    }
}

}  // namespace

std::string escape_odt_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += c;
        }
    }
    return out;
}

Result<std::string, TextError> document_to_odt(const Document& document, const time::Clock& clock) {
    std::string content(kContentHead);
    write_odt_blocks(content, document.blocks, "   ");
    content += kContentTail;

    zip::Writer writer(clock);
    auto step = [](Result<void, zip::ZipError> done, std::string_view what) -> Result<void, TextError> {
        if (!done) return std::unexpected(TextError{std::string(what) + ": " + done.error().message()});
        return {};
    };
    if (auto r = step(writer.add("mimetype", kMimetype, {.method = zip::Method::Stored}), "zip mimetype"); !r) {
        return std::unexpected(r.error());
    }
    if (auto r = step(writer.add("content.xml", content), "zip content.xml"); !r) return std::unexpected(r.error());
    if (auto r = step(writer.add("META-INF/manifest.xml", kManifest), "zip manifest"); !r) {
        return std::unexpected(r.error());
    }
    auto bytes = writer.finish();
    if (!bytes) return std::unexpected(TextError{"zip finish: " + bytes.error().message()});
    return std::move(*bytes);
}

Result<std::string, TextError> document_to_odt(const Document& document) {
    return document_to_odt(document, time::system_clock());
}

}  // namespace ondrel::docs::convert
