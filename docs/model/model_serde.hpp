#pragma once
// The JSON and MessagePack form of the word-processor model's records: the codecs that the
// serialisation engine finds beside each type (argument-dependent lookup on the type's namespace),
// and the entry points that the rest of the word processor calls by name.
#include "docs/model/block.hpp"
#include "docs/model/formatting.hpp"
#include "docs/model/image.hpp"
#include "docs/model/run.hpp"
#include "serde/error.hpp"
#include "serde/fwd.hpp"

#include <expected>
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

}  // namespace ondrel::docs
