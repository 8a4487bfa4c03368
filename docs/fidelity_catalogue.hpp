#pragma once
// The fidelity warnings that the word-processor component records, each with its fixed code,
// its Portuguese message and its location, so that every step that loses something records the
// same texts. Paragraph numbers passed here are 0-based indices; the texts count from 1.
// Recording goes to the calling thread's open FidelityScope (core/fidelity.hpp), if any.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::docs::fidelity {

inline constexpr std::string_view kBodyLocation = "corpo do documento";
inline constexpr std::string_view kHeaderFooterLocation = "cabeçalho/rodapé";
inline constexpr std::string_view kInlineImageLocation = "imagem em linha";

enum class RevisionKind : std::uint8_t { Deletion, Insertion };

// Reading: a comment anchored inside a tracked deletion or insertion is dropped.
void comment_in_revision_dropped(RevisionKind revision);

// Writing a run: raw run formatting attached to a break cannot be written.
void run_formatting_on_break_lost();

// Writing: a picture's bytes are missing and a text placeholder (its alternative text, or its
// path in the package) is written. `location` is one of the three location labels above.
void image_without_bytes(std::string_view placeholder, std::string_view location);

// Restoring anchored picture media: one picture's bytes are missing.
void anchored_image_without_file();

// Save pipeline: the stage that restores anchored picture media failed as a whole.
void anchored_image_stage_failed();

// Save pipeline: re-inserting inline pictures with alternative text or cropping failed.
void inline_image_without_drawing();

// Save pipeline: a first-page or even-page header or footer part cannot be built.
void header_variant_not_written();

// Restoring an original header or footer found its picture `missing` gone.
void header_footer_media_missing(std::string_view missing);

// Format-change pass: the target run of an anchor in paragraph `paragraph_index` is not found.
void format_change_not_reanchored(std::uint64_t paragraph_index);

// Comments writer: the commented text is not where the comment says; the comment stays in
// paragraph `paragraph_index`.
void comment_anchor_not_confirmed(std::string_view commented_text,
                                  std::optional<std::string_view> author,
                                  std::uint64_t paragraph_index);

// Preservation: the position marker of preserved block `index` (`byte_size` bytes) is missing.
void raw_xml_dropped(std::uint64_t index, std::uint64_t byte_size);

// Save: `count` preserved elements are kept as they were but cannot be edited.
void preserved_elements_not_editable(std::uint64_t count);

// Save with font embedding: the licence of `font_name` forbids embedding it.
void font_not_embedded(std::string_view font_name);

// Reading: `count` tables, content controls or inline wrappers nested deeper than `limit` levels
// were skipped with their content.
void nested_content_skipped(std::uint64_t count, std::uint64_t limit);

}  // namespace ondrel::docs::fidelity
