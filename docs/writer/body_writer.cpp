// The body, table, header and footer writer; see body_writer.hpp.
#include "docs/writer/body_writer.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/fidelity_catalogue.hpp"
#include "docs/image/image_cache.hpp"
#include "docs/writer/image_relationships.hpp"
#include "docs/writer/paragraph_writer.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::writer {
namespace {

constexpr std::int64_t kWrapDistanceEmu = 114300;

void add(std::vector<wml::BlockChild>& out, wml::Paragraph paragraph) { out.push_back({std::move(paragraph)}); }

wml::Paragraph marker_paragraph(std::uint64_t& counter) {
    wml::Paragraph paragraph;
    paragraph.properties.style = "RawXmlMarker" + std::to_string(counter++);
    return paragraph;
}

wml::Paragraph page_break_paragraph() {
    wml::Run run;
    run.children.emplace_back(wml::Break{wml::BreakType::Page});
    wml::Paragraph paragraph;
    paragraph.children.push_back({std::move(run)});
    return paragraph;
}

std::int64_t list_num_id(const List& list) {
    if (list.num_id && *list.num_id != 0) return static_cast<std::int64_t>(std::min<std::uint64_t>(*list.num_id, INT64_MAX));
    return list.kind == ListKind::Bullet ? 1 : 2;
}

void write_list(std::vector<wml::BlockChild>& out, const List& list) {
    const std::int64_t num_id = list_num_id(list);
    for (const ListItem& item : list.items) add(out, write_list_item(item, num_id));
}

// The paragraph of a picture whose bytes are gone: its name in italics.
wml::Paragraph placeholder_paragraph(const Image& image, std::string_view location) {
    wml::Run run;
    add_run_text(run, image_placeholder_warning(image, location), false);
    run.properties.italic = run.properties.italic_cs = true;
    wml::Paragraph paragraph;
    paragraph.children.push_back({std::move(run)});
    return paragraph;
}

wml::Paragraph picture_paragraph(wml::Drawing drawing) {
    wml::Run run;
    run.children.emplace_back(std::move(drawing));
    wml::Paragraph paragraph;
    paragraph.children.push_back({std::move(run)});
    return paragraph;
}

std::optional<wml::Anchor> anchor_for(const Image& image) {
    if (!image.wrap || *image.wrap == ImageWrap::Inline) return std::nullopt;
    const ImageOffset offset = image.offset_emu.value_or(ImageOffset{});
    wml::Anchor anchor{.horizontal = {"column", offset.x, std::nullopt},
                       .vertical = {"paragraph", offset.y, std::nullopt}};
    switch (*image.wrap) {
        case ImageWrap::Square: anchor.wrap = wml::AnchorWrapType::Square; break;
        case ImageWrap::Tight: anchor.wrap = wml::AnchorWrapType::Tight; break;
        case ImageWrap::TopAndBottom: anchor.wrap = wml::AnchorWrapType::TopAndBottom; break;
        case ImageWrap::Behind: anchor.behind_doc = true; break;
        case ImageWrap::Front:
        case ImageWrap::Inline: break;
    }
    if (anchor.wrap == wml::AnchorWrapType::Square || anchor.wrap == wml::AnchorWrapType::Tight) {
        anchor.dist_l = anchor.dist_r = kWrapDistanceEmu;
    }
    return anchor;
}

void write_body_image(std::vector<wml::BlockChild>& out, const Image& image) {
    const auto bytes = find_image_bytes(image.image_id);
    if (!bytes) return add(out, placeholder_paragraph(image, fidelity::kBodyLocation));
    wml::Drawing drawing = register_image_relationship(image, *bytes);
    drawing.anchor = anchor_for(image);
    wml::Paragraph paragraph;
    if (image.ppr_extras_xml && !text::trim(*image.ppr_extras_xml).empty()) {
        const auto n = push_paragraph_property_entry({std::nullopt, std::nullopt, *image.ppr_extras_xml});
        wml::Run marker;
        marker.children.emplace_back(wml::Text{"__PSHD:" + std::to_string(n) + "__"});
        paragraph.children.push_back({std::move(marker)});
    }
    wml::Run run;
    run.children.emplace_back(std::move(drawing));
    paragraph.children.push_back({std::move(run)});
    add(out, std::move(paragraph));
}

// Pictures outside the body's own flow are always inline.
wml::Paragraph write_plain_image_paragraph(const Image& image) {
    const auto bytes = find_image_bytes(image.image_id);
    if (!bytes) return placeholder_paragraph(image, fidelity::kHeaderFooterLocation);
    return picture_paragraph(register_image_relationship(image, *bytes));
}

wml::Border border_from_model(const BorderProperties& b) {
    wml::Border out;
    out.style = b.style.kind() == BorderStyleKind::Other ? std::string("single") : std::string(b.style.text());
    out.size = std::clamp<std::int64_t>(b.width_eighths_pt, 2, 96);
    out.color = b.color.empty() ? std::string("auto") : b.color;
    out.space = 0;
    return out;
}

std::optional<wml::CellShading> cell_shading(const std::optional<std::string>& fill) {
    if (!fill) return std::nullopt;
    const auto first = fill->find_first_not_of('#');
    const std::string rest = first == std::string::npos ? std::string() : fill->substr(first);
    if (rest.empty() || text::equals_ignoring_ascii_case(rest, "auto")) return std::nullopt;
    return wml::CellShading{.pattern = "clear", .color = "auto", .fill = rest};
}

// Paragraphs, headings and lists, written alike in every story; false for other blocks.
bool write_text_block(std::vector<wml::BlockChild>& out, const Block& block) {
    if (const auto* p = std::get_if<docs::Paragraph>(&block.value)) {
        add(out, write_paragraph(*p));
    } else if (const auto* h = std::get_if<Heading>(&block.value)) {
        add(out, write_heading(*h));
    } else if (const auto* l = std::get_if<List>(&block.value)) {
        write_list(out, *l);
    } else {
        return false;
    }
    return true;
}

// One block of a table cell (body tables pass the body's counter; header and footer tables none).
void write_cell_block(std::vector<wml::BlockChild>& out, const Block& block, std::uint64_t* counter) {
    if (write_text_block(out, block)) return;
    std::visit(
        [&](const auto& b) {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, docs::Table>) {
                out.push_back({write_cell_blocks(b, counter)});
            } else if constexpr (std::is_same_v<T, Image>) {
                add(out, write_plain_image_paragraph(b));
            } else if constexpr (std::is_same_v<T, RawXml>) {
                if (counter != nullptr) return add(out, marker_paragraph(*counter));
                log::warn(kLogTarget, "RawXml em célula de header/footer: writer emite stub vazio");
                add(out, wml::Paragraph{});
            } else {
                log::warn(kLogTarget, "bloco em célula de tabela não-suportado pelo writer — ignorado",
                          {{"bloco", block_tag(block)}});
            }
        },
        block.value);
}

}  // namespace

wml::CellBorders cell_borders_from_model(const TableCellBorders& borders) {
    wml::CellBorders out;
    if (borders.top) out.top = border_from_model(*borders.top);
    if (borders.bottom) out.bottom = border_from_model(*borders.bottom);
    if (borders.left) out.left = border_from_model(*borders.left);
    if (borders.right) out.right = border_from_model(*borders.right);
    return out;
}

wml::Table write_cell_blocks(const docs::Table& table, std::uint64_t* counter) {
    wml::Table out;
    for (const docs::TableRow& row : table.rows) {
        wml::TableRow written;
        for (const docs::TableCell& cell : row.cells) {
            wml::TableCell c;
            if (cell.grid_span && *cell.grid_span > 1) c.properties.grid_span = *cell.grid_span;
            if (cell.v_merge) c.properties.vertical_merge = *cell.v_merge == VMerge::Restart ? "restart" : "continue";
            if (cell.borders && *cell.borders != TableCellBorders{}) c.properties.borders = cell_borders_from_model(*cell.borders);
            c.properties.shading = cell_shading(cell.shading);
            for (const Block& block : cell.blocks) write_cell_block(c.content, block, counter);
            written.cells.push_back(std::move(c));
        }
        out.rows.push_back(std::move(written));
    }
    return out;
}

void write_body_blocks(std::vector<wml::BlockChild>& out, const Block& block, std::uint64_t& counter) {
    if (write_text_block(out, block)) return;
    std::visit(
        [&](const auto& b) {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, docs::Table>) {
                out.push_back({write_cell_blocks(b, &counter)});
            } else if constexpr (std::is_same_v<T, Image>) {
                write_body_image(out, b);
            } else if constexpr (std::is_same_v<T, PageBreak>) {
                add(out, page_break_paragraph());
            } else {
                add(out, marker_paragraph(counter));  // raw XML, section break, table of contents or figures
            }
        },
        block.value);
}

void write_header_footer_blocks(std::vector<wml::BlockChild>& out, const Block& block, std::uint64_t& counter,
                                Story story) {
    std::visit(
        [&](const auto& b) {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, docs::Table>) {
                out.push_back({write_cell_blocks(b, nullptr)});
            } else if constexpr (std::is_same_v<T, RawXml>) {
                add(out, marker_paragraph(counter));
            } else if constexpr (std::is_same_v<T, PageBreak>) {
                add(out, page_break_paragraph());
            } else if constexpr (std::is_same_v<T, SectionBreak> || std::is_same_v<T, TableOfContents> ||
                                 std::is_same_v<T, TableOfFigures>) {
                log::warn(kLogTarget, story == Story::Footer
                                          ? "SectionBreak/TableOfContents/TableOfFigures no footer: writer emite stub vazio"
                                          : "SectionBreak/TableOfContents/TableOfFigures no header: writer emite stub vazio");
                add(out, wml::Paragraph{});
            } else {
                write_cell_block(out, block, nullptr);
            }
        },
        block.value);
}

wml::PackageBuilder write_document(const Document& document) {
    reset_writer_state();
    wml::PackageBuilder builder;
    // The save stamps the last modifier into an element the part already has, never a new one:
    // an empty element gives the settings' author its place.
    builder.set_core_properties({.last_modified_by = ""});
    builder.add_abstract_numbering(bullet_abstract_numbering());
    builder.add_numbering({1, 1});
    builder.add_abstract_numbering(decimal_abstract_numbering());
    builder.add_numbering({2, 2});
    for (const auto& [id, levels] : custom_list_numberings(document)) {
        const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(id, INT64_MAX));
        builder.add_abstract_numbering(abstract_numbering_from_levels(n, levels));
        builder.add_numbering({n, n});
    }

    std::vector<wml::BlockChild> body;
    std::uint64_t counter = 0;
    for (const Block& block : document.blocks) write_body_blocks(body, block, counter);
    for (auto& child : body) builder.add_block(std::move(child));

    const auto story = [](const std::vector<Block>& blocks, Story kind) {
        std::vector<wml::BlockChild> out;
        std::uint64_t own_counter = 0;
        for (const Block& block : blocks) write_header_footer_blocks(out, block, own_counter, kind);
        return out;
    };
    if (!document.headers.empty()) builder.set_default_header(story(document.headers, Story::Header));
    if (!document.footers.empty()) builder.set_default_footer(story(document.footers, Story::Footer));
    for (auto& [rel_id, bytes] : take_written_pictures()) builder.add_picture(std::move(rel_id), std::move(bytes));
    return builder;
}

Result<std::string, wml::BuildError> write_docx_base(const Document& document) {
    return write_document(document).pack();
}

}  // namespace ondrel::docs::writer
