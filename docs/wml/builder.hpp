#pragma once
// The package builder: collects an object-model tree (body blocks, numbering definitions, the
// default header and footer, picture bytes) and writes it as a WordprocessingML package.
//
// The XML it writes is a contract with the text-level save stages that run after it, so its
// shapes are fixed:
// - every run's text is one <w:t xml:space="preserve"> (or w:delText) element per piece between
//   tabs; a paragraph's properties are one <w:pPr> written only when it has any;
// - a picture is <w:drawing> holding wp:inline, or wp:anchor with its wrap element (square when
//   the tree asks for none) before wp:docPr, and a self-closing <a:blip r:embed="..."/> followed
//   by a self-closing <a:srcRect/>;
// - picture bytes are stored as word/media/<prefix><id>.png with the relationship target
//   media/<prefix><id>.png and the relationship id <prefix><id>, whatever their format; the
//   prefix is empty in the body, "header" in the header and "footer" in the footer;
// - the default header and footer are word/header1.xml and word/footer1.xml;
// - every style id the written parts name is defined in word/styles.xml, and numbering levels
//   keep their run properties (the font of a Symbol or Wingdings bullet);
// - external hyperlinks get the relationship id the tree gives them, with TargetMode="External";
//   ids of the builder's own relationships never collide with ids the tree uses in that part;
// - the builder owns the header and footer references of every section: the references a
//   section arrives with name relationships of another package and are replaced by the
//   builder's own default header and footer (see detail::StoryWriter::section);
// - every relationship reference of every part resolves (package_check.hpp), or build() fails;
// - the body ends with the section properties (an A4 portrait page unless set otherwise).
// Kinds the tree can only name (OtherBlock, OtherInline, OtherRunChild) are not written.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::wml {

// A failure to build or pack a package. Its text is what the save shows after
// "falha ao escrever .docx: ".
class BuildError {
public:
    explicit BuildError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// The document properties written to docProps/core.xml. Absent texts are not written; absent
// times are the time of the build.
struct CoreProperties {
    std::optional<std::string> title;
    std::optional<std::string> subject;
    std::optional<std::string> creator;
    std::optional<std::string> keywords;
    std::optional<std::string> description;
    std::optional<std::string> last_modified_by;
    std::optional<std::string> created;   // W3CDTF, e.g. "2024-05-01T10:00:00Z"
    std::optional<std::string> modified;

    bool operator==(const CoreProperties&) const = default;
};

// One part of a built package, in the order the archive stores them.
struct PackagePart {
    std::string name;
    std::string bytes;
};

// The page of a new document: A4 portrait with 1440/1800 twip margins and 720 for header and
// footer.
SectionProperties default_section();

class PackageBuilder {
public:
    PackageBuilder();

    void add_abstract_numbering(AbstractNumbering numbering);
    void add_numbering(NumberingInstance instance);
    // A style definition of the document, written in place of the builder's base style of the
    // same id (Normal, Heading1, ...) or after them. Style ids the content names but no style
    // defines get a minimal definition (detail/styles_part.hpp).
    void add_style(Style style);
    void add_block(BlockChild block);
    void add_paragraph(Paragraph paragraph);
    void add_table(Table table);
    void set_default_header(std::vector<BlockChild> content);
    void set_default_footer(std::vector<BlockChild> content);
    // The body's own section properties; their header and footer references are replaced by the
    // builder's own.
    void set_section(SectionProperties section);
    // The bytes of the picture that drawings name by `rel_id` (in the body, the header and the
    // footer alike). A later call for the same id replaces the bytes.
    void add_picture(std::string rel_id, std::string bytes);
    void set_core_properties(CoreProperties properties);

    const Body& body() const { return body_; }

    // The package's parts, in archive order. Fails when a drawing names a picture without bytes,
    // when two relationships of one part share an id with different meanings, or when a written
    // part names a relationship that its part lacks.
    Result<std::vector<PackagePart>, BuildError> build() const;
    // build() packed as a ZIP archive.
    Result<std::string, BuildError> pack() const;

private:
    // build() before its relationship check.
    Result<std::vector<PackagePart>, BuildError> unchecked_parts() const;
    static Result<std::string, BuildError> zip_parts(const std::vector<PackagePart>& parts);

    Numbering numbering_;
    std::vector<Style> styles_;
    Body body_;
    std::optional<std::vector<BlockChild>> header_;
    std::optional<std::vector<BlockChild>> footer_;
    std::map<std::string, std::string> pictures_;
    CoreProperties core_;
};

}  // namespace ondrel::docs::wml
