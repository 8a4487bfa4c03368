#pragma once
// The base writer's per-thread state: the tables behind the marker texts that the later save
// stages replace by XML, the hyperlink and picture id counters, and the picture side records
// (media names, crops, alternative texts). Each thread has its own copy, so concurrent saves on
// different threads never share it; a save runs the writer and every stage that reads these
// tables on one thread. A marker's number is its entry's position in its table.
//
// Every operation here works on the table for the length of the call only, so no step can hold
// one table while another step uses it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/model/formatting.hpp"
#include "docs/model/run.hpp"

namespace ondrel::docs::writer {

// The log target of every writer file.
inline constexpr std::string_view kLogTarget = "ondrel_docs::writer";

struct FieldEntry {
    std::string instruction;
    std::string result;  // the cached result shown until the field is updated
    bool operator==(const FieldEntry&) const = default;
};

struct ParagraphPropertyEntry {
    std::optional<Shading> shading;
    std::optional<ParagraphBorders> borders;
    std::optional<std::string> extras_xml;  // raw w:pPr children
    bool operator==(const ParagraphPropertyEntry&) const = default;
};

// What the stages after the base write consume, each behind its marker text.
struct MarkerTables {
    std::vector<FieldEntry> fields;                          // "{{__FIELD:n__}}"
    std::vector<FormField> form_fields;                      // "{{__SDT:n__}}"
    std::vector<ParagraphPropertyEntry> paragraph_properties;  // "__PSHD:n__"
    std::vector<Shading> run_shadings;                       // "__RSHD:n__"
    std::vector<std::string> run_extras;                     // "__RPRX:n__"
    std::vector<std::string> inline_drawings;                // "__IDRW:n__"
    std::vector<std::vector<TabStop>> tab_stops;             // "__TABSTOP:n__"
    bool operator==(const MarkerTables&) const = default;
};

struct ImageMediaEntry {
    std::string rel_id;
    std::string media_path;  // the picture's own name in the package it came from
    bool operator==(const ImageMediaEntry&) const = default;
};

struct ImageCropEntry {
    std::string rel_id;
    ImageCrop crop;
    bool operator==(const ImageCropEntry&) const = default;
};

struct ImageAltTextEntry {
    std::string rel_id;
    std::optional<std::string> alt;
    bool decorative = false;
    bool operator==(const ImageAltTextEntry&) const = default;
};

struct ImageRecords {
    std::vector<ImageMediaEntry> media;
    std::vector<ImageCropEntry> crops;
    std::vector<ImageAltTextEntry> alt_texts;
    bool operator==(const ImageRecords&) const = default;
};

// Counters to 1 and the picture records emptied; the marker tables stay (the save pipeline
// empties them).
void reset_writer_state();
// The marker tables, taken whole (the thread's tables are empty afterwards).
MarkerTables take_marker_tables();
ImageRecords take_image_records();

// Each push returns the new entry's position, the number its marker carries.
std::size_t push_field(FieldEntry entry);
std::size_t push_form_field(FormField entry);
std::size_t push_paragraph_property_entry(ParagraphPropertyEntry entry);
std::size_t push_run_shading(Shading entry);
std::size_t push_run_extras(std::string entry);
std::size_t push_inline_drawing(std::string entry);
std::size_t push_tab_stops(std::vector<TabStop> entry);

// The next "rIdHyperlink" / "rIdImage" number; both saturate instead of wrapping.
std::uint64_t next_hyperlink_number();
std::uint64_t next_image_number();
void record_image_media(ImageMediaEntry entry);
void record_image_crop(ImageCropEntry entry);
void record_image_alt_text(ImageAltTextEntry entry);
// The next w:id of a tracked insertion or deletion (a later stage makes them unique in the part).
std::uint64_t next_revision_id();

// Picture bytes by relationship id, for the package builder: the writer's steps build paragraphs
// apart from the builder, so the bytes wait here until the document is handed over.
void add_written_picture(std::string rel_id, std::string bytes);
std::vector<std::pair<std::string, std::string>> take_written_pictures();

// Runs carrying a revision, and runs linking outside the document (an href not starting with
// "#", the empty one included), over blocks, list items and table cells at any depth.
std::uint64_t count_revision_runs(const std::vector<Block>& blocks);
std::uint64_t count_external_hyperlinks(const std::vector<Block>& blocks);

// The blocks behind the body's marker paragraphs, in marker-number order: raw XML always, section
// breaks and tables of contents or figures only outside table cells.
void collect_marker_blocks(const std::vector<Block>& blocks, bool in_cell, std::vector<const Block*>& out);

}  // namespace ondrel::docs::writer
