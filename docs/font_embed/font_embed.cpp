// Font embedding of a saved package; see font_embed.hpp.
#include "docs/font_embed/font_embed.hpp"

#include <algorithm>
#include <span>

#include "core/text/ascii.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/sections/settings_readers.hpp"
#include "docs/sections/settings_writer.hpp"
#include "ooxml/fontes_embutidas/font_key.hpp"
#include "ooxml/fontes_embutidas/permission.hpp"
#include "ooxml/fontes_embutidas/subset.hpp"

namespace ondrel::docs::font_embed {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kFontsRoot =
    "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"></w:fonts>";
constexpr std::string_view kRelsRoot =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>";
constexpr std::string_view kFontRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
constexpr std::string_view kFontTableRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";

constexpr std::string_view kStyleWords[] = {"regular", "bold", "italic", "bolditalic"};
constexpr std::string_view kEmbedElements[] = {"w:embedRegular", "w:embedBold", "w:embedItalic", "w:embedBoldItalic"};

bool is_delimiter(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

// The first occurrence of `tag` followed by a delimiter or the end of the text.
std::optional<std::size_t> find_tag(std::string_view text, std::string_view tag) {
    for (std::size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) {
        const std::size_t after = at + tag.size();
        if (after == text.size() || is_delimiter(text[after])) return at;
    }
    return std::nullopt;
}

std::string face_label(const std::string& family, FontStyle style) {
    return family + " (" + std::string(kStyleWords[style & 3]) + ")";
}

std::string escape_name(std::string_view name) {
    std::string out;
    for (const char c : name) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

class FontCollector {
public:
    FontCollector(std::optional<std::string> default_family, UsedFontMap& map)
        : default_family_(std::move(default_family)), map_(map) {}

    void blocks(const std::vector<Block>& list) {
        for (const Block& block : list) {
            if (const auto* p = std::get_if<Paragraph>(&block.value)) {
                runs(p->runs);
            } else if (const auto* h = std::get_if<Heading>(&block.value)) {
                runs(h->runs);
            } else if (const auto* l = std::get_if<List>(&block.value)) {
                for (const ListItem& item : l->items) runs(item.runs);
            } else if (const auto* t = std::get_if<Table>(&block.value)) {
                for (const TableRow& row : t->rows) {
                    for (const TableCell& cell : row.cells) blocks(cell.blocks);
                }
            }
        }
    }

private:
    void runs(const std::vector<Run>& list) {
        for (const Run& run : list) {
            std::string family = run.font_family ? std::string(text::trim(*run.font_family)) : std::string();
            if (family.empty()) {
                if (!default_family_) continue;
                family = *default_family_;
            }
            const FontStyle style = static_cast<FontStyle>((run.bold ? 1 : 0) | (run.italic ? 2 : 0));
            std::set<char32_t>& chars = map_[{std::move(family), style}];
            const std::string_view text = run.text;
            for (std::size_t at = 0; at < text.size();) {
                const char32_t c = text::next_code_point(text, at);
                if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
                chars.insert(c);
            }
        }
    }

    std::optional<std::string> default_family_;
    UsedFontMap& map_;
};

std::optional<std::size_t> find_entry_ci(const EntryList& entries, std::string_view name) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (text::equals_ignoring_ascii_case(entries.name(i), name)) return i;
    }
    return std::nullopt;
}

Result<std::optional<std::string>, zip::ZipError> text_of(EntryList& entries, std::optional<std::size_t> index) {
    if (!index) return std::optional<std::string>();
    auto content = entries.content(*index);
    if (!content) return std::unexpected(content.error());
    return std::optional<std::string>(text::to_utf8_lossy(**content));
}

void put(EntryList& entries, std::optional<std::size_t> index, std::string_view name, std::string text) {
    if (index) {
        entries.replace(*index, std::move(text));
    } else {
        entries.append(std::string(name), std::move(text));
    }
}

// The embedding element inserted into the family's entry of the font table (a new entry when it
// has none), before the elements of later styles.
std::string with_embed_element(std::string table, const std::string& family, FontStyle style,
                               const std::string& element) {
    const FontEntry entry = find_font_entry(table, family);
    if (entry.kind == 2) {
        const std::size_t close = table.rfind("</w:fonts>");
        if (close != std::string::npos) {
            table.insert(close, "<w:font w:name=\"" + escape_name(family) + "\">" + element + "</w:font>");
        }
    } else if (entry.kind == 1) {
        std::string_view head = std::string_view(table).substr(entry.start, entry.end - entry.start);
        head = head.substr(0, head.rfind("/>"));
        head = text::trim_end(head);
        table.replace(entry.start, entry.end - entry.start, std::string(head) + ">" + element + "</w:font>");
    } else {
        const std::string_view text = std::string_view(table).substr(entry.start, entry.end - entry.start);
        std::size_t place = text.rfind("</w:font>");
        for (FontStyle later = static_cast<FontStyle>(style + 1); later < 4; ++later) {
            if (const auto at = find_tag(text, "<" + std::string(kEmbedElements[later])); at && *at < place) place = *at;
        }
        table.insert(entry.start + place, element);
    }
    if (table.find("xmlns:r=") == std::string::npos) {
        const std::size_t root = table.find("<w:fonts");
        if (root != std::string::npos) {
            table.insert(root + 8, " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
        }
    }
    return table;
}

struct EmbedContext {
    bool subset = false;
    const UsedFontMap& used;
    const FontBytesProvider& provider;
    FontEmbedResult& result;
};

Result<bool, zip::ZipError> embed_fonts(EntryList& entries, bool embed, EmbedContext& context) {
    bool changed = false;
    const auto settings_index = find_entry_ci(entries, "word/settings.xml");
    auto settings = text_of(entries, settings_index);
    if (!settings) return std::unexpected(settings.error());
    if (*settings) {
        const bool want_subset = embed && context.subset;
        std::string text = **settings;
        if (settings_flag_on(text, "<w:embedTrueTypeFonts") != embed ||
            settings_flag_on(text, "<w:saveSubsetFonts") != want_subset) {
            text = set_settings_flag(text, "<w:embedTrueTypeFonts", embed);
            text = set_settings_flag(text, "<w:saveSubsetFonts", want_subset);
            entries.replace(*settings_index, std::move(text));
            changed = true;
        }
    }
    if (!embed) return changed;

    const auto table_index = find_entry_ci(entries, "word/fontTable.xml");
    const auto rels_index = find_entry_ci(entries, "word/_rels/fontTable.xml.rels");
    auto table_text = text_of(entries, table_index);
    if (!table_text) return std::unexpected(table_text.error());
    auto rels_text = text_of(entries, rels_index);
    if (!rels_text) return std::unexpected(rels_text.error());
    std::string table = table_text->value_or(std::string(kDeclaration) + std::string(kFontsRoot));
    std::string rels = rels_text->value_or(std::string(kDeclaration) + std::string(kRelsRoot));

    std::vector<std::pair<std::string, std::string>> parts;
    std::uint32_t n = 1;
    for (const auto& [key, chars] : context.used) {
        const auto& [family, style] = key;
        const std::string label = face_label(family, style);
        const std::string element_name = "<" + std::string(kEmbedElements[style]);
        if (const FontEntry entry = find_font_entry(table, family); entry.kind != 2) {
            if (find_tag(std::string_view(table).substr(entry.start, entry.end - entry.start), element_name)) {
                context.result.already_embedded.push_back(label);
                continue;
            }
        }
        auto bytes = context.provider ? context.provider(family, (style & 1) != 0, (style & 2) != 0) : std::nullopt;
        if (!bytes) {
            context.result.not_found.push_back(label);
            continue;
        }
        std::vector<std::uint8_t> font(bytes->begin(), bytes->end());
        const auto fs_type = ooxml::font_fs_type(font);
        if (fs_type && ((*fs_type & 0x000E) == 0x0002 || (*fs_type & 0x0200) != 0)) {
            auto& blocked = context.result.license_blocked;
            if (std::find(blocked.begin(), blocked.end(), family) == blocked.end()) blocked.push_back(family);
            continue;
        }
        bool subsetted = false;
        if (context.subset && !(fs_type && (*fs_type & 0x0100) != 0)) {
            if (auto reduced = ooxml::subset_font(font, chars)) {
                font = std::move(*reduced);
                subsetted = true;
            }
        }
        const ooxml::FontKey font_key = ooxml::derive_font_key(family, kStyleWords[style], font);
        std::string part = "word/fonts/font" + std::to_string(n) + ".odttf";
        const auto taken = [&](const std::string& name) {
            if (find_entry_ci(entries, name)) return true;
            return std::any_of(parts.begin(), parts.end(),
                               [&](const auto& made) { return text::equals_ignoring_ascii_case(made.first, name); });
        };
        while (taken(part)) part = "word/fonts/font" + std::to_string(++n) + ".odttf";
        ++n;
        const std::string id = mint_unique_rid(rels);
        rels = append_relationship(rels, id, kFontRelType, part.substr(5));
        std::string element = element_name + " r:id=\"" + id + "\" w:fontKey=\"" + font_key.guid + "\"";
        if (subsetted) element += " w:subsetted=\"1\"";
        element += "/>";
        table = with_embed_element(std::move(table), family, style, element);
        const auto obfuscated = ooxml::obfuscate_embedded_font(font, font_key.bytes);
        parts.emplace_back(std::move(part), std::string(obfuscated.begin(), obfuscated.end()));
        context.result.embedded.push_back(label);
    }
    if (parts.empty()) return changed;

    put(entries, table_index, "word/fontTable.xml", std::move(table));
    put(entries, rels_index, "word/_rels/fontTable.xml.rels", std::move(rels));
    for (auto& [name, bytes] : parts) entries.append(std::move(name), std::move(bytes));
    if (const auto types = find_entry_ci(entries, "[Content_Types].xml")) {
        auto text = text_of(entries, types);
        if (!text) return std::unexpected(text.error());
        std::string updated =
            ensure_content_type_default(**text, "odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont");
        if (!table_index) {
            updated = ensure_content_type_override(
                updated, "/word/fontTable.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml");
        }
        entries.replace(*types, std::move(updated));
    }
    if (!table_index) {
        const auto document_rels_index = find_entry_ci(entries, "word/_rels/document.xml.rels");
        auto document_rels = text_of(entries, document_rels_index);
        if (!document_rels) return std::unexpected(document_rels.error());
        std::string text = document_rels->value_or(std::string(kDeclaration) + std::string(kRelsRoot));
        if (text.find(kFontTableRelType) == std::string::npos) {
            text = append_relationship(text, mint_unique_rid(text), kFontTableRelType, "fontTable.xml");
            put(entries, document_rels_index, "word/_rels/document.xml.rels", std::move(text));
        }
    }
    return true;
}

}  // namespace

UsedFontMap collect_used_fonts(const Document& document) {
    UsedFontMap map;
    std::optional<std::string> default_family;
    if (document.doc_defaults && document.doc_defaults->font_family) default_family = document.doc_defaults->font_family;
    FontCollector collector(default_family, map);
    collector.blocks(document.blocks);
    collector.blocks(document.headers);
    collector.blocks(document.footers);
    for (const HeaderFooterVariants* variants : {&document.header_variants, &document.footer_variants}) {
        collector.blocks(variants->default_);
        collector.blocks(variants->first);
        collector.blocks(variants->even);
    }
    std::map<std::string, std::set<char32_t>> by_family;
    for (const auto& [key, chars] : map) by_family[text::to_lower(key.first)].insert(chars.begin(), chars.end());
    for (auto& [key, chars] : map) chars = by_family[text::to_lower(key.first)];
    return map;
}

bool settings_flag_on(std::string_view settings, std::string_view tag) {
    const auto at = find_tag(settings, tag);
    if (!at) return false;
    const std::size_t close = settings.find('>', *at);
    const std::string_view start_tag =
        settings.substr(*at, close == std::string_view::npos ? std::string_view::npos : close - *at);
    for (const std::string_view off : {"w:val=\"false\"", "w:val=\"0\"", "w:val=\"off\"", "w:val='false'", "w:val='0'",
                                       "w:val='off'"}) {
        if (start_tag.find(off) != std::string_view::npos) return false;
    }
    return true;
}

std::string set_settings_flag(std::string_view settings, std::string_view tag, bool on) {
    std::string out = sections::remove_settings_elements(settings, tag);
    return on ? sections::insert_settings_child(out, tag, std::string(tag) + "/>") : out;
}

FontEntry find_font_entry(std::string_view font_table, std::string_view family) {
    const std::string wanted = text::to_lower(family);
    std::size_t from = 0;
    while (true) {
        const auto at = find_tag(font_table.substr(from), "<w:font");
        if (!at) return {};
        const std::size_t start = from + *at;
        const std::size_t close = font_table.find('>', start);
        if (close == std::string_view::npos) return {};
        const std::string_view tag = font_table.substr(start, close - start + 1);
        std::string name;
        if (const std::size_t attr = tag.find("w:name="); attr != std::string_view::npos && attr + 7 < tag.size()) {
            const char quote = tag[attr + 7];
            const std::size_t end = tag.find(quote, attr + 8);
            if (end != std::string_view::npos) name = std::string(tag.substr(attr + 8, end - attr - 8));
        }
        FontEntry entry{start, close + 1, 1};
        if (!tag.ends_with("/>")) {
            constexpr std::string_view kClose = "</w:font>";
            const std::size_t end = font_table.find(kClose, close);
            if (end == std::string_view::npos) return {};
            entry = {start, end + kClose.size(), 0};
        }
        // Names compare as text, entities decoded, letter case aside.
        if (text::to_lower(sections::decode_basic_entities(name)) == wanted) return entry;
        from = entry.end;
    }
}

Result<FontEmbedResult, std::string> font_embed_pass(std::string_view package, const Document& document, bool embed,
                                                     bool subset, const FontBytesProvider& provider) {
    const UsedFontMap used = embed ? collect_used_fonts(document) : UsedFontMap{};
    FontEmbedResult result;
    EmbedContext context{subset, used, provider, result};
    auto written = patch_package(package, [&](EntryList& entries) { return embed_fonts(entries, embed, context); });
    if (!written) return std::unexpected("falha de zip writer/reader: " + written.error().message());
    result.package = std::move(*written);
    return result;
}

}  // namespace ondrel::docs::font_embed
