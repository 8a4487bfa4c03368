// Per-thread writer state; see writer_state.hpp.
#include "docs/writer/writer_state.hpp"

#include <limits>
#include <type_traits>
#include <utility>

namespace ondrel::docs::writer {
namespace {

struct WriterState {
    MarkerTables markers;
    ImageRecords images;
    std::uint64_t hyperlink_counter = 1;
    std::uint64_t image_counter = 1;
    std::uint64_t revision_counter = 1;
    std::vector<std::pair<std::string, std::string>> pictures;
};

thread_local WriterState t_state;

template <class T>
std::size_t push(std::vector<T>& table, T entry) {
    table.push_back(std::move(entry));
    return table.size() - 1;
}

std::uint64_t take_next(std::uint64_t& counter) {
    const std::uint64_t n = counter;
    if (counter != std::numeric_limits<std::uint64_t>::max()) ++counter;
    return n;
}

template <class Count>
std::uint64_t count_runs(const std::vector<Block>& blocks, const Count& count) {
    std::uint64_t total = 0;
    const auto runs = [&](const std::vector<Run>& list) {
        for (const Run& run : list) total += count(run) ? 1 : 0;
    };
    for (const Block& block : blocks) {
        std::visit(
            [&](const auto& b) {
                using T = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<T, Paragraph> || std::is_same_v<T, Heading>) {
                    runs(b.runs);
                } else if constexpr (std::is_same_v<T, List>) {
                    for (const ListItem& item : b.items) runs(item.runs);
                } else if constexpr (std::is_same_v<T, Table>) {
                    for (const TableRow& row : b.rows) {
                        for (const TableCell& cell : row.cells) total += count_runs(cell.blocks, count);
                    }
                }
            },
            block.value);
    }
    return total;
}

}  // namespace

void reset_writer_state() {
    t_state.hyperlink_counter = 1;
    t_state.image_counter = 1;
    t_state.revision_counter = 1;
    t_state.images = {};
    t_state.pictures.clear();
}

MarkerTables take_marker_tables() { return std::exchange(t_state.markers, {}); }
ImageRecords take_image_records() { return std::exchange(t_state.images, {}); }

std::size_t push_field(FieldEntry entry) { return push(t_state.markers.fields, std::move(entry)); }
std::size_t push_form_field(FormField entry) { return push(t_state.markers.form_fields, std::move(entry)); }
std::size_t push_paragraph_property_entry(ParagraphPropertyEntry entry) {
    return push(t_state.markers.paragraph_properties, std::move(entry));
}
std::size_t push_run_shading(Shading entry) { return push(t_state.markers.run_shadings, std::move(entry)); }
std::size_t push_run_extras(std::string entry) { return push(t_state.markers.run_extras, std::move(entry)); }
std::size_t push_inline_drawing(std::string entry) { return push(t_state.markers.inline_drawings, std::move(entry)); }
std::size_t push_tab_stops(std::vector<TabStop> entry) { return push(t_state.markers.tab_stops, std::move(entry)); }

std::uint64_t next_hyperlink_number() { return take_next(t_state.hyperlink_counter); }
std::uint64_t next_image_number() { return take_next(t_state.image_counter); }
void record_image_media(ImageMediaEntry entry) { t_state.images.media.push_back(std::move(entry)); }
void record_image_crop(ImageCropEntry entry) { t_state.images.crops.push_back(std::move(entry)); }
void record_image_alt_text(ImageAltTextEntry entry) { t_state.images.alt_texts.push_back(std::move(entry)); }
std::uint64_t next_revision_id() { return take_next(t_state.revision_counter); }

void add_written_picture(std::string rel_id, std::string bytes) {
    t_state.pictures.emplace_back(std::move(rel_id), std::move(bytes));
}

std::vector<std::pair<std::string, std::string>> take_written_pictures() {
    return std::exchange(t_state.pictures, {});
}

std::uint64_t count_revision_runs(const std::vector<Block>& blocks) {
    return count_runs(blocks, [](const Run& run) { return run.revision.has_value(); });
}

std::uint64_t count_external_hyperlinks(const std::vector<Block>& blocks) {
    return count_runs(blocks, [](const Run& run) { return run.href && !run.href->starts_with('#'); });
}

void collect_marker_blocks(const std::vector<Block>& blocks, bool in_cell, std::vector<const Block*>& out) {
    for (const Block& block : blocks) {
        if (std::holds_alternative<RawXml>(block.value)) {
            out.push_back(&block);
        } else if (std::holds_alternative<SectionBreak>(block.value) ||
                   std::holds_alternative<TableOfContents>(block.value) ||
                   std::holds_alternative<TableOfFigures>(block.value)) {
            if (!in_cell) out.push_back(&block);
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) collect_marker_blocks(cell.blocks, true, out);
            }
        }
    }
}

}  // namespace ondrel::docs::writer
