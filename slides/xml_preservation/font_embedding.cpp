#include "slides/xml_preservation/font_embedding.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "ooxml/fontes_embutidas/eot.hpp"
#include "ooxml/fontes_embutidas/permission.hpp"
#include "ooxml/fontes_embutidas/subset.hpp"
#include "ooxml/relationships.hpp"
#include "serde/dsl.hpp"
#include "slides/reader/package_entries.hpp"
#include "slides/theme/xml_attr.hpp"
#include "slides/writer/xml_text.hpp"
#include "slides/xml_preservation/content_types.hpp"
#include "slides/xml_preservation/package_edit.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view font_presentation_part = "ppt/presentation.xml";
constexpr std::string_view font_presentation_rels = "ppt/_rels/presentation.xml.rels";
constexpr std::string_view font_rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";

std::atomic<const FontSource*> installed_fonts{nullptr};

bool text_part(std::string_view name) {
    if (!name.ends_with(".xml") || name.find("/_rels/") != std::string_view::npos) return false;
    return name.starts_with("ppt/slides/") || name.starts_with("ppt/slideLayouts/") ||
           name.starts_with("ppt/slideMasters/") || name.starts_with("ppt/notesSlides/");
}

void add_typeface(std::vector<std::string>& out, std::set<std::string>& seen, std::string_view raw) {
    auto name = decode_xml_entities(raw);
    if (!name || name->empty() || name->starts_with('+')) return;
    if (seen.insert(*name).second) out.push_back(std::move(*name));
}

// The typeface values of every "<a:{element} " tag of the text.
void collect_typefaces(std::string_view xml, std::string_view element, std::vector<std::string>& out,
                       std::set<std::string>& seen) {
    const std::string open = "<a:" + std::string(element) + " ";
    for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string_view::npos) break;
        if (const auto value = tag_attribute(xml.substr(at, end - at), "typeface")) add_typeface(out, seen, *value);
    }
}

// The characters of the text runs, for a font reduced to what the presentation shows.
std::set<char32_t> used_characters(const zip::Archive& archive) {
    std::set<char32_t> chars;
    for (const zip::Entry& entry : archive.entries()) {
        if (!text_part(entry.name)) continue;
        const auto xml = read_package_entry_opt(archive, entry.name);
        if (!xml) continue;
        for (std::size_t at = xml->find("<a:t>"); at != std::string::npos; at = xml->find("<a:t>", at + 1)) {
            const std::size_t begin = at + 5;
            const std::size_t end = xml->find("</a:t>", begin);
            if (end == std::string::npos) break;
            const auto text = decode_xml_entities(std::string_view(*xml).substr(begin, end - begin));
            if (!text || !text::is_valid_utf8(*text)) continue;
            for (std::size_t i = 0; i < text->size();) chars.insert(text::next_code_point(*text, i));
        }
    }
    return chars;
}

bool embedding_allowed(std::string_view font) {
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(font.data()), font.size());
    return ooxml::font_embedding_permission(bytes) <= ooxml::FontEmbeddingPermission::PreviewAndPrint;
}

// The root start tag with the attribute set to the value (replaced or added).
void set_root_attribute(std::string& xml, std::string_view root, std::string_view name, std::string_view value) {
    const std::size_t at = xml.find(root);
    if (at == std::string::npos) return;
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) return;
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t found = xml.find(key, at);
    if (found != std::string::npos && found < end) {
        const std::size_t begin = found + key.size();
        const std::size_t close = xml.find('"', begin);
        if (close != std::string::npos && close < end) {
            xml.replace(begin, close - begin, value);
            return;
        }
    }
    const std::size_t insert_at = xml[end - 1] == '/' ? end - 1 : end;
    xml.insert(insert_at, key + std::string(value) + "\"");
}

// The list entries inside an existing p:embeddedFontLst, or a new list after p:notesSz.
bool insert_font_entries(std::string& xml, std::string_view entries) {
    const std::size_t close = xml.find("</p:embeddedFontLst>");
    if (close != std::string::npos) {
        xml.insert(close, entries);
        return true;
    }
    const std::string list = "<p:embeddedFontLst>" + std::string(entries) + "</p:embeddedFontLst>";
    if (const std::size_t empty = xml.find("<p:embeddedFontLst/>"); empty != std::string::npos) {
        xml.replace(empty, std::string_view("<p:embeddedFontLst/>").size(), list);
        return true;
    }
    const std::size_t notes = xml.find("<p:notesSz");
    if (notes == std::string::npos) return false;
    const std::size_t end = xml.find('>', notes);
    if (end == std::string::npos) return false;
    std::size_t after = end + 1;
    if (xml[end - 1] != '/') {
        const std::size_t closing = xml.find("</p:notesSz>", end);
        if (closing == std::string::npos) return false;
        after = closing + std::string_view("</p:notesSz>").size();
    }
    xml.insert(after, list);
    return true;
}

// The relationships text without the elements of those ids.
std::string without_relationships(std::string_view rels, const std::set<std::string>& ids) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = rels.find("<Relationship "); at != std::string_view::npos;
         at = rels.find("<Relationship ", at + 1)) {
        const std::size_t end = rels.find('>', at);
        if (end == std::string_view::npos) break;
        const auto id = tag_attribute(rels.substr(at, end - at), "Id");
        if (!id || !ids.contains(std::string(*id)) || rels[end - 1] != '/') continue;
        out.append(rels.substr(copied, at - copied));
        copied = end + 1;
    }
    out.append(rels.substr(copied));
    return out;
}

FontEmbedError zip_error(std::string message) { return FontEmbedError{FontEmbedError::Kind::Zip, std::move(message)}; }

}  // namespace

const serde::Codec& serde_codec(const EmbedFontsOption*) {
    using namespace ondrel::serde::dsl;
    static const auto codec = record<EmbedFontsOption>("OpcaoDeEmbutir")
                                  .field("ligado", &EmbedFontsOption::ligado)
                                  .field("soUsados", &EmbedFontsOption::so_usados);
    return codec;
}

void set_system_font_loader(FontSource loader) {
    auto owned = std::make_unique<const FontSource>(std::move(loader));
    const FontSource* expected = nullptr;
    if (installed_fonts.compare_exchange_strong(expected, owned.get())) (void)owned.release();
}

const FontSource* system_font_loader() { return installed_fonts.load(); }

std::vector<std::string> used_typefaces(std::string_view package) {
    std::vector<std::string> out;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return out;
    std::set<std::string> seen;
    std::vector<std::string> themes;
    for (const zip::Entry& entry : archive->entries()) {
        if (entry.name.starts_with("ppt/theme/") && entry.name.ends_with(".xml") &&
            entry.name.find("/_rels/") == std::string::npos) {
            themes.push_back(entry.name);
        }
    }
    std::ranges::sort(themes);
    if (!themes.empty()) {
        if (const auto theme = read_package_entry_opt(*archive, themes.front())) {
            for (const std::string_view section : {"majorFont", "minorFont"}) {
                const std::size_t begin = theme->find("<a:" + std::string(section) + ">");
                const std::size_t end = theme->find("</a:" + std::string(section) + ">", begin);
                if (begin == std::string::npos || end == std::string::npos) continue;
                const std::string_view body = std::string_view(*theme).substr(begin, end - begin);
                const std::size_t latin = body.find("<a:latin ");
                if (latin == std::string_view::npos) continue;
                const std::size_t tag_end = body.find('>', latin);
                if (const auto value = tag_attribute(body.substr(latin, tag_end - latin), "typeface")) {
                    add_typeface(out, seen, *value);
                }
            }
        }
    }
    for (const zip::Entry& entry : archive->entries()) {
        if (!text_part(entry.name)) continue;
        const auto xml = read_package_entry_opt(*archive, entry.name);
        if (!xml) continue;
        for (const std::string_view element : {"latin", "ea", "cs"}) collect_typefaces(*xml, element, out, seen);
    }
    return out;
}

Result<FontEmbedding, FontEmbedError> embed_pptx_fonts(std::string_view package, const EmbedFontsOption& option,
                                                       const FontSource& source, const time::Clock& clock) {
    FontEmbedding result{.package = std::string(package), .embedded = {}, .refused = {}, .missing = {}};
    if (!option.ligado) return result;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(zip_error(archive.error().message()));
    auto presentation = read_package_entry(*archive, font_presentation_part);
    if (!presentation) return std::unexpected(zip_error(presentation.error().message()));
    std::string rels = read_package_entry_opt(*archive, font_presentation_rels)
                           .value_or(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>)");

    // Typefaces the package embeds already keep their parts.
    std::set<std::string> listed;
    const std::size_t list_at = presentation->find("<p:embeddedFontLst");
    const std::size_t list_end = presentation->find("</p:embeddedFontLst>");
    if (list_at != std::string::npos && list_end != std::string::npos) {
        for (std::size_t at = presentation->find("<p:font ", list_at); at != std::string::npos && at < list_end;
             at = presentation->find("<p:font ", at + 1)) {
            const std::size_t end = presentation->find('>', at);
            if (const auto value = tag_attribute(std::string_view(*presentation).substr(at, end - at), "typeface")) {
                if (auto decoded = decode_xml_entities(*value)) listed.insert(std::move(*decoded));
            }
        }
    }

    // Font relationships the list does not name (an earlier save's fonts put back without their
    // list entries) go with their parts, or every save would add another copy.
    std::set<std::string> named_ids;
    if (list_at != std::string::npos && list_end != std::string::npos) {
        const std::string_view list = std::string_view(*presentation).substr(list_at, list_end - list_at);
        for (std::size_t at = list.find("r:id=\""); at != std::string_view::npos; at = list.find("r:id=\"", at + 1)) {
            const std::size_t begin = at + 6;
            named_ids.emplace(list.substr(begin, list.find('"', begin) - begin));
        }
    }
    std::set<std::string> orphan_ids;
    std::set<std::string> removed;
    for (const ooxml::Relationship& rel : ooxml::parse_relationships(font_presentation_part, rels).entries) {
        if (rel.external || !rel.rel_type.ends_with("/font") || named_ids.contains(rel.id)) continue;
        orphan_ids.insert(rel.id);
        removed.insert(ooxml::resolve_rel_target(font_presentation_part, rel.target));
    }
    if (!orphan_ids.empty()) rels = without_relationships(rels, orphan_ids);

    std::optional<std::set<char32_t>> chars;
    if (option.so_usados) chars = used_characters(*archive);
    const ooxml::Relationships current = ooxml::parse_relationships(font_presentation_part, rels);
    std::size_t next_part = 1;
    std::size_t next_rel = 1;
    const auto free_part = [&] {
        while (archive->find("ppt/fonts/font" + std::to_string(next_part) + ".fntdata")) ++next_part;
        return "ppt/fonts/font" + std::to_string(next_part++) + ".fntdata";
    };
    const auto free_rel = [&] {
        while (current.find("rIdOndrelFont" + std::to_string(next_rel))) ++next_rel;
        return "rIdOndrelFont" + std::to_string(next_rel++);
    };
    const auto refuse = [&](const std::string& name) {
        if (std::ranges::find(result.refused, name) == result.refused.end()) result.refused.push_back(name);
    };

    std::map<std::string, std::string> parts;
    std::string entries;
    std::string new_rels;
    for (const std::string& typeface : used_typefaces(package)) {
        if (listed.contains(typeface)) continue;
        const auto regular = source(typeface, false, false);
        if (!regular) {
            result.missing.push_back(typeface);
            continue;
        }
        if (!embedding_allowed(*regular)) {
            refuse(typeface);
            continue;
        }
        std::string faces;
        constexpr std::array<std::tuple<std::string_view, bool, bool>, 4> styles = {
            std::tuple{"regular", false, false}, std::tuple{"bold", true, false}, std::tuple{"italic", false, true},
            std::tuple{"boldItalic", true, true}};
        for (const auto& [element, bold, italic] : styles) {
            std::optional<std::string> face = (bold || italic) ? source(typeface, bold, italic) : regular;
            if (!face || ((bold || italic) && *face == *regular)) continue;
            if (!embedding_allowed(*face)) {
                refuse(typeface);
                continue;
            }
            std::vector<std::uint8_t> font(face->begin(), face->end());
            if (chars) {
                if (auto reduced = ooxml::subset_font(font, *chars)) font = std::move(*reduced);
            }
            const auto eot = ooxml::build_eot(font);
            if (!eot) continue;
            const std::string part = free_part();
            const std::string id = free_rel();
            parts[part] = std::string(eot->begin(), eot->end());
            new_rels += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(font_rel_type) + "\" Target=\"" +
                        part.substr(std::string_view("ppt/").size()) + "\"/>";
            faces += "<p:" + std::string(element) + " r:id=\"" + id + "\"/>";
        }
        if (faces.empty()) continue;
        entries += "<p:embeddedFont><p:font typeface=\"" + xml_escape(typeface) + "\"/>" + faces + "</p:embeddedFont>";
        result.embedded.push_back(typeface);
    }
    if (entries.empty()) return result;

    std::string xml = std::move(*presentation);
    if (!insert_font_entries(xml, entries)) return result;
    set_root_attribute(xml, "<p:presentation", "embedTrueTypeFonts", "1");
    set_root_attribute(xml, "<p:presentation", "saveSubsetFonts", option.so_usados ? "1" : "0");
    auto linked = ooxml::insert_relationship_xml(rels, new_rels);
    if (!linked) return result;
    parts[std::string(font_presentation_part)] = std::move(xml);
    parts[std::string(font_presentation_rels)] = std::move(*linked);
    if (auto types = read_package_entry_opt(*archive, "[Content_Types].xml")) {
        if (text::ascii_lower(*types).find("extension=\"fntdata\"") == std::string::npos) {
            const std::size_t close = types->rfind("</Types>");
            if (close != std::string::npos) {
                types->insert(close, R"(<Default Extension="fntdata" ContentType="application/x-fontdata"/>)");
            }
        }
        parts["[Content_Types].xml"] = std::move(*types);
    }
    auto written = rewrite_package_entries(package, parts, std::string_view(), removed, clock);
    if (!written) {
        const auto kind = written.error().kind == PreservationError::Kind::MergeIo ? FontEmbedError::Kind::Io
                                                                                   : FontEmbedError::Kind::Zip;
        return std::unexpected(FontEmbedError{kind, written.error().message()});
    }
    result.package = std::move(*written);
    return result;
}

}  // namespace ondrel::slides
