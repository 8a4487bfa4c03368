#pragma once
// The collection, at open, of what the workbook model does not own: the package walked a second
// time, part name by part name, into the record that travels in the workbook until the next save
// (themes, media, the VBA project, external links, printer settings, VML drawings, drawings and
// the charts in them, custom XML, signatures, the comments and tables the model did not read),
// with their content types, the relationships that reach them and the order of the external
// links. The save passes put all of it back; nothing here changes the package.
//
// Every map is visited in key order, so two opens of one file give the same record and two saves
// the same bytes. A selected part that cannot be read is skipped with a fidelity warning, so a
// damaged picture does not cost the theme and the VBA project; a part that nothing rebuilds and
// nothing keeps is named in the open's fidelity report. The parts copied back unchanged (media,
// embeddings, the VBA project, ...) are deferred: they stay compressed in the package until first
// used, and a damage found only by inflating one is reported, and empties it, at that use.
#include "sheets/model/preserved.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::writer {

// The package is not a ZIP archive; `message` is the ZIP reader's text.
struct PreserveError {
    std::string message;
    // "ZipOpen(" message ")", the text the reader's warning carries.
    std::string debug_text() const;
    bool operator==(const PreserveError&) const = default;
};

// How many charts the model reads from sheet `sheet`'s drawing (given as bytes). A sheet with
// model charts gets a new drawing from the writer, so only its other objects are kept.
using ModelChartCount =
    std::function<std::size_t(const std::shared_ptr<const std::string>& package, std::size_t sheet, std::string_view drawing)>;

// The model reads no charts yet: every drawing is kept whole, with its charts.
std::size_t no_model_charts(const std::shared_ptr<const std::string>&, std::size_t, std::string_view);

// `comment_flags[s]` / `table_flags[s]`: the model holds comments / tables for sheet s (an index
// past the end counts as false).
std::expected<PreservedParts, PreserveError> collect_preserved_parts(const std::shared_ptr<const std::string>& package,
                                                                     const std::vector<bool>& comment_flags,
                                                                     const std::vector<bool>& table_flags,
                                                                     const ModelChartCount& model_charts = no_model_charts);

// Where the walk puts an entry, by its name alone.
enum class PartSlot {
    core_properties,
    styles,
    content_types,
    workbook_rels,
    package_rels,
    workbook,
    sheet_rels,
    comments,
    tables,
    charts,
    drawings,
    drawing_rels,
    kept,      // copied back unchanged
    rebuilt,   // the writer writes it afresh from the model
    left_out,  // nothing keeps or rebuilds it
};
PartSlot classify_part_name(std::string_view name);

// The kept styles text: present only when the cell-style catalogue is not the default one and the
// part has cellStyleXfs.
std::optional<std::string> styles_to_keep(std::string_view styles_xml);

}  // namespace ondrel::sheets::writer
