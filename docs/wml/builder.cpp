// The package builder: the parts around the story parts (content types, relationships, styles,
// settings, font table, numbering, document properties) and the assembly of the package.
#include "docs/wml/builder.hpp"

#include <exception>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "core/time/clock.hpp"
#include "core/time/format.hpp"
#include "core/zip/writer.hpp"
#include "docs/wml/package_check.hpp"
#include "docs/wml/detail/content_walk.hpp"
#include "docs/wml/detail/story_writer.hpp"
#include "docs/wml/detail/styles_part.hpp"
#include "docs/wml/detail/xml_text.hpp"

namespace ondrel::docs::wml {
namespace {

using detail::append_attribute;
using detail::append_escaped_text;
using detail::ns;
using detail::root_start;

constexpr std::string_view kW = detail::kWordMlNamespace;
constexpr std::string_view kR = detail::kRelationshipsNamespace;
constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kWordMl = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

std::string story_namespaces() {
    return ns("w", kW) + ns("r", kR) +
           ns("wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing") +
           ns("a", "http://schemas.openxmlformats.org/drawingml/2006/main") +
           ns("pic", "http://schemas.openxmlformats.org/drawingml/2006/picture");
}

std::string relationships_part(const std::vector<Relationship>& relationships) {
    std::string out = root_start("Relationships", ns("", "http://schemas.openxmlformats.org/package/2006/relationships"));
    for (const Relationship& r : relationships) {
        out += "<Relationship";
        append_attribute(out, "Id", r.id);
        append_attribute(out, "Type", r.type);
        append_attribute(out, "Target", r.target);
        if (r.mode == TargetMode::External) out += " TargetMode=\"External\"";
        out += "/>";
    }
    out += "</Relationships>";
    return out;
}

// Ids for the builder's own relationships of a part: "rId" and a number, skipping every id the
// part's content uses.
class RelationshipIds {
public:
    explicit RelationshipIds(std::set<std::string> used) : used_(std::move(used)) {}
    std::string next() {
        for (;;) {
            std::string id = "rId" + std::to_string(++counter_);
            if (used_.insert(id).second) return id;
        }
    }

private:
    std::set<std::string> used_;
    std::uint64_t counter_ = 0;
};

// The relationship ids the body's content names: hyperlinks and pictures (a body picture's
// relationship id is its own id, without prefix).
class ContentRelationshipIds : public detail::ContentVisitor {
public:
    std::set<std::string> ids;
    void inline_child(const ParagraphChild& child) override {
        if (const auto* link = std::get_if<Hyperlink>(&child.value)) {
            if (link->rel_id) ids.insert(*link->rel_id);
        } else if (const auto* run = std::get_if<Run>(&child.value)) {
            for (const RunChild& c : run->children) {
                const auto* drawing = std::get_if<Drawing>(&c);
                if (drawing != nullptr && drawing->picture_rel_id) ids.insert(*drawing->picture_rel_id);
            }
        }
    }
};

class FontNames : public detail::ContentVisitor {
public:
    std::set<std::string> fonts = {"Calibri", "Calibri Light"};
    void inline_child(const ParagraphChild& child) override {
        const auto* run = std::get_if<Run>(&child.value);
        if (run == nullptr) return;
        for (const auto& font : {run->properties.font_ascii, run->properties.font_h_ansi}) {
            if (font && !font->empty()) fonts.insert(*font);
        }
    }
};

std::string font_table_part(const std::set<std::string>& fonts) {
    std::string out = root_start("w:fonts", ns("w", kW) + ns("r", kR));
    for (const std::string& font : fonts) {
        out += "<w:font";
        append_attribute(out, "w:name", font);
        out += "/>";
    }
    out += "</w:fonts>";
    return out;
}

std::string settings_part() {
    std::string out = root_start("w:settings", ns("w", kW) + ns("r", kR));
    out += "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"708\"/>"
           "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:compat><w:compatSetting "
           "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
           "w:val=\"15\"/></w:compat></w:settings>";
    return out;
}

std::string suffix_text(LevelSuffix suffix) {
    return suffix == LevelSuffix::Space ? "space" : "nothing";
}

std::string numbering_part(const Numbering& numbering) {
    std::string out = root_start("w:numbering", ns("w", kW) + ns("r", kR));
    for (const AbstractNumbering& abstract : numbering.abstract_numberings) {
        out += "<w:abstractNum";
        append_attribute(out, "w:abstractNumId", abstract.id);
        out += "><w:multiLevelType w:val=\"hybridMultilevel\"/>";
        for (const NumberingLevel& level : abstract.levels) {
            out += "<w:lvl";
            append_attribute(out, "w:ilvl", level.level);
            out += '>';
            const auto value = [&](std::string_view name, const auto& v) {
                out += '<';
                out += name;
                append_attribute(out, "w:val", v);
                out += "/>";
            };
            if (level.start) value("w:start", *level.start);
            if (level.format) value("w:numFmt", std::string_view(*level.format));
            if (level.restart) value("w:lvlRestart", *level.restart);
            if (level.paragraph_style) value("w:pStyle", std::string_view(*level.paragraph_style));
            if (level.suffix != LevelSuffix::Tab) value("w:suff", std::string_view(suffix_text(level.suffix)));
            if (level.text) value("w:lvlText", std::string_view(*level.text));
            if (level.justification) value("w:lvlJc", std::string_view(*level.justification));
            if (level.indentation) {
                const Indentation& ind = *level.indentation;
                out += "<w:pPr><w:ind";
                if (ind.start) append_attribute(out, "w:left", *ind.start);
                if (ind.end) append_attribute(out, "w:right", *ind.end);
                if (ind.hanging) {
                    append_attribute(out, "w:hanging", *ind.hanging);
                } else if (ind.first_line) {
                    append_attribute(out, "w:firstLine", *ind.first_line);
                }
                out += "/></w:pPr>";
            }
            detail::append_run_properties(out, level.run_properties);
            out += "</w:lvl>";
        }
        out += "</w:abstractNum>";
    }
    for (const NumberingInstance& instance : numbering.instances) {
        out += "<w:num";
        append_attribute(out, "w:numId", instance.id);
        out += "><w:abstractNumId";
        append_attribute(out, "w:val", instance.abstract_id);
        out += "/></w:num>";
    }
    out += "</w:numbering>";
    return out;
}

std::string core_part(const CoreProperties& core) {
    std::string out = root_start(
        "cp:coreProperties",
        ns("cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties") +
            ns("dc", "http://purl.org/dc/elements/1.1/") + ns("dcterms", "http://purl.org/dc/terms/") +
            ns("dcmitype", "http://purl.org/dc/dcmitype/") +
            ns("xsi", "http://www.w3.org/2001/XMLSchema-instance"));
    const auto element = [&](std::string_view name, const std::optional<std::string>& value) {
        if (!value) return;
        out += '<';
        out += name;
        out += '>';
        append_escaped_text(out, *value);
        out += "</";
        out += name;
        out += '>';
    };
    element("dc:title", core.title);
    element("dc:subject", core.subject);
    element("dc:creator", core.creator);
    element("cp:keywords", core.keywords);
    element("dc:description", core.description);
    element("cp:lastModifiedBy", core.last_modified_by);
    const std::string now =
        time::format_rfc3339(time::system_clock().now(), time::Fraction::None, time::Zone::Z);
    out += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    append_escaped_text(out, core.created.value_or(now));
    out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    append_escaped_text(out, core.modified.value_or(now));
    out += "</dcterms:modified></cp:coreProperties>";
    return out;
}

std::string app_part() {
    return root_start("Properties",
                      ns("", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties") +
                          ns("vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes")) +
           "<Application>Ondrel</Application></Properties>";
}

void add_override(std::string& out, std::string_view part, std::string_view type) {
    out += "<Override";
    append_attribute(out, "PartName", "/" + std::string(part));
    append_attribute(out, "ContentType", type);
    out += "/>";
}

struct StoryPart {
    std::string name;
    std::string xml;
    std::vector<Relationship> relationships;
};

Result<StoryPart, BuildError> header_footer_part(detail::StoryKind kind,
                                                 const std::vector<BlockChild>& content,
                                                 const std::map<std::string, std::string>& pictures,
                                                 detail::IdCounters& ids,
                                                 std::map<std::string, std::string>& media) {
    const bool header = kind == detail::StoryKind::Header;
    StoryPart part;
    part.name = header ? "word/header1.xml" : "word/footer1.xml";
    detail::StoryWriter writer(kind, part.name, pictures, ids);
    writer.xml() = root_start(header ? "w:hdr" : "w:ftr", story_namespaces());
    writer.blocks(content);
    // A header or footer must hold at least one block-level element.
    if (content.empty()) writer.xml() += "<w:p/>";
    writer.xml() += header ? "</w:hdr>" : "</w:ftr>";
    if (writer.error()) return std::unexpected(*writer.error());
    part.xml = std::move(writer.xml());
    part.relationships = writer.relationships();
    media.insert(writer.media().begin(), writer.media().end());
    return part;
}

}  // namespace

SectionProperties default_section() {
    SectionProperties section;
    section.page_size = PageSize{11906, 16838, false};
    section.margins = PageMargins{1440, 1800, 1440, 1800, 720, 720, 0};
    section.column_space = 720;
    return section;
}

PackageBuilder::PackageBuilder() { body_.section = default_section(); }

void PackageBuilder::add_abstract_numbering(AbstractNumbering numbering) {
    numbering_.abstract_numberings.push_back(std::move(numbering));
}

void PackageBuilder::add_numbering(NumberingInstance instance) {
    numbering_.instances.push_back(instance);
}

void PackageBuilder::add_style(Style style) { styles_.push_back(std::move(style)); }

void PackageBuilder::add_block(BlockChild block) { body_.children.push_back(std::move(block)); }

void PackageBuilder::add_paragraph(Paragraph paragraph) {
    body_.children.push_back(BlockChild{std::move(paragraph)});
}

void PackageBuilder::add_table(Table table) { body_.children.push_back(BlockChild{std::move(table)}); }

void PackageBuilder::set_default_header(std::vector<BlockChild> content) { header_ = std::move(content); }

void PackageBuilder::set_default_footer(std::vector<BlockChild> content) { footer_ = std::move(content); }

void PackageBuilder::set_section(SectionProperties section) { body_.section = std::move(section); }

void PackageBuilder::add_picture(std::string rel_id, std::string bytes) {
    pictures_[std::move(rel_id)] = std::move(bytes);
}

void PackageBuilder::set_core_properties(CoreProperties properties) { core_ = std::move(properties); }

Result<std::vector<PackagePart>, BuildError> PackageBuilder::build() const {
    auto parts = unchecked_parts();
    if (!parts) return parts;
    // The promise of the builder's ids, and of the story writers' references, checked on what
    // was written: a package with a dangling reference would not open.
    if (auto checked = check_relationships(*parts); !checked) return std::unexpected(checked.error());
    return parts;
}

Result<std::vector<PackagePart>, BuildError> PackageBuilder::unchecked_parts() const {
    detail::IdCounters ids;
    std::map<std::string, std::string> media;

    std::optional<StoryPart> header;
    std::optional<StoryPart> footer;
    if (header_) {
        auto part = header_footer_part(detail::StoryKind::Header, *header_, pictures_, ids, media);
        if (!part) return std::unexpected(part.error());
        header = std::move(*part);
    }
    if (footer_) {
        auto part = header_footer_part(detail::StoryKind::Footer, *footer_, pictures_, ids, media);
        if (!part) return std::unexpected(part.error());
        footer = std::move(*part);
    }

    // The builder's own relationships of the main part take ids the body's content does not use.
    ContentRelationshipIds content_ids;
    detail::walk_blocks(body_.children, content_ids);
    RelationshipIds rel_ids(std::move(content_ids.ids));
    std::vector<Relationship> own_rels;
    const auto own = [&](std::string_view type, std::string target) {
        own_rels.push_back({rel_ids.next(), std::string(kRelTypes) + std::string(type), std::move(target),
                            TargetMode::Internal});
        return own_rels.back().id;
    };
    own("styles", "styles.xml");
    own("settings", "settings.xml");
    own("fontTable", "fontTable.xml");
    const bool has_numbering =
        !numbering_.abstract_numberings.empty() || !numbering_.instances.empty();
    if (has_numbering) own("numbering", "numbering.xml");
    detail::SectionReferences references;
    if (header) references.header = own("header", "header1.xml");
    if (footer) references.footer = own("footer", "footer1.xml");

    detail::StoryWriter body(detail::StoryKind::Body, "word/document.xml", pictures_, ids);
    body.set_section_references(references);
    body.xml() = root_start("w:document", story_namespaces()) + "<w:body>";
    body.blocks(body_.children);
    body.section(body_.section.value_or(default_section()), true);
    if (body.error()) return std::unexpected(*body.error());
    body.xml() += "</w:body></w:document>";
    media.insert(body.media().begin(), body.media().end());
    std::vector<Relationship> document_rels = body.relationships();
    document_rels.insert(document_rels.end(), own_rels.begin(), own_rels.end());

    FontNames fonts;
    detail::walk_blocks(body_.children, fonts);
    if (header_) detail::walk_blocks(*header_, fonts);
    if (footer_) detail::walk_blocks(*footer_, fonts);

    std::string types = root_start("Types", ns("", "http://schemas.openxmlformats.org/package/2006/content-types"));
    types += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    add_override(types, "word/document.xml", std::string(kWordMl) + "document.main+xml");
    add_override(types, "word/styles.xml", std::string(kWordMl) + "styles+xml");
    add_override(types, "word/settings.xml", std::string(kWordMl) + "settings+xml");
    add_override(types, "word/fontTable.xml", std::string(kWordMl) + "fontTable+xml");
    if (has_numbering) add_override(types, "word/numbering.xml", std::string(kWordMl) + "numbering+xml");
    if (header) add_override(types, header->name, std::string(kWordMl) + "header+xml");
    if (footer) add_override(types, footer->name, std::string(kWordMl) + "footer+xml");
    add_override(types, "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    add_override(types, "docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    types += "</Types>";

    const std::vector<Relationship> package_rels = {
        {"rId1", std::string(kRelTypes) + "officeDocument", "word/document.xml", TargetMode::Internal},
        {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml", TargetMode::Internal},
        {"rId3", std::string(kRelTypes) + "extended-properties", "docProps/app.xml", TargetMode::Internal},
    };

    std::vector<PackagePart> parts;
    parts.push_back({"[Content_Types].xml", std::move(types)});
    parts.push_back({"_rels/.rels", relationships_part(package_rels)});
    parts.push_back({"docProps/app.xml", app_part()});
    parts.push_back({"docProps/core.xml", core_part(core_)});
    parts.push_back({"word/_rels/document.xml.rels", relationships_part(document_rels)});
    parts.push_back({"word/document.xml", std::move(body.xml())});
    std::vector<const std::vector<BlockChild>*> stories = {&body_.children};
    if (header_) stories.push_back(&*header_);
    if (footer_) stories.push_back(&*footer_);
    parts.push_back({"word/styles.xml", detail::styles_part(styles_, stories, numbering_)});
    parts.push_back({"word/settings.xml", settings_part()});
    parts.push_back({"word/fontTable.xml", font_table_part(fonts.fonts)});
    if (has_numbering) parts.push_back({"word/numbering.xml", numbering_part(numbering_)});
    for (std::optional<StoryPart>* story : {&header, &footer}) {
        if (!*story) continue;
        StoryPart& part = **story;
        if (!part.relationships.empty()) {
            parts.push_back({"word/_rels/" + part.name.substr(5) + ".rels",
                             relationships_part(part.relationships)});
        }
        parts.push_back({part.name, std::move(part.xml)});
    }
    for (auto& [name, bytes] : media) parts.push_back({name, bytes});
    return parts;
}

Result<std::string, BuildError> PackageBuilder::pack() const {
    auto parts = unchecked_parts();
    if (!parts) return std::unexpected(parts.error());
    // The relationship check of build() reads every XML part once more, as long as compressing
    // them takes about a third; it runs beside the compression, over the same parts, and its
    // verdict still comes first: a package that fails it is never returned.
    std::optional<Result<void, BuildError>> checked;
    Result<std::string, BuildError> packed = std::unexpected(BuildError(std::string()));
    {
        std::jthread checker([&] {
            try {
                checked = check_relationships(*parts);
            } catch (const std::exception& e) {
                checked = std::unexpected(BuildError(e.what()));
            }
        });
        packed = zip_parts(*parts);
    }
    if (!*checked) return std::unexpected(checked->error());
    return packed;
}

Result<std::string, BuildError> PackageBuilder::zip_parts(const std::vector<PackagePart>& parts) {
    zip::Writer writer(time::system_clock());
    for (const PackagePart& part : parts) {
        // Pictures are compressed already; deflating them again costs time and gains nothing.
        const bool media = part.name.starts_with("word/media/");
        auto added = writer.add(part.name, part.bytes,
                                {.method = media ? zip::Method::Stored : zip::Method::Deflate});
        if (!added) return std::unexpected(BuildError(added.error().message()));
    }
    auto bytes = writer.finish();
    if (!bytes) return std::unexpected(BuildError(bytes.error().message()));
    return std::move(*bytes);
}

}  // namespace ondrel::docs::wml
