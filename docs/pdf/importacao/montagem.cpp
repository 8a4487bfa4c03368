// The imported document: the reconstruction's blocks as the model's blocks. Paragraphs and cells
// keep the PDF's fonts, sizes, colours and styles; headings keep only their level, so that they take
// the look of the heading styles; consecutive list items of one kind form one list, and nested
// items stay in the list before them; images are registered and placed at most 468 points wide.
#include <algorithm>
#include <cmath>

#include "core/float.hpp"
#include "docs/pdf/importacao.hpp"
#include "docs/styles/builtin_styles.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr std::int32_t kMinRunHalfPoints = 2;
constexpr std::int32_t kMaxRunHalfPoints = 3276;

void append_list_item(Document& document, const ImportedBlock::ListItem& item) {
    ListItem entry;
    entry.runs = to_document_runs(item.runs, false);
    entry.level = item.level;
    const ListKind kind = item.ordered ? ListKind::Numbered : ListKind::Bullet;
    if (!document.blocks.empty()) {
        if (auto* list = std::get_if<List>(&document.blocks.back().value);
            list != nullptr && (item.level != 0 || list->kind == kind)) {
            list->items.push_back(std::move(entry));
            return;
        }
    }
    List list;
    list.kind = kind;
    list.items.push_back(std::move(entry));
    document.blocks.push_back({std::move(list)});
}

Table table_of(const TableRows& rows) {
    Table table;
    table.rows.reserve(rows.size());
    for (const auto& row : rows) {
        TableRow& out = table.rows.emplace_back();
        out.cells.reserve(row.size());
        for (const auto& cell : row) {
            Paragraph paragraph;
            paragraph.runs = to_document_runs(cell, false);
            out.cells.emplace_back().blocks.push_back({std::move(paragraph)});
        }
    }
    return table;
}

std::optional<Image> image_of(const ImageBlock& block, std::span<const PdfPageContent> pages,
                              const ImageRegistrar& register_image) {
    if (block.page_index >= pages.size() || block.image_index >= pages[block.page_index].images.size()) {
        return std::nullopt;
    }
    if (!register_image) return std::nullopt;
    auto registered = register_image(pages[block.page_index].images[block.image_index]);
    if (!registered) return std::nullopt;
    Image image;
    image.image_id = std::move(registered->image_id);
    image.mime_type = std::move(registered->mime_type);
    std::tie(image.width_emu, image.height_emu) = imported_image_extent(block.width, block.height);
    return image;
}

}  // namespace

std::vector<Run> to_document_runs(std::span<const ParagraphRun> runs, bool omit_size) {
    std::vector<Run> out;
    out.reserve(runs.size());
    for (const ParagraphRun& run : runs) {
        Run& r = out.emplace_back();
        r.text = run.text;
        r.color = run.color;
        if (!run.font_name.empty()) r.font_family = run.font_name;
        // A size that is no number leaves the run at the paragraph's size instead of a zero size.
        if (!omit_size && !std::isnan(run.size)) {
            r.size = static_cast<std::uint16_t>(
                std::clamp(half_point_key(run.size), kMinRunHalfPoints, kMaxRunHalfPoints));
        }
        r.bold = run.bold;
        r.italic = run.italic;
    }
    return out;
}

std::pair<std::uint32_t, std::uint32_t> imported_image_extent(float width, float height) {
    const double w = std::fmax(static_cast<double>(width), 1.0);
    const double h = std::fmax(static_cast<double>(height), 1.0);
    const double per_point = static_cast<double>(EMU_PER_POINT);
    double width_emu = w * per_point;
    double height_emu = h * per_point;
    if (w > MAX_IMAGE_WIDTH_POINTS) {
        width_emu = MAX_IMAGE_WIDTH_POINTS * per_point;
        height_emu = (MAX_IMAGE_WIDTH_POINTS / w) * h * per_point;
    }
    height_emu = std::fmax(height_emu, 1.0);
    return {saturating_cast<std::uint32_t>(width_emu), saturating_cast<std::uint32_t>(height_emu)};
}

Document assemble_imported_document(std::vector<ImportedBlock> blocks, std::span<const PdfPageContent> pages,
                                    const ImageRegistrar& register_image) {
    Document document;
    document.blocks.reserve(blocks.size());
    for (ImportedBlock& block : blocks) {
        std::visit(
            [&](auto& b) {
                using T = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<T, ImportedBlock::Heading>) {
                    Heading heading;
                    heading.level = b.level;
                    heading.runs = to_document_runs(b.runs, true);
                    document.blocks.push_back({std::move(heading)});
                } else if constexpr (std::is_same_v<T, ImportedBlock::Paragraph>) {
                    Paragraph paragraph;
                    paragraph.runs = to_document_runs(b.runs, false);
                    document.blocks.push_back({std::move(paragraph)});
                } else if constexpr (std::is_same_v<T, ImportedBlock::ListItem>) {
                    append_list_item(document, b);
                } else if constexpr (std::is_same_v<T, ImportedBlock::Table>) {
                    document.blocks.push_back({table_of(b.rows)});
                } else if (auto image = image_of(b, pages, register_image)) {
                    document.blocks.push_back({std::move(*image)});
                }
            },
            block.value);
    }
    if (document.blocks.empty()) document.blocks.push_back({Paragraph{}});
    // The body names built-in styles (headings, lists, tables) that a document made from scratch
    // would otherwise not define.
    styles::apply_default_styles(document);
    return document;
}

}  // namespace ondrel::docs::pdf
