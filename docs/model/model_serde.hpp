#pragma once
// The JSON and MessagePack form of the word-processor model's records: the codecs that the
// serialisation engine finds beside each type (argument-dependent lookup on the type's namespace),
// and the entry points that the rest of the word processor calls by name.
#include "docs/model/block.hpp"
#include "docs/model/document.hpp"
#include "docs/model/formatting.hpp"
#include "docs/model/image.hpp"
#include "docs/model/run.hpp"
#include "docs/model/styles.hpp"
#include "serde/error.hpp"
#include "serde/fwd.hpp"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::docs {

// Formatting records and their enumerations.
const serde::Codec& serde_codec(const ParagraphAlignment*);
const serde::Codec& serde_codec(const LineRule*);
const serde::Codec& serde_codec(const TabAlignment*);
const serde::Codec& serde_codec(const TabLeader*);
const serde::Codec& serde_codec(const BorderStyle*);
const serde::Codec& serde_codec(const ShadingPattern*);
const serde::Codec& serde_codec(const BorderProperties*);
const serde::Codec& serde_codec(const Shading*);
const serde::Codec& serde_codec(const Indent*);
const serde::Codec& serde_codec(const TabStop*);
const serde::Codec& serde_codec(const ParagraphBorders*);

// Pictures.
const serde::Codec& serde_codec(const ImageWrap*);
const serde::Codec& serde_codec(const AnchorWrap*);
const serde::Codec& serde_codec(const ImageCrop*);
const serde::Codec& serde_codec(const ImageOffset*);
const serde::Codec& serde_codec(const Image*);
const serde::Codec& serde_codec(const RawXmlImageRef*);

// Runs and what they carry.
const serde::Codec& serde_codec(const VertAlign*);
const serde::Codec& serde_codec(const RevisionType*);
const serde::Codec& serde_codec(const Revision*);
const serde::Codec& serde_codec(const FormFieldKind*);
const serde::Codec& serde_codec(const FormField*);
const serde::Codec& serde_codec(const Run*);

// Blocks.
const serde::Codec& serde_codec(const RawXmlKind*);
const serde::Codec& serde_codec(const ListKind*);
const serde::Codec& serde_codec(const VMerge*);
const serde::Codec& serde_codec(const DropCapConfig*);
const serde::Codec& serde_codec(const BookmarkStart*);
const serde::Codec& serde_codec(const BookmarkEnd*);
const serde::Codec& serde_codec(const BookmarkBoundary*);
const serde::Codec& serde_codec(const BookmarkMarker*);
const serde::Codec& serde_codec(const Paragraph*);
const serde::Codec& serde_codec(const Heading*);
const serde::Codec& serde_codec(const ListItem*);
const serde::Codec& serde_codec(const List*);
const serde::Codec& serde_codec(const CellMarginsTwips*);
const serde::Codec& serde_codec(const TableBorders*);
const serde::Codec& serde_codec(const TableCellBorders*);
const serde::Codec& serde_codec(const TableCell*);
const serde::Codec& serde_codec(const TableRow*);
const serde::Codec& serde_codec(const Table*);
const serde::Codec& serde_codec(const RawXml*);
const serde::Codec& serde_codec(const SectionBreak*);
const serde::Codec& serde_codec(const TocEntry*);
const serde::Codec& serde_codec(const TofEntry*);
const serde::Codec& serde_codec(const TableOfContents*);
const serde::Codec& serde_codec(const TableOfFigures*);
const serde::Codec& serde_codec(const Block*);

// Sections and page setup.
const serde::Codec& serde_codec(const PageOrientation*);
const serde::Codec& serde_codec(const SectionStart*);
const serde::Codec& serde_codec(const PageBorderOffset*);
const serde::Codec& serde_codec(const LineNumberRestart*);
const serde::Codec& serde_codec(const HeaderFooterKind*);
const serde::Codec& serde_codec(const PageSize*);
const serde::Codec& serde_codec(const PageMargins*);
const serde::Codec& serde_codec(const PageBorderEdge*);
const serde::Codec& serde_codec(const PageBorders*);
const serde::Codec& serde_codec(const LineNumbering*);
const serde::Codec& serde_codec(const ColumnDef*);
const serde::Codec& serde_codec(const ColumnsLayout*);
const serde::Codec& serde_codec(const SectionProperties*);
const serde::Codec& serde_codec(const SectionHeaderFooter*);
const serde::Codec& serde_codec(const Section*);
const serde::Codec& serde_codec(const HeaderFooterVariants*);

// Styles and numbering. The numbering table has a codec of its own (its keys are ids written as
// decimal text) rather than one found by its type.
const serde::Codec& serde_codec(const StyleType*);
const serde::Codec& serde_codec(const StyleDefinition*);
const serde::Codec& serde_codec(const StylesPreamble*);
const serde::Codec& serde_codec(const DocDefaults*);
const serde::Codec& serde_codec(const ParagraphSpacing*);
const serde::Codec& serde_codec(const StyleFormat*);
const serde::Codec& serde_codec(const NumberingLevel*);
const serde::Codec& numbering_codec();

// Settings, notes, comments and the document.
const serde::Codec& serde_codec(const ProtectionEdit*);
const serde::Codec& serde_codec(const BibType*);
const serde::Codec& serde_codec(const WatermarkStyle*);
const serde::Codec& serde_codec(const DocumentHyphenation*);
const serde::Codec& serde_codec(const DocumentProtection*);
const serde::Codec& serde_codec(const BibEntry*);
const serde::Codec& serde_codec(const CustomXmlEntry*);
const serde::Codec& serde_codec(const Comment*);
const serde::Codec& serde_codec(const Footnote*);
const serde::Codec& serde_codec(const Endnote*);
const serde::Codec& serde_codec(const FormatChangeAnchor*);
const serde::Codec& serde_codec(const Document*);

// The named entry points: readers of a parsed command argument (value tree) and compact writers
// that append to the text being built.
std::expected<std::vector<Block>, serde::Error> deserialize_blocks(const serde::Json& value);
std::expected<Block, serde::Error> deserialize_block(const serde::Json& value);
void serialize_blocks(std::string& out, const std::vector<Block>& blocks);
std::expected<std::vector<Run>, serde::Error> deserialize_runs(const serde::Json& value);
std::expected<Run, serde::Error> deserialize_run(const serde::Json& value);
void serialize_runs(std::string& out, const std::vector<Run>& runs);
std::expected<Image, serde::Error> deserialize_image(const serde::Json& value);
void serialize_image(std::string& out, const Image& image);

// The document: read from the command argument `document`, written as the compact result of the
// commands that open or build one.
std::expected<Document, serde::Error> deserialize_document(const serde::Json& value);
void serialize_document(std::string& out, const Document& document);

std::expected<SectionProperties, serde::Error> deserialize_section_properties(const serde::Json& value);
std::expected<PageSize, serde::Error> deserialize_page_size(const serde::Json& value);
std::expected<PageMargins, serde::Error> deserialize_docs_page_margins(const serde::Json& value);
std::expected<std::optional<PageBorders>, serde::Error> deserialize_page_borders(const serde::Json& value);
std::expected<std::optional<LineNumbering>, serde::Error> deserialize_line_numbering(const serde::Json& value);
std::expected<std::optional<ColumnsLayout>, serde::Error> deserialize_columns_layout(const serde::Json& value);
std::expected<std::vector<Section>, serde::Error> deserialize_sections(const serde::Json& value);
std::expected<HeaderFooterVariants, serde::Error> deserialize_header_footer_variants(const serde::Json& value);

// The style list of the document and of the style-cascade command; the cascade written as that
// command's whole answer.
std::expected<std::vector<StyleDefinition>, serde::Error> deserialize_style_definitions(const serde::Json& value);
std::expected<StyleCascade, serde::Error> deserialize_style_cascade(const serde::Json& value);
void serialize_style_format(std::string& out, const StyleCascade& cascade);
std::expected<std::optional<DocDefaults>, serde::Error> deserialize_doc_defaults(const serde::Json& value);
std::expected<std::optional<StylesPreamble>, serde::Error> deserialize_styles_preamble(const serde::Json& value);
std::expected<NumberingTable, serde::Error> deserialize_numbering(const serde::Json& value);

std::expected<std::optional<WatermarkStyle>, serde::Error> deserialize_watermark_style(const serde::Json& value);
std::expected<std::optional<DocumentHyphenation>, serde::Error> deserialize_document_hyphenation(
    const serde::Json& value);
std::expected<std::optional<DocumentProtection>, serde::Error> deserialize_document_protection(
    const serde::Json& value);
std::expected<std::vector<BibEntry>, serde::Error> deserialize_bib_entries(const serde::Json& value);
std::expected<std::vector<CustomXmlEntry>, serde::Error> deserialize_custom_xml_entries(const serde::Json& value);
std::expected<std::vector<Comment>, serde::Error> deserialize_comments(const serde::Json& value);
std::expected<std::vector<Footnote>, serde::Error> deserialize_footnotes(const serde::Json& value);
std::expected<std::vector<Endnote>, serde::Error> deserialize_endnotes(const serde::Json& value);
std::expected<std::vector<FormatChangeAnchor>, serde::Error> deserialize_format_change_anchors(
    const serde::Json& value);

}  // namespace ondrel::docs
