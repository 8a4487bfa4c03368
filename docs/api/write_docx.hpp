#pragma once
// The save pipeline: a Document becomes the bytes of a .docx package. Stage 00 builds the base
// package from the model (under docx_builder_lock); every later stage takes the whole package,
// rewrites some entries as text (markers the base writer left, parts the builder cannot make)
// and hands on a new package. A later stage that fails logs a warning naming what the file will
// lack and the previous package goes on, so only the base build fails a save. Each stage ends
// with record_save_stage under its label, also when it failed or did not apply.
//
// Stages whose operation is not part of this build yet record their label and pass the package
// through.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/errors.hpp"
#include "docs/model/document.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::docs::api {

inline constexpr std::string_view kApiLogTarget = "ondrel_docs::api";

// The stage labels, in the order the stages run.
inline constexpr std::array<std::string_view, 38> kSaveStageLabels = {
    "00 writer::write_docx (base)",
    "01 table_raw_preserve",
    "02 image_anchor (wrap)",
    "03 fields (fldSimple)",
    "04 forms (SDT)",
    "05 charts",
    "06 markers RawXml",
    "07 merge_preserved",
    "07b markers RawXml (cabeçalho/rodapé)",
    "08 numbering merge",
    "09 settings merge",
    "10 documentProtection",
    "11 hyphenation",
    "11b even_and_odd_headers",
    "12 page_background",
    "13 comments",
    "14 footnotes",
    "15 endnotes",
    "16 page_fields",
    "17 drop_cap",
    "18 borders_shading",
    "19 rpr_extras",
    "20 tab_stops",
    "21 format_changes",
    "21b revision_ids",
    "22 sections (watermark/columns)",
    "23 relocate_hf",
    "24 section_props (3 sub-passes)",
    "25 styles",
    "26 core.xml",
    "27 app.xml",
    "28 soft_hyphen",
    "29 ppr_sequence (BUG-342)",
    "30 restore_hf",
    "31 restore_anchored_image_media",
    "32 restore_original_image_media",
    "32b hf_variants (BUG-922)",
    "33 drop_unused_stub_parts",
};

Result<std::string, DocsError> write_docx(const Document& document, std::optional<std::string_view> source_path,
                                          storage::sqlite::Connection* db);

namespace detail {

// What a stage's operation gave: nothing to do, a new package, or the error's text.
struct StageOutcome {
    enum class Kind : std::uint8_t { NotApplied, Replaced, Failed };
    Kind kind = Kind::NotApplied;
    std::string value;  // the new package, or the error's text

    static StageOutcome not_applied() { return {}; }
    static StageOutcome replaced(std::string package) { return {Kind::Replaced, std::move(package)}; }
    static StageOutcome failed(std::string error) { return {Kind::Failed, std::move(error)}; }
};

// Applies one operation's outcome to the package: a new package replaces it, a failure keeps it
// and logs `failure` with the error. Returns whether the package was replaced.
bool apply_stage_outcome(std::string& package, StageOutcome outcome, std::string_view failure);

// The base package is rewritten once after packing for note references, tracked changes or two
// and more external hyperlinks.
bool base_needs_fixup(const Document& document);

}  // namespace detail

}  // namespace ondrel::docs::api
