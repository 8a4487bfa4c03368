// Settings, page colour, columns and watermark save stages; see settings_writer.hpp.
#include "docs/sections/settings_writer.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <functional>

#include "core/text/ascii.hpp"
#include "core/text/base64.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/protection/password.hpp"
#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/settings_readers.hpp"
#include "docs/sections/tag_attributes.hpp"

namespace ondrel::docs::sections {
namespace {

constexpr std::string_view kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kSettingsTemplate =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"></w:settings>";
constexpr std::string_view kSettingsPart = "word/settings.xml";
constexpr std::string_view kDocumentPart = "word/document.xml";
constexpr std::string_view kDocumentRels = "word/_rels/document.xml.rels";
constexpr std::string_view kContentTypes = "[Content_Types].xml";
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The children of w:settings in schema order; a new child goes before the first later one found.
constexpr std::array<std::string_view, 101> kSettingsOrder = {
    "<w:writeProtection", "<w:view", "<w:zoom", "<w:removePersonalInformation", "<w:removeDateAndTime",
    "<w:doNotDisplayPageBoundaries", "<w:displayBackgroundShape", "<w:printPostScriptOverText",
    "<w:printFractionalCharacterWidth", "<w:printFormsData", "<w:embedTrueTypeFonts", "<w:embedSystemFonts",
    "<w:saveSubsetFonts", "<w:saveFormsData", "<w:mirrorMargins", "<w:alignBordersAndEdges",
    "<w:bordersDoNotSurroundHeader", "<w:bordersDoNotSurroundFooter", "<w:gutterAtTop", "<w:hideSpellingErrors",
    "<w:hideGrammaticalErrors", "<w:activeWritingStyle", "<w:proofState", "<w:formsDesign", "<w:attachedTemplate",
    "<w:linkStyles", "<w:stylePaneFormatFilter", "<w:stylePaneSortMethod", "<w:documentType", "<w:mailMerge",
    "<w:revisionView", "<w:trackRevisions", "<w:doNotTrackMoves", "<w:doNotTrackFormatting",
    "<w:documentProtection", "<w:autoFormatOverride", "<w:styleLockTheme", "<w:styleLockQFSet",
    "<w:defaultTabStop", "<w:autoHyphenation", "<w:consecutiveHyphenLimit", "<w:hyphenationZone",
    "<w:doNotHyphenateCaps", "<w:showEnvelope", "<w:summaryLength", "<w:clickAndTypeStyle",
    "<w:defaultTableStyle", "<w:evenAndOddHeaders", "<w:bookFoldRevPrinting", "<w:bookFoldPrinting",
    "<w:bookFoldPrintingSheets", "<w:drawingGridHorizontalSpacing", "<w:drawingGridVerticalSpacing",
    "<w:displayHorizontalDrawingGridEvery", "<w:displayVerticalDrawingGridEvery",
    "<w:doNotUseMarginsForDrawingGridOrigin", "<w:drawingGridHorizontalOrigin", "<w:drawingGridVerticalOrigin",
    "<w:doNotShadeFormData", "<w:noPunctuationKerning", "<w:characterSpacingControl", "<w:printTwoOnOne",
    "<w:strictFirstAndLastChars", "<w:noLineBreaksAfter", "<w:noLineBreaksBefore", "<w:savePreviewPicture",
    "<w:doNotValidateAgainstSchema", "<w:saveInvalidXml", "<w:ignoreMixedContent", "<w:alwaysShowPlaceholderText",
    "<w:doNotDemarcateInvalidXml", "<w:saveXmlDataOnly", "<w:useXSLTWhenSaving", "<w:saveThroughXslt",
    "<w:showXMLTags", "<w:alwaysMergeEmptyNamespace", "<w:updateFields", "<w:hdrShapeDefaults", "<w:footnotePr",
    "<w:endnotePr", "<w:compat", "<w:docVars", "<w:rsids", "<m:mathPr", "<w:attachedSchema", "<w:themeFontLang",
    "<w:clrSchemeMapping", "<w:doNotIncludeSubdocsInStats", "<w:doNotAutoCompressPictures", "<w:forceUpgrade",
    "<w:captions", "<w:readModeInkLockDown", "<w:smartTagType", "<sl:schemaLibrary", "<w:shapeDefaults",
    "<w:doNotEmbedSmartTags", "<w:decimalSymbol", "<w:listSeparator", "<w14:", "<w15:", "<w16",
};

constexpr std::array<std::string_view, 7> kHashAttributes = {
    "w:cryptProviderType", "w:cryptAlgorithmClass", "w:cryptAlgorithmType", "w:cryptAlgorithmSid",
    "w:cryptSpinCount",    "w:hash",                "w:salt"};

// Later versions' extension elements match on their prefix alone.
std::optional<std::size_t> find_settings_name(std::string_view xml, std::string_view name) {
    if (name.ends_with(':') || name == "<w16") {
        const std::size_t at = xml.find(name);
        return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
    }
    return find_exact_element(xml, name);
}

std::string_view edit_value(ProtectionEdit edit) {
    switch (edit) {
        case ProtectionEdit::ReadOnly: return "readOnly";
        case ProtectionEdit::Comments: return "comments";
        case ProtectionEdit::TrackedChanges: return "trackedChanges";
        case ProtectionEdit::Forms: return "forms";
    }
    return "readOnly";
}

std::string zip_failure(const zip::ZipError& error) { return "falha de zip writer/reader: " + error.message(); }

using TextPass = TextPackagePass;

SettingsStageResult rewrite_package(std::string_view package, const TextPass& pass) {
    return patch_package_text(package, pass, "falha de zip writer/reader: ");
}

Result<std::optional<std::string>, std::string> entry_text(EntryList& entries, std::string_view name) {
    const auto index = entries.find(name);
    if (!index) return std::optional<std::string>();
    auto content = entries.content(*index);
    if (!content) return std::unexpected(zip_failure(content.error()));
    return std::optional<std::string>(text::to_utf8_lossy(**content));
}

// The relationship from the main part to `target` (unless one exists) and the part's override.
void reference_new_part(EntryList& entries, std::string_view target, std::string_view type,
                        std::string_view part_name, std::string_view content_type, std::string_view id) {
    const auto rels_index = entries.find(kDocumentRels);
    std::string rels;
    if (rels_index) {
        if (auto content = entries.content(*rels_index)) rels = text::to_utf8_lossy(**content);
    }
    if (rels.find("Target=\"" + std::string(target) + "\"") == std::string::npos) {
        entries.upsert(kDocumentRels, append_relationship(rels, id.empty() ? mint_unique_rid(rels) : std::string(id),
                                                          std::string(kRelTypes) + std::string(type), target));
    }
    if (const auto types = entries.find(kContentTypes)) {
        if (auto content = entries.content(*types)) {
            entries.replace(*types, ensure_content_type_override(text::to_utf8_lossy(**content), part_name, content_type));
        }
    }
}

// Runs `edit` on the settings text, or on the empty settings template when the package has none
// (`edit` answers absent to leave the package as it is). A settings part created here gets its
// relationship and content type, so the file names it like any other part.
SettingsStageResult edit_settings(std::string_view package,
                                  const std::function<std::optional<std::string>(std::optional<std::string_view>)>& edit) {
    return rewrite_package(package, [&](EntryList& entries) -> Result<bool, std::string> {
        auto current = entry_text(entries, kSettingsPart);
        if (!current) return std::unexpected(std::move(current.error()));
        if (*current) {
            auto edited = edit(std::string_view(**current));
            if (!edited || *edited == **current) return false;
            entries.replace(*entries.find(kSettingsPart), std::move(*edited));
            return true;
        }
        auto created = edit(std::nullopt);
        if (!created) return false;
        entries.append(std::string(kSettingsPart), std::string(kProlog) + *created);
        reference_new_part(entries, "settings.xml", "settings", "/word/settings.xml",
                           "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml", "");
        return true;
    });
}

std::string escape_watermark_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '<') {
            out += "&lt;";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool replace_first(std::string& text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

// The body-level section as the column and header-reference steps edit it.
struct BodySection {
    std::size_t open_end = 0;  // the ">" ending its start tag
    bool self_closing = false;
    std::string_view own;      // its children before any tracked change (empty when self-closing)
};

std::optional<BodySection> body_section(std::string_view xml) {
    const auto start = last_sect_pr_start(xml);
    if (!start) return std::nullopt;
    BodySection section;
    section.open_end = xml.find('>', *start);
    if (section.open_end == std::string_view::npos) return std::nullopt;
    section.self_closing = xml[section.open_end - 1] == '/';
    if (section.self_closing) return section;
    const auto close = find_sect_pr_close(xml, section.open_end + 1);
    if (!close) return std::nullopt;
    section.own = xml.substr(section.open_end + 1, *close - section.open_end - 1);
    section.own = section.own.substr(0, section.own.find("<w:sectPrChange"));
    return section;
}

// `element` as the first child of the section, a self-closing one opened.
std::string insert_first_section_child(std::string_view xml, const BodySection& section, std::string_view element) {
    std::string out(xml);
    if (section.self_closing) {
        out.replace(section.open_end - 1, 2, ">" + std::string(element) + "</w:sectPr>");
    } else {
        out.insert(section.open_end + 1, element);
    }
    return out;
}

}  // namespace

std::string insert_settings_child(std::string_view settings, std::string_view name, std::string_view element) {
    std::string out(settings);
    std::size_t first = 0;
    while (first < kSettingsOrder.size() && kSettingsOrder[first] != name) ++first;
    std::optional<std::size_t> place;
    for (std::size_t i = first + 1; i < kSettingsOrder.size(); ++i) {
        const auto at = find_settings_name(settings, kSettingsOrder[i]);
        if (at && (!place || *at < *place)) place = at;
    }
    if (!place) {
        const std::size_t close = settings.rfind("</w:settings>");
        if (close != std::string_view::npos) {
            place = close;
        } else if (const auto root = find_exact_element(settings, "<w:settings")) {
            const std::size_t end = settings.find('>', *root);
            if (end == std::string_view::npos || end == 0 || settings[end - 1] != '/') return out;
            out.replace(end - 1, 2, ">" + std::string(element) + "</w:settings>");
            return out;
        } else {
            return out;
        }
    }
    out.insert(*place, element);
    return out;
}

std::string remove_settings_elements(std::string_view settings, std::string_view name) {
    std::string out(settings);
    const std::string end_tag = "</" + std::string(name.substr(1)) + ">";
    while (const auto at = find_exact_element(out, name)) {
        const std::size_t close = out.find('>', *at);
        if (close == std::string::npos) break;
        std::size_t end = close + 1;
        if (out[close - 1] != '/') {
            const std::size_t closing = out.find(end_tag, close);
            if (closing != std::string::npos) end = closing + end_tag.size();
        }
        out.erase(*at, end - *at);
    }
    return out;
}

// --- protection ------------------------------------------------------------------------------

std::optional<std::string> protection_salt() {
    std::string salt(kProtectionSaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) {
        return std::nullopt;
    }
    return salt;
}

std::string document_protection_element(const DocumentProtection& protection, std::string_view salt) {
    std::string out = "<w:documentProtection w:edit=\"" + std::string(edit_value(protection.edit)) +
                      "\" w:enforcement=\"" + (protection.enforced ? "1" : "0") + "\"";
    if (!protection.set_password) {
        if (!protection.raw_attrs.empty()) out += " " + protection.raw_attrs;
        return out + "/>";
    }
    for (const auto& [name, value] : parse_tag_attributes(text::trim(protection.raw_attrs))) {
        bool hashed = false;
        for (const std::string_view h : kHashAttributes) hashed = hashed || name == h;
        if (!hashed) out += " " + name + "=\"" + value + "\"";
    }
    const std::string hash =
        protection::protection_password_hash(*protection.set_password, salt, protection::kDefaultSpinCount);
    out += " w:cryptProviderType=\"rsaFull\" w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" "
           "w:cryptAlgorithmSid=\"14\" w:cryptSpinCount=\"" +
           std::to_string(protection::kDefaultSpinCount) + "\" w:hash=\"" + hash + "\" w:salt=\"" +
           text::base64_encode(salt) + "\"/>";
    return out;
}

std::string set_document_protection_in_settings(std::string_view settings,
                                                const std::optional<DocumentProtection>& protection,
                                                std::string_view salt) {
    constexpr std::string_view kName = "<w:documentProtection";
    std::string out(settings);
    const std::size_t at = out.find(kName);
    const std::size_t close = at == std::string::npos ? std::string::npos : out.find('>', at);
    if (close != std::string::npos) {
        out.replace(at, close - at + 1, protection ? document_protection_element(*protection, salt) : "");
        return out;
    }
    if (!protection) return out;
    return insert_settings_child(out, kName, document_protection_element(*protection, salt));
}

SettingsStageResult apply_document_protection(std::string_view package,
                                              const std::optional<DocumentProtection>& protection,
                                              std::string_view salt) {
    return edit_settings(package, [&](std::optional<std::string_view> settings) -> std::optional<std::string> {
        if (!settings) {
            if (!protection) return std::nullopt;
            return set_document_protection_in_settings(kSettingsTemplate, protection, salt);
        }
        if (!protection && settings->find("<w:documentProtection") == std::string_view::npos) return std::nullopt;
        return set_document_protection_in_settings(*settings, protection, salt);
    });
}

// --- hyphenation -----------------------------------------------------------------------------

std::string write_hyphenation_settings(std::string_view settings,
                                       const std::optional<DocumentHyphenation>& hyphenation) {
    std::string out(settings);
    for (const std::string_view name : {"<w:autoHyphenation", "<w:hyphenationZone", "<w:doNotHyphenateCaps"}) {
        out = remove_settings_elements(out, name);
    }
    if (!hyphenation) return out;
    if (hyphenation->auto_hyphenation_present) {
        out = insert_settings_child(out, "<w:autoHyphenation",
                                    hyphenation->auto_hyphenation ? "<w:autoHyphenation/>"
                                                                  : "<w:autoHyphenation w:val=\"false\"/>");
    }
    if (hyphenation->hyphenation_zone_twips) {
        out = insert_settings_child(
            out, "<w:hyphenationZone",
            "<w:hyphenationZone w:val=\"" + std::to_string(*hyphenation->hyphenation_zone_twips) + "\"/>");
    }
    if (hyphenation->do_not_hyphenate_caps_present) {
        out = insert_settings_child(out, "<w:doNotHyphenateCaps",
                                    hyphenation->do_not_hyphenate_caps ? "<w:doNotHyphenateCaps/>"
                                                                       : "<w:doNotHyphenateCaps w:val=\"false\"/>");
    }
    return out;
}

SettingsStageResult apply_hyphenation_settings(std::string_view package,
                                               const std::optional<DocumentHyphenation>& hyphenation) {
    return edit_settings(package, [&](std::optional<std::string_view> settings) -> std::optional<std::string> {
        if (!settings) {
            if (!hyphenation) return std::nullopt;
            std::string created = write_hyphenation_settings(kSettingsTemplate, hyphenation);
            if (created == kSettingsTemplate) return std::nullopt;
            return created;
        }
        // Settings that already say what the model says keep their bytes, however they say it.
        if (parse_hyphenation_settings(*settings) == hyphenation) return std::nullopt;
        return write_hyphenation_settings(*settings, hyphenation);
    });
}

// --- even-and-odd headers --------------------------------------------------------------------

bool even_and_odd_headers_enabled(std::string_view package) {
    const auto settings = read_entry_text(package, kSettingsPart);
    return settings && even_and_odd_headers_on(*settings);
}

std::string set_even_and_odd_headers_in_settings(std::string_view settings, bool on) {
    std::string out = remove_settings_elements(settings, "<w:evenAndOddHeaders");
    return on ? insert_settings_child(out, "<w:evenAndOddHeaders", "<w:evenAndOddHeaders/>") : out;
}

SettingsStageResult set_even_and_odd_headers(std::string_view package, bool on) {
    return edit_settings(package, [&](std::optional<std::string_view> settings) -> std::optional<std::string> {
        if (!settings) return on ? std::optional(set_even_and_odd_headers_in_settings(kSettingsTemplate, true)) : std::nullopt;
        if (even_and_odd_headers_on(*settings) == on) return std::nullopt;
        return set_even_and_odd_headers_in_settings(*settings, on);
    });
}

// --- page background -------------------------------------------------------------------------

std::optional<std::string> normalized_background_color(std::optional<std::string_view> colour) {
    if (!colour) return std::nullopt;
    std::string_view value = text::trim(*colour);
    while (value.starts_with('#')) value.remove_prefix(1);
    return hex_colour_upper(value);
}

std::string set_display_background_shape(std::string_view settings, bool on) {
    constexpr std::string_view kName = "<w:displayBackgroundShape";
    std::string out(settings);
    const std::size_t at = out.find(kName);
    if (!on && at != std::string::npos) {
        const std::size_t close = out.find('>', at);
        if (close != std::string::npos) out.erase(at, close - at + 1);
        return out;
    }
    if (on && at == std::string::npos) return insert_settings_child(out, kName, "<w:displayBackgroundShape/>");
    return out;
}

std::string set_page_background_in_document(std::string_view document_xml, const std::optional<std::string>& colour) {
    std::string out(document_xml);
    const std::size_t at = out.find("<w:background");
    const std::size_t close = at == std::string::npos ? std::string::npos : out.find('>', at);
    if (close != std::string::npos) {
        const std::string_view tag = std::string_view(out).substr(at, close - at + 1);
        if (tag.find("w:color=\"") == std::string_view::npos) {
            // A theme colour alone: the root keeps one background element, now with the colour.
            if (colour) out.replace(at, tag.size(), set_tag_attr(tag, "w:color", *colour));
            return out;
        }
        std::size_t end = close + 1;
        if (out[close - 1] != '/') {
            constexpr std::string_view kEnd = "</w:background>";
            const std::size_t closing = out.find(kEnd, at);
            if (closing != std::string::npos) end = closing + kEnd.size();
        }
        out.erase(at, end - at);
    }
    if (!colour) return out;
    const std::size_t root = out.find("<w:document");
    const std::size_t root_end = root == std::string::npos ? std::string::npos : out.find('>', root);
    if (root_end != std::string::npos) out.insert(root_end + 1, "<w:background w:color=\"" + *colour + "\"/>");
    return out;
}

namespace {

// Whether the main part may hold a page colour: the element comes before w:body, so the opening
// of the part answers for a document of any length. Unsure (no archive, no part, no body in
// the opening) counts as yes.
bool may_hold_background(std::string_view package) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return true;
    const auto index = archive->find(kDocumentPart);
    if (!index) return true;
    auto opening = archive->read_up_to(*index, 64 * 1024);
    if (!opening) return true;
    const std::size_t body = opening->bytes.find("<w:body");
    if (body == std::string::npos) return true;
    return opening->bytes.substr(0, body).find("<w:background") != std::string::npos;
}

}  // namespace

SettingsStageResult apply_page_background(std::string_view package, const std::optional<std::string>& model_colour) {
    const auto colour = normalized_background_color(model_colour);
    if (!colour && !may_hold_background(package)) return std::string(package);
    return rewrite_package(package, [&](EntryList& entries) -> Result<bool, std::string> {
        auto document = entry_text(entries, kDocumentPart);
        if (!document) return std::unexpected(std::move(document.error()));
        if (!*document) return std::unexpected(std::string(kMissingDocumentText));
        const auto current = page_background_color(**document);
        if (!current && !colour) return false;
        bool changed = false;
        // A colour the part already sets keeps its element as written (theme attributes and all).
        std::string written = current == colour ? **document : set_page_background_in_document(**document, colour);
        if (written != **document) {
            entries.replace(*entries.find(kDocumentPart), std::move(written));
            changed = true;
        }
        auto settings = entry_text(entries, kSettingsPart);
        if (!settings) return std::unexpected(std::move(settings.error()));
        if (*settings) {
            std::string switched = set_display_background_shape(**settings, colour.has_value());
            if (switched != **settings) {
                entries.replace(*entries.find(kSettingsPart), std::move(switched));
                changed = true;
            }
        } else if (colour) {
            entries.append(std::string(kSettingsPart),
                           std::string(kProlog) + set_display_background_shape(kSettingsTemplate, true));
            reference_new_part(entries, "settings.xml", "settings", "/word/settings.xml",
                               "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml", "");
            changed = true;
        }
        return changed;
    });
}

// --- watermark and columns -------------------------------------------------------------------

std::string set_cols_num(std::string_view tag, std::uint32_t count) {
    const bool self_closing = tag.size() >= 2 && tag.ends_with("/>");
    const auto attributes = start_tag_attrs_text(tag, "<w:cols");
    if (!attributes) return std::string(tag);
    auto pairs = parse_tag_attributes(*attributes);
    const std::string value = std::to_string(count);
    bool set = false;
    for (auto& [name, v] : pairs) {
        if (name == "w:num") {
            v = value;
            set = true;
            break;
        }
    }
    if (!set) {
        std::size_t at = 0;
        while (at < pairs.size() &&
               (pairs[at].first == "w:num" || pairs[at].first == "w:space" || pairs[at].first == "w:equalWidth")) {
            ++at;
        }
        pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(at), {"w:num", value});
    }
    std::string out = "<w:cols";
    for (const auto& [name, v] : pairs) out += " " + name + "=\"" + v + "\"";
    return out + (self_closing ? "/>" : ">");
}

std::string set_final_section_columns(std::string_view document_xml, std::uint32_t columns) {
    const std::uint32_t n = columns == 0 ? 1 : std::min<std::uint32_t>(columns, 3);
    std::string out(document_xml);
    if (n < 2) return out;
    const auto section = body_section(out);
    if (!section) return out;
    const std::size_t cols = section->own.find("<w:cols");
    if (section->self_closing || cols == std::string_view::npos) {
        return insert_first_section_child(out, *section, "<w:cols w:num=\"" + std::to_string(n) + "\"/>");
    }
    const std::size_t tag_start = section->open_end + 1 + cols;
    const std::size_t tag_end = out.find('>', tag_start);
    if (tag_end == std::string::npos) return out;
    out.replace(tag_start, tag_end - tag_start + 1,
                set_cols_num(std::string_view(out).substr(tag_start, tag_end - tag_start + 1), n));
    return out;
}

std::string watermark_paragraph_xml(std::string_view text, const std::optional<WatermarkStyle>& style) {
    constexpr std::string_view kHead =
        "<w:p><w:r><w:pict><v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\" adj=\"10800\" "
        "path=\"m@7,l@8,m@5,21600l@6,21600e\">\n"
        "<v:formulas><v:f eqn=\"sum #0 0 10800\"/><v:f eqn=\"prod #0 2 1\"/><v:f eqn=\"sum 21600 0 @1\"/>"
        "<v:f eqn=\"sum 0 0 @2\"/><v:f eqn=\"sum 21600 0 @3\"/><v:f eqn=\"if @0 @3 0\"/><v:f eqn=\"if @0 21600 @1\"/>"
        "<v:f eqn=\"if @0 0 @2\"/><v:f eqn=\"if @0 @4 21600\"/><v:f eqn=\"mid @5 @6\"/><v:f eqn=\"mid @8 @5\"/>"
        "<v:f eqn=\"mid @7 @8\"/><v:f eqn=\"mid @6 @7\"/><v:f eqn=\"sum @6 0 @5\"/></v:formulas>\n"
        "<v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"custom\" "
        "o:connectlocs=\"@9,0;@10,10800;@11,21600;@12,10800\" o:connectangles=\"270,180,90,0\" textpathok=\"t\"/>\n"
        "<v:textpath on=\"t\" fitshape=\"t\"/></v:shapetype>\n"
        "<v:shape id=\"WordPictureWatermark\" o:spid=\"_x0000_s2050\" type=\"#_x0000_t136\" "
        "style=\"position:absolute;margin-left:0;margin-top:0;width:468pt;height:117pt;rotation:315;"
        "z-index:-251658240;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
        "mso-position-vertical:center;mso-position-vertical-relative:margin\" fillcolor=\"#C0C0C0\" stroked=\"f\">\n"
        "<v:fill opacity=\".5\"/>\n"
        "<v:textpath style=\"font-family:&quot;Calibri&quot;;font-size:1pt\" string=\"";
    constexpr std::string_view kTail = "\"/>\n</v:shape></w:pict></w:r></w:p>";
    // The style edits the template before the text goes in, so the text is never searched.
    std::string head(kHead);
    if (style) {
        if (const auto colour = style->color ? hex_colour_upper(*style->color) : std::nullopt) {
            replace_first(head, "fillcolor=\"#C0C0C0\"", "fillcolor=\"#" + *colour + "\"");
        }
        if (style->opacity_pct) {
            const unsigned pct = std::min<unsigned>(*style->opacity_pct, 100);
            std::string digits = std::to_string(pct);
            if (digits.size() < 2) digits.insert(0, "0");
            replace_first(head, "<v:fill opacity=\".5\"/>", pct < 100 ? "<v:fill opacity=\"." + digits + "\"/>" : "");
        }
        if (style->horizontal) replace_first(head, "rotation:315;", "");
        if (style->font_family && !text::trim(*style->font_family).empty()) {
            replace_first(head, "font-family:&quot;Calibri&quot;",
                          "font-family:&quot;" + escape_watermark_text(*style->font_family) + "&quot;");
        }
    }
    return head + escape_watermark_text(text) + std::string(kTail);
}

std::string strip_watermark_paragraphs(std::string_view header) {
    std::string out(header);
    std::size_t from = 0;
    while (true) {
        const std::size_t path = out.find("<v:textpath", from);
        if (path == std::string::npos) return out;
        std::optional<std::size_t> start;
        // "<w:pPr" and "<w:pict" are not paragraphs.
        for (std::size_t p = out.rfind("<w:p", path); p != std::string::npos && p < path;
             p = p == 0 ? std::string::npos : out.rfind("<w:p", p - 1)) {
            if (out[p + 4] == '>' || out[p + 4] == ' ') {
                start = p;
                break;
            }
        }
        const std::size_t close = out.find("</w:p>", path);
        if (start && close != std::string::npos) {
            const std::size_t end = close + 6;
            if (text::ascii_lower(std::string_view(out).substr(*start, end - *start)).find("watermark") !=
                std::string::npos) {
                out.erase(*start, end - *start);
                from = *start;
                continue;
            }
        }
        from = path + 1;
    }
}

namespace {

constexpr std::string_view kWatermarkRelId = "rIdWmHeader1";

void add_vml_namespaces(std::string& header) {
    const std::size_t root = header.find("<w:hdr");
    const std::size_t close = root == std::string::npos ? std::string::npos : header.find('>', root);
    if (close == std::string::npos) return;
    std::size_t insert_at = close;
    if (header[close - 1] == '/') --insert_at;
    const std::string_view tag = std::string_view(header).substr(root, close - root);
    std::string added;
    if (tag.find("xmlns:v=") == std::string_view::npos) added += " xmlns:v=\"urn:schemas-microsoft-com:vml\"";
    if (tag.find("xmlns:o=") == std::string_view::npos) added += " xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
    header.insert(insert_at, added);
}

// The default header reference of the body-level section, unless it has one already.
std::string add_default_header_reference(std::string_view document_xml, std::string_view id) {
    const auto section = body_section(document_xml);
    if (!section || find_reference_by_type(section->own, "<w:headerReference", "default")) {
        return std::string(document_xml);
    }
    return insert_first_section_child(document_xml, *section,
                                      "<w:headerReference w:type=\"default\" r:id=\"" + std::string(id) + "\"/>");
}

// The id that reaches word/header1.xml: an existing relationship's, else rIdWmHeader1 when that id
// is free, else a fresh one.
std::string header1_relationship_id(std::string_view rels) {
    for (const std::string& element : split_relationship_elements(rels)) {
        const auto target = xml_attr_value(element, "Target");
        if (target && (*target == "header1.xml" || *target == "/word/header1.xml")) {
            if (auto id = xml_attr_value(element, "Id")) return *id;
        }
    }
    if (rels.find("Id=\"" + std::string(kWatermarkRelId) + "\"") == std::string_view::npos) {
        return std::string(kWatermarkRelId);
    }
    return mint_unique_rid(rels);
}

Result<bool, std::string> place_watermark(EntryList& entries, const std::string& paragraph) {
    constexpr std::string_view kHeader = "word/header1.xml";
    auto existing = entry_text(entries, kHeader);
    if (!existing) return std::unexpected(std::move(existing.error()));
    if (*existing) {
        std::string header = strip_watermark_paragraphs(**existing);
        const std::size_t root = header.find("<w:hdr");
        const std::size_t close = root == std::string::npos ? std::string::npos : header.find('>', root);
        if (close != std::string::npos) {
            if (header[close - 1] == '/') {
                header.replace(close - 1, 2, ">" + paragraph + "</w:hdr>");
            } else {
                header.insert(close + 1, paragraph);
            }
            add_vml_namespaces(header);
        }
        entries.replace(*entries.find(kHeader), std::move(header));
        return true;
    }
    auto document = entry_text(entries, kDocumentPart);
    if (!document) return std::unexpected(std::move(document.error()));
    if (!*document) return std::unexpected(std::string(kMissingDocumentText));
    entries.append(std::string(kHeader),
                   std::string(kProlog) +
                       "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                       "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
                       paragraph + "</w:hdr>");
    auto rels = entry_text(entries, kDocumentRels);
    if (!rels) return std::unexpected(std::move(rels.error()));
    const std::string id = header1_relationship_id(rels->value_or(""));
    reference_new_part(entries, "header1.xml", "header", "/word/header1.xml",
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml", id);
    entries.replace(*entries.find(kDocumentPart), add_default_header_reference(**document, id));
    return true;
}

}  // namespace

SettingsStageResult apply_watermark_and_columns(std::string_view package, const std::optional<std::string>& watermark,
                                                const std::optional<WatermarkStyle>& style, std::uint32_t columns) {
    const bool has_watermark = watermark && !watermark->empty();
    if (columns <= 1 && !has_watermark) return std::string(package);
    return rewrite_package(package, [&](EntryList& entries) -> Result<bool, std::string> {
        bool changed = false;
        if (columns > 1) {
            auto document = entry_text(entries, kDocumentPart);
            if (!document) return std::unexpected(std::move(document.error()));
            if (!*document) return std::unexpected(std::string(kMissingDocumentText));
            std::string written = set_final_section_columns(**document, columns);
            if (written != **document) {
                entries.replace(*entries.find(kDocumentPart), std::move(written));
                changed = true;
            }
        }
        if (has_watermark) {
            auto placed = place_watermark(entries, watermark_paragraph_xml(*watermark, style));
            if (!placed) return placed;
            changed = true;
        }
        return changed;
    });
}

}  // namespace ondrel::docs::sections
