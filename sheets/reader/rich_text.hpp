#pragma once
// Strings of a workbook as the cell reader takes them: the shared string table, read once per
// open and then shared read-only by every sheet worker, and the inline strings of the cells.
//
// A string item's text is the character data of its `t` elements only (phonetic runs left out):
// writers indent the runs of an item, and taking every piece of character data would put those
// line breaks and spaces into the cell. Its runs are kept only when they carry formatting (more
// than one run, or a run with properties); a plain item costs one empty entry.
#include "core/result.hpp"
#include "core/xml/reader.hpp"
#include "sheets/model/cell.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::reader {

// Collects one string item (`si` of the shared table, `is` of a cell) from the events inside it.
class StringItem {
public:
    void on_event(const xml::Event& ev);
    std::string take_text() { return std::move(text_); }
    // The runs when they carry formatting; none for plain text.
    std::optional<std::vector<TextRun>> take_runs();

private:
    std::string text_;
    std::vector<TextRun> runs_;
    std::optional<TextRun> current_;
    bool in_rpr_ = false;
    bool rpr_seen_ = false;
    int text_depth_ = 0;      // inside a `t`
    int phonetic_depth_ = 0;  // inside an `rPh` (its `t` is a reading aid, not cell text)
};

// One run property element inside `rPr` applied to the run being built.
void apply_run_property(TextRun& run, std::string_view local_name, const xml::Event& tag);

struct SharedStrings {
    std::vector<std::string> texts;                              // by shared string index
    std::vector<std::optional<std::vector<TextRun>>> runs;        // parallel; none for plain items
};

// The table of xl/sharedStrings.xml; the error is the XML reader's description.
Result<SharedStrings, std::string> read_shared_strings(std::string_view xml);

}  // namespace ondrel::sheets::reader
