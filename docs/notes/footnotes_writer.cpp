// The footnotes part and the reference runs; see footnotes_writer.hpp.
#include "docs/notes/footnotes_writer.hpp"

#include <map>
#include <optional>

#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::notes {
namespace {

constexpr std::string_view kFootnotesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
constexpr std::string_view kFootnotesContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

bool name_boundary(std::string_view text, std::size_t at, bool slash_counts) {
    if (at >= text.size()) return false;
    const char c = text[at];
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '>' || (slash_counts && c == '/');
}

// The ">" ending the tag that starts at `at`, outside double quotes.
std::optional<std::size_t> tag_end(std::string_view text, std::size_t at) {
    bool quoted = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == '>' && !quoted) return i;
    }
    return std::nullopt;
}

std::string reference_run(std::uint32_t id, NoteKind kind) {
    const bool foot = kind == NoteKind::Footnote;
    return std::string("<w:r><w:rPr><w:rStyle w:val=\"") + (foot ? "FootnoteReference" : "EndnoteReference") +
           "\"/></w:rPr><w:" + (foot ? "footnoteReference" : "endnoteReference") + " w:id=\"" +
           std::to_string(id) + "\"/></w:r>";
}

std::string reference_search(std::uint32_t id, NoteKind kind) {
    return std::string("<w:") + (kind == NoteKind::Footnote ? "footnoteReference" : "endnoteReference") +
           " w:id=\"" + std::to_string(id) + "\"/>";
}

SavePassError zip_failure(const zip::ZipError& error) {
    return SavePassError::zip(SavePass::Footnotes, error.message());
}

}  // namespace

std::string escape_note_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string footnotes_xml(const std::vector<Footnote>& footnotes) {
    std::string out(kDeclaration);
    out += "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">";
    out += "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>";
    out += "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
           "</w:footnote>";
    for (const Footnote& note : footnotes) {
        if (note.id == 0) continue;
        out += "<w:footnote w:id=\"" + std::to_string(note.id) + "\"><w:p><w:r><w:t xml:space=\"preserve\">" +
               escape_note_text(note.text) + "</w:t></w:r></w:p></w:footnote>";
    }
    return out + "</w:footnotes>";
}

std::string inject_note_references(std::string_view document, const NoteAnchors& anchors, NoteKind kind) {
    if (anchors.empty() || !text::is_valid_utf8(document)) return std::string(document);
    std::map<std::uint64_t, std::vector<std::uint32_t>> by_ordinal;
    for (const auto& [ordinal, id] : anchors) by_ordinal[ordinal].push_back(id);
    const auto body_start = document.find("<w:body");
    if (body_start == std::string_view::npos) return std::string(document);
    const auto body_end = document.find("</w:body>", body_start);
    if (body_end == std::string_view::npos) return std::string(document);

    std::string out;
    out.reserve(document.size() + 256 * anchors.size());
    out.append(document.substr(0, body_start));
    const std::string_view body = document.substr(0, body_end);
    std::size_t i = body_start;
    std::size_t depth = 0;
    std::uint64_t ordinal = 0;
    while (i < body.size()) {
        const auto lt = body.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(body.substr(i));
            break;
        }
        out.append(body.substr(i, lt - i));
        const auto gt = tag_end(body, lt);
        if (!gt) {
            out.append(body.substr(lt));
            break;
        }
        const std::string_view tag = body.substr(lt, *gt + 1 - lt);
        i = *gt + 1;
        if (tag.starts_with("<w:tbl") && name_boundary(tag, 6, true)) {
            if (!tag.ends_with("/>")) ++depth;
            out.append(tag);
            continue;
        }
        if (tag.starts_with("</w:tbl") && name_boundary(tag, 7, false)) {
            if (depth > 0) --depth;
            out.append(tag);
            continue;
        }
        if (depth > 0 || !(tag.starts_with("<w:p") && name_boundary(tag, 4, true))) {
            out.append(tag);
            continue;
        }
        const auto found = by_ordinal.find(ordinal++);
        if (found == by_ordinal.end()) {
            out.append(tag);
            continue;
        }
        if (tag.ends_with("/>")) {
            out.append(tag.substr(0, tag.size() - 2)).append(">");
            for (const std::uint32_t id : found->second) out += reference_run(id, kind);
            out += "</w:p>";
            continue;
        }
        const auto close = body.find("</w:p>", i);
        if (close == std::string_view::npos) {
            out.append(tag).append(body.substr(i));
            i = body.size();
            break;
        }
        const std::string_view content = body.substr(i, close - i);
        out.append(tag).append(content);
        for (const std::uint32_t id : found->second) {
            if (content.find(reference_search(id, kind)) == std::string_view::npos) out += reference_run(id, kind);
        }
        out += "</w:p>";
        i = close + 6;
    }
    out.append(document.substr(body_end));
    return out;
}

std::string ensure_footnotes_relationship(const std::string* rels) {
    std::string text = rels != nullptr
                           ? *rels
                           : std::string(kDeclaration) +
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                 "relationships\"></Relationships>";
    if (!text::is_valid_utf8(text)) return text;
    if (text.find("Target=\"footnotes.xml\"") != std::string::npos) return text;
    const auto close = text.rfind("</Relationships>");
    if (close == std::string::npos) return text;
    const std::string id = text.find("Id=\"rId910\"") == std::string::npos ? "rId910" : mint_unique_rid(text);
    text.insert(close, "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kFootnotesType) +
                           "\" Target=\"footnotes.xml\"/>");
    return text;
}

std::string ensure_footnotes_content_type(std::string_view content_types) {
    if (!text::is_valid_utf8(content_types)) return std::string(content_types);
    return ensure_content_type_override(content_types, "/word/footnotes.xml", kFootnotesContentType);
}

Result<std::string, SavePassError> write_footnotes_part(std::string_view package,
                                                        const std::vector<Footnote>& footnotes,
                                                        const NoteAnchors& anchors) {
    if (footnotes.empty()) return std::string(package);
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(zip_failure(archive.error()));
    std::optional<std::string> document;
    std::optional<std::string> content_types;
    std::optional<std::string> rels;
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const std::string& name = archive->entries()[i].name;
        std::optional<std::string>* slot = name == "word/document.xml"              ? &document
                                           : name == "[Content_Types].xml"          ? &content_types
                                           : name == "word/_rels/document.xml.rels" ? &rels
                                                                                    : nullptr;
        if (name == "word/footnotes.xml") continue;
        if (slot == nullptr) {
            others.push_back(i);
            continue;
        }
        auto bytes = read_docx_entry(*archive, name);
        if (!bytes) return std::unexpected(SavePassError::io(SavePass::Footnotes, bytes.error().message()));
        *slot = std::move(*bytes);
    }
    if (!document) return std::unexpected(SavePassError::document_xml_not_found(SavePass::Footnotes));
    if (!content_types) return std::unexpected(SavePassError::content_types_not_found(SavePass::Footnotes));

    zip::Writer writer(time::system_clock());
    writer.reserve(package.size() + 4096);
    const auto add = [&](std::string_view name, std::string_view bytes) { return writer.add(name, bytes); };
    for (auto step : {add("[Content_Types].xml", ensure_footnotes_content_type(*content_types)),
                      add("word/_rels/document.xml.rels", ensure_footnotes_relationship(rels ? &*rels : nullptr)),
                      add("word/document.xml", inject_footnote_references(*document, anchors)),
                      add("word/footnotes.xml", footnotes_xml(footnotes))}) {
        if (!step) return std::unexpected(zip_failure(step.error()));
    }
    for (const std::size_t i : others) {
        const std::string name = archive->entries()[i].name;
        if (writer.contains(name)) continue;  // a duplicate of an entry written above
        if (auto copied = writer.add_raw(*archive, i, name); !copied) return std::unexpected(zip_failure(copied.error()));
    }
    auto bytes = writer.finish();
    if (!bytes) return std::unexpected(zip_failure(bytes.error()));
    return std::move(*bytes);
}

}  // namespace ondrel::docs::notes
