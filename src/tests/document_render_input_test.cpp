// A word-processor document turned into the page layout's input: colours and raw paragraph
// properties read from text, heading sizes, indents, spacing, borders and shading of paragraphs,
// pictures, lists with their labels and indents, tables with borders taken from the table's, the
// page geometry of sections with its fallbacks, the cut into sections, and the divergence codes
// each loss records (once, in first-recorded order).
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "src/commands/pdf_engine/document_pdf.hpp"
#include "src/commands/pdf_engine/section_page_geometry.hpp"

namespace ondrel::app::pdf_engine {
namespace {

using render::Rgba;
using Codes = std::vector<DocDivergence>;

constexpr double px_per_twip = 96.0 / 1440.0;

docs::Run text_run(std::string text) {
    docs::Run r;
    r.text = std::move(text);
    return r;
}

docs::Block paragraph_block(docs::Paragraph p) { return {std::move(p)}; }

docs::Paragraph plain_paragraph(std::string text) {
    docs::Paragraph p;
    p.runs.push_back(text_run(std::move(text)));
    return p;
}

docs::BorderProperties border(std::string style, std::uint32_t eighths, std::string color = "FF0000") {
    docs::BorderProperties b;
    b.style = docs::BorderStyle::from_text(style);
    b.width_eighths_pt = eighths;
    b.color = std::move(color);
    return b;
}

render::ParagraphInput paragraph_of(const render::LayoutBlock& block) {
    const auto* p = std::get_if<render::block::Paragraph>(&block);
    return p ? p->paragraph : render::ParagraphInput{};
}

TEST(DocumentRenderInput, ColourTextsParseOnlyAsSixHexDigits) {
    const struct {
        std::string text;
        std::optional<Rgba> expected;
    } cases[] = {
        {"FF8000", Rgba{255, 128, 0, 255}},
        {"##ff8000", Rgba{255, 128, 0, 255}},
        {"  #0a0B0c\t", Rgba{10, 11, 12, 255}},
        {"F80", std::nullopt},
        {"12345G", std::nullopt},
        {"1234567", std::nullopt},
        {"auto", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.expected) << c.text;
}

TEST(DocumentRenderInput, RawIndentsReadTheFirstMatchingElementOnly) {
    const struct {
        std::string xml;
        std::initializer_list<std::string_view> names;
        std::int32_t expected;
    } cases[] = {
        {R"(<w:indent w:left="5"/><w:ind w:left="720"/>)", {"w:left"}, 720},
        {R"(<w:ind w:start="-360" w:hanging="180"/>)", {"w:left", "w:start"}, -360},
        {R"(<w:ind w:left='720'/>)", {"w:left"}, 0},
        {R"(<w:ind w:left="12a"/>)", {"w:left"}, 0},
        {R"(<w:ind w:left="99999999999"/>)", {"w:left"}, 0},
        {R"(<w:ind w:left="+15"/>)", {"w:left"}, 15},
        {R"(<w:ind w:right="9"/><w:ind w:left="7"/>)", {"w:left"}, 0},
        {R"(<w:jc w:val="center"/>)", {"w:left"}, 0},
        {R"(<w:ind w:left="42")", {"w:left"}, 42},
    };
    for (const auto& c : cases) EXPECT_EQ(read_indent_attr(c.xml, c.names), c.expected) << c.xml;
    EXPECT_EQ(first_element_attr(R"(<w:jcx w:val="a"/><w:jc w:val="end"/>)", "w:jc", "w:val"), "end");
    EXPECT_EQ(first_element_attr(R"(<w:jc w:val="end)", "w:jc", "w:val"), std::nullopt);
}

TEST(DocumentRenderInput, HeadingsTakeTheirLevelSizeAndBoldRuns) {
    const struct {
        std::uint8_t level;
        double points;
    } cases[] = {{0, 12}, {1, 17}, {2, 15}, {3, 13.5}, {4, 12.5}, {5, 12}, {6, 12}};
    for (const auto& c : cases) {
        DocRenderContext ctx;
        docs::Heading h;
        h.level = c.level;
        h.runs = {text_run("Título")};
        const auto p = convert_paragraph_block(ctx, {h});
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->runs[0].size_px, c.points * 96 / 72, 1e-9) << int(c.level);
        EXPECT_TRUE(p->runs[0].bold);
    }
    DocRenderContext ctx;
    docs::Heading h;
    h.level = 1;
    h.runs = {text_run("x")};
    h.runs[0].size = 20;  // half-points
    h.runs[0].font_family = "Liberation Serif";
    const auto p = convert_paragraph_block(ctx, {h});
    EXPECT_NEAR(p->runs[0].size_px, 10 * 96.0 / 72, 1e-9);
    EXPECT_EQ(ctx.font_requests, (std::vector<FontRequest>{{"Liberation Serif", true, false}}));
}

TEST(DocumentRenderInput, ParagraphPropertiesBecomePixels) {
    DocRenderContext ctx;
    docs::Paragraph p = plain_paragraph("texto");
    p.indent = docs::Indent{1440, 720, 360, 720};
    p.line_spacing_twips = 360;
    p.space_before_twips = 120;
    p.space_after_twips = 240;
    p.alignment = docs::ParagraphAlignment::Justify;
    p.rtl = true;
    p.borders = docs::ParagraphBorders{border("single", 8), border("none", 8), border("nil", 8), border("double", 4, "auto"),
                                       std::nullopt};
    p.shading = docs::Shading{"00FF00", docs::ShadingPattern::from_text("clear"), "auto"};
    const render::ParagraphInput out = *convert_paragraph_block(ctx, paragraph_block(p));
    EXPECT_DOUBLE_EQ(out.indent_left_px, 96);
    EXPECT_DOUBLE_EQ(out.indent_right_px, 48);
    EXPECT_DOUBLE_EQ(out.indent_first_line_px, -24);
    EXPECT_DOUBLE_EQ(out.line_height_mult, 1.5);
    // Spacing is carried: a document with space after every paragraph must not come out packed.
    EXPECT_DOUBLE_EQ(out.space_before_px, 8);
    EXPECT_DOUBLE_EQ(out.space_after_px, 16);
    EXPECT_EQ(out.align, render::ParagraphAlign::Justify);
    EXPECT_EQ(out.rtl, true);
    ASSERT_TRUE(out.borders.has_value());
    ASSERT_TRUE(out.borders->top.has_value());
    EXPECT_DOUBLE_EQ(*out.borders->top->width_px, 12700 / 9525.0);
    EXPECT_EQ(out.borders->top->color, (Rgba{255, 0, 0, 255}));
    EXPECT_FALSE(out.borders->bottom.has_value());
    EXPECT_FALSE(out.borders->left.has_value());
    ASSERT_TRUE(out.borders->right.has_value());
    EXPECT_EQ(out.borders->right->color, std::nullopt);
    EXPECT_EQ(out.shading, (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(ctx.divergences.empty());
}

TEST(DocumentRenderInput, ParagraphEdgeCasesAndTheirCodes) {
    const struct {
        const char* name;
        std::function<void(docs::Paragraph&)> edit;
        std::function<void(const render::ParagraphInput&)> check;
        Codes codes;
    } cases[] = {
        {"espaçamento 0", [](docs::Paragraph& p) { p.line_spacing_twips = 0; },
         [](const render::ParagraphInput& r) { EXPECT_DOUBLE_EQ(r.line_height_mult, 1.0); }, {}},
        {"só borda entre", [](docs::Paragraph& p) {
             p.borders = docs::ParagraphBorders{std::nullopt, std::nullopt, border("none", 4), std::nullopt, border("single", 4)};
         },
         [](const render::ParagraphInput& r) { EXPECT_FALSE(r.borders.has_value()); },
         {DocDivergence::ParagraphPropertiesUnmapped}},
        {"sombreamento nil", [](docs::Paragraph& p) { p.shading = docs::Shading{"FF0000", docs::ShadingPattern::from_text("nil"), ""}; },
         [](const render::ParagraphInput& r) { EXPECT_FALSE(r.shading.has_value()); }, {}},
        {"tabulação", [](docs::Paragraph& p) { p.tab_stops.push_back({}); },
         [](const render::ParagraphInput& r) { EXPECT_TRUE(r.tab_stops.empty()); },
         {DocDivergence::ParagraphPropertiesUnmapped}},
        {"run nil e link revisado", [](docs::Paragraph& p) {
             p.runs[0].shading = docs::Shading{"0000FF", docs::ShadingPattern::from_text("nil"), ""};
             p.runs.push_back(text_run("link"));
             p.runs[1].href = "https://exemplo";
             p.runs[1].revision = docs::Revision{};
             p.runs[1].color = "#00FF00";
         },
         [](const render::ParagraphInput& r) {
             EXPECT_EQ(r.runs[0].background, (Rgba{0, 0, 255, 255}));
             EXPECT_EQ(r.runs[1].color, (Rgba{0, 255, 0, 255}));
         },
         {DocDivergence::RunPropertiesUnmapped, DocDivergence::RevisionAsPlainText}},
        {"sombreamento de run com padrão", [](docs::Paragraph& p) {
             p.runs[0].shading = docs::Shading{"0000FF", docs::ShadingPattern::from_text("pct10"), ""};
             p.runs[0].color = "vermelho";
         },
         [](const render::ParagraphInput& r) { EXPECT_EQ(r.runs[0].color, render::opaque_black); },
         {DocDivergence::RunPropertiesUnmapped}},
        {"quebra de página no meio", [](docs::Paragraph& p) {
             p.runs.push_back(text_run(""));
             p.runs[1].page_break = true;
             p.runs.push_back(text_run("depois"));
             p.runs[2].vert_align = docs::VertAlign::Superscript;
         },
         [](const render::ParagraphInput& r) {
             EXPECT_TRUE(r.runs[1].column_break);
             EXPECT_FALSE(r.runs[0].column_break);
             EXPECT_EQ(r.runs[2].vert_align, "superscript");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocRenderContext ctx;
        docs::Paragraph p = plain_paragraph("texto");
        c.edit(p);
        c.check(*convert_paragraph_block(ctx, paragraph_block(p)));
        EXPECT_EQ(ctx.divergences, c.codes);
    }
}

TEST(DocumentRenderInput, RunsNameFontsOncePerFamilyAndStyle) {
    DocRenderContext ctx;
    ctx.default_family = "Carlito";
    docs::Paragraph p = plain_paragraph("a");
    p.runs.push_back(text_run("b"));
    p.runs.push_back(text_run("c"));
    p.runs.push_back(text_run("d"));
    p.runs[0].font_family = "Liberation Sans";
    p.runs[1].font_family = "LIBERATION SANS";
    p.runs[2].font_family = "   ";
    p.runs[3].italic = true;
    const render::ParagraphInput out = *convert_paragraph_block(ctx, paragraph_block(p));
    EXPECT_EQ(out.runs[2].font_family, "Carlito");
    EXPECT_EQ(ctx.font_requests, (std::vector<FontRequest>{{"Liberation Sans", false, false},
                                                           {"Carlito", false, false},
                                                           {"Carlito", false, true}}));
}

TEST(DocumentRenderInput, PicturesReadAlignmentAndIndentsFromTheirParagraph) {
    const struct {
        std::string properties;
        std::uint8_t alignment;
        double left_px;
        double first_px;
    } cases[] = {
        {R"(<w:jc w:val="end"/>)", 2, 0, 0},
        {R"(<w:jc w:val="start"/><w:ind w:start="1440" w:firstLine="720" w:hanging="360"/>)", 0, 96, 24},
        {R"(<w:jc w:val="both"/>)", 3, 0, 0},
        {R"(<w:pPrChange><w:pPr><w:jc w:val="center"/></w:pPr></w:pPrChange><w:jc w:val="right"/>)", 2, 0, 0},
        {R"(<w:pPrChange><w:pPr><w:jc w:val="center"/>)", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        DocRenderContext ctx;
        docs::Image image;
        image.image_id = "media/image1.png";
        image.width_emu = 952500;
        image.height_emu = 476250;
        image.crop = docs::ImageCrop{};
        image.ppr_extras_xml = c.properties;
        std::vector<render::LayoutBlock> out;
        convert_block(ctx, {image}, out);
        ASSERT_EQ(out.size(), 1u);
        const auto& b = std::get<render::block::Image>(out[0]);
        EXPECT_EQ(b.alignment, c.alignment);
        EXPECT_DOUBLE_EQ(b.indent_left, c.left_px);
        EXPECT_DOUBLE_EQ(b.indent_first_line, c.first_px);
        EXPECT_DOUBLE_EQ(b.width, 100);
        EXPECT_DOUBLE_EQ(b.height, 50);
        EXPECT_FALSE(b.crop.has_value());
        EXPECT_EQ(b.key, "media/image1.png");
    }
    DocRenderContext ctx;
    docs::Image floating;
    floating.wrap = docs::ImageWrap::Square;
    floating.crop = docs::ImageCrop{10000, 0, 0, 50000};
    std::vector<render::LayoutBlock> out;
    convert_block(ctx, {floating}, out);
    EXPECT_EQ(std::get<render::block::Image>(out[0]).crop->bottom, 0.5);
    EXPECT_EQ(ctx.divergences, Codes{DocDivergence::ImageWrapIgnored});
}

TEST(DocumentRenderInput, BlocksWithoutCounterpartRecordTheirCode) {
    // Raw XML nested eight deep is dropped, recorded once however often it happens.
    const auto nested = [](int depth) {
        docs::Block inner = paragraph_block(plain_paragraph("fundo"));
        for (int i = 0; i < depth; ++i) {
            docs::RawXml raw;
            raw.content_blocks = std::vector<docs::Block>{inner};
            inner = docs::Block{raw};
        }
        return inner;
    };
    const struct {
        const char* name;
        std::vector<docs::Block> blocks;
        std::size_t produced;
        Codes codes;
    } cases[] = {
        {"sete níveis", {nested(7)}, 1, {}},
        {"oito níveis", {nested(8), nested(9)}, 0, {DocDivergence::UnmappedBlock}},
        {"raw vazio", {docs::Block{docs::RawXml{}}}, 0, {DocDivergence::UnmappedBlock}},
        {"sumário", {docs::Block{docs::TableOfContents{}}}, 0, {DocDivergence::UnmappedBlock}},
        {"quebra de seção sem seções", {docs::Block{docs::SectionBreak{}}}, 1, {DocDivergence::UnmappedBlock}},
        {"quebra de página", {docs::Block{docs::PageBreak{}}}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocRenderContext ctx;
        std::vector<render::LayoutBlock> out;
        for (const docs::Block& b : c.blocks) convert_block(ctx, b, out);
        EXPECT_EQ(out.size(), c.produced);
        EXPECT_EQ(ctx.divergences, c.codes);
        EXPECT_EQ(ctx.depth, 0u);
    }
}

TEST(DocumentRenderInput, ListsNumberBySharedIdAndIndentByLevel) {
    DocRenderContext ctx;
    const auto list = [](docs::ListKind kind, std::optional<std::uint64_t> id, std::vector<std::uint8_t> levels) {
        docs::List l;
        l.kind = kind;
        l.num_id = id;
        for (const std::uint8_t level : levels) {
            docs::ListItem item;
            item.level = level;
            item.runs = {text_run("item")};
            item.space_after_twips = 120;
            l.items.push_back(item);
        }
        return docs::Block{l};
    };
    std::vector<render::LayoutBlock> out;
    convert_block(ctx, list(docs::ListKind::Numbered, 3, {0, 0}), out);
    convert_block(ctx, paragraph_block(plain_paragraph("entre")), out);
    convert_block(ctx, list(docs::ListKind::Numbered, 3, {0}), out);
    convert_block(ctx, list(docs::ListKind::Numbered, std::nullopt, {0, 1}), out);
    convert_block(ctx, list(docs::ListKind::Numbered, std::nullopt, {0}), out);
    convert_block(ctx, list(docs::ListKind::Bullet, std::nullopt, {3, 8}), out);
    std::vector<std::string> labels;
    for (const auto& b : out) {
        const render::ParagraphInput p = paragraph_of(b);
        labels.push_back(p.bullet ? p.bullet->text : "-");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1.", "2.", "-", "3.", "1.", "a)", "1.", "\u2022", "\u2022"}));
    const render::ParagraphInput level3 = paragraph_of(out[7]);
    EXPECT_DOUBLE_EQ(level3.indent_left_px, 192);  // two inches
    EXPECT_DOUBLE_EQ(level3.indent_first_line_px, -24);
    EXPECT_DOUBLE_EQ(level3.space_after_px, 8);
    EXPECT_EQ(ctx.divergences, Codes{DocDivergence::ListNumberingIgnored});
}

TEST(DocumentRenderInput, TableCellsTakeTheTableBordersOnItsEdges) {
    DocRenderContext ctx;
    docs::Table t;
    t.borders = docs::TableBorders{border("single", 8, "000001"), border("single", 8, "000002"), border("single", 8, "000003"),
                                   border("nil", 8, "000004"), border("single", 4, "000005"), border("single", 4, "000006")};
    t.cell_margins_twips = docs::CellMarginsTwips{4294967295u, std::nullopt, 144, std::nullopt};
    for (int r = 0; r < 3; ++r) {
        docs::TableRow row;
        for (int c = 0; c < 3; ++c) {
            docs::TableCell cell;
            cell.blocks = {paragraph_block(plain_paragraph("c"))};
            row.cells.push_back(cell);
        }
        t.rows.push_back(row);
    }
    t.rows[2].cells[2].borders = docs::TableCellBorders{};
    t.rows[1].cells[0].v_merge = docs::VMerge::Continue;
    t.rows[0].cells[1].shading = "FFFF00";
    std::vector<render::LayoutBlock> out;
    convert_block(ctx, {t}, out);
    const render::LayoutTable& table = std::get<render::block::Table>(out[0]).table;
    const auto colour = [](const std::optional<render::CellBorderSide>& side) {
        return side && side->color ? int(side->color->b) : 0;
    };
    const auto sides = [&](int r, int c) {
        const auto& b = table.rows[r][c].borders;
        return b ? std::vector<int>{colour(b->top), colour(b->bottom), colour(b->left), colour(b->right)} : std::vector<int>{};
    };
    EXPECT_EQ(sides(0, 0), (std::vector<int>{1, 5, 3, 6}));
    EXPECT_EQ(sides(1, 1), (std::vector<int>{5, 5, 6, 6}));
    EXPECT_EQ(sides(2, 1), (std::vector<int>{5, 2, 6, 6}));
    EXPECT_EQ(sides(0, 2), (std::vector<int>{1, 5, 6, 4}));  // a "nil" table border is still drawn
    EXPECT_EQ(sides(2, 2), (std::vector<int>{0, 0, 0, 0}));  // own borders, none set
    EXPECT_DOUBLE_EQ(*table.rows[0][0].borders->top->width, 12700 / 9525.0);
    EXPECT_TRUE(table.rows[1][0].top_border_suppressed);
    EXPECT_EQ(table.rows[0][1].fill, (Rgba{255, 255, 0, 255}));
    ASSERT_TRUE(table.margins.has_value());
    EXPECT_DOUBLE_EQ(*table.margins->top, 2147483647.0 * px_per_twip);
    EXPECT_DOUBLE_EQ(*table.margins->left, 9.6);
    EXPECT_FALSE(table.margins->bottom.has_value());
    EXPECT_TRUE(ctx.divergences.empty());

    docs::Table bare;
    bare.rows = {docs::TableRow{}};
    bare.rows[0].cells.resize(1);
    EXPECT_FALSE(convert_table(ctx, bare)[0][0].borders.has_value());
}

TEST(DocumentRenderInput, DeepTablesAndFloatingCellPicturesDegrade) {
    DocRenderContext ctx;
    docs::Image floating;
    floating.image_id = "media/a.png";
    floating.wrap = docs::ImageWrap::Behind;
    floating.width_emu = 95250;
    docs::Table t;
    t.rows = {docs::TableRow{}};
    t.rows[0].cells.resize(1);
    t.rows[0].cells[0].blocks = {docs::Block{floating}};
    for (int i = 0; i < 8; ++i) {
        docs::Table outer;
        outer.rows = {docs::TableRow{}};
        outer.rows[0].cells.resize(1);
        outer.rows[0].cells[0].blocks = {docs::Block{t}};
        t = outer;
    }
    std::vector<render::LayoutBlock> out;
    convert_block(ctx, {t}, out);
    // Eight tables deep the cells are left empty: the picture at the ninth is not reached.
    const render::LayoutTable* level = &std::get<render::block::Table>(out[0]).table;
    int depth = 1;
    while (!level->rows[0][0].blocks.empty()) {
        level = &std::get<render::LayoutTable>(level->rows[0][0].blocks[0].content);
        ++depth;
    }
    EXPECT_EQ(depth, 9);
    EXPECT_EQ(ctx.divergences, Codes{DocDivergence::UnmappedBlock});

    docs::Table one;
    one.rows = {docs::TableRow{}};
    one.rows[0].cells.resize(1);
    one.rows[0].cells[0].blocks = {docs::Block{floating}, docs::Block{docs::PageBreak{}}};
    one.raw_tbl_pr_xml = "<w:tblPr/>";
    DocRenderContext cell_ctx;
    const auto cells = convert_table(cell_ctx, one);
    ASSERT_EQ(cells[0][0].blocks.size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<render::CellImageInput>(cells[0][0].blocks[0].content).width_px, 10);
    EXPECT_EQ(cell_ctx.divergences, (Codes{DocDivergence::TableStructureUnmapped, DocDivergence::ImageWrapIgnored,
                                           DocDivergence::UnmappedBlock}));
}

docs::SectionProperties section(std::int32_t w, std::int32_t h, std::int32_t margin) {
    docs::SectionProperties s;
    s.page_size = {w, h};
    s.margins = {margin, margin, margin, margin, 720, 720, 0};
    return s;
}

TEST(DocumentRenderInput, SectionGeometryFallsBackAndRecordsOnce) {
    const struct {
        const char* name;
        docs::SectionProperties properties;
        std::array<std::int64_t, 6> expected;  // width, height, left, right, top, bottom
        bool fallback;
    } cases[] = {
        {"A4", section(11906, 16838, 1440), {7560310, 10692130, 914400, 914400, 914400, 914400}, false},
        {"0 x 0", section(0, 0, 1440), {7556500, 10693400, 914400, 914400, 914400, 914400}, true},
        {"margens maiores que a página", section(2000, 2000, 1200), {1270000, 1270000, 635000, 635000, 635000, 635000}, true},
        {"paisagem guardada em pé",
         [] { auto s = section(11906, 16838, 1440); s.orientation = docs::PageOrientation::Landscape; return s; }(),
         {10692130, 7560310, 914400, 914400, 914400, 914400}, false},
        {"paisagem já deitada",
         [] { auto s = section(16838, 11906, 1440); s.orientation = docs::PageOrientation::Landscape; return s; }(),
         {10692130, 7560310, 914400, 914400, 914400, 914400}, false},
        {"topo negativo", [] { auto s = section(11906, 16838, 1440); s.margins.top_twips = -5; return s; }(),
         {7560310, 10692130, 914400, 914400, 635000, 914400}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocRenderContext ctx;
        const render::SectionSetup g = section_page_geometry(ctx, c.properties);
        EXPECT_EQ((std::array<std::int64_t, 6>{g.page_width, g.page_height, g.margin_left, g.margin_right, g.margin_top,
                                               g.margin_bottom}),
                  c.expected);
        EXPECT_EQ(ctx.divergences, c.fallback ? Codes{DocDivergence::DefaultPageGeometry} : Codes{});
    }
}

TEST(DocumentRenderInput, SectionColumnsBordersAndLineNumbers) {
    DocRenderContext ctx;
    docs::SectionProperties s = section(11906, 16838, 1440);
    docs::ColumnsLayout layout;
    layout.equal_width_explicit_false = true;
    layout.separator = true;
    for (int i = 0; i < 14; ++i) layout.cols.push_back({100 * (i + 1), i == 0 ? -50 : 20});
    s.columns_layout = layout;
    s.page_borders = docs::PageBorders{};
    s.page_borders->top = docs::PageBorderEdge{docs::BorderStyle::from_text("nil"), 4, "#FF0000", 7, ""};
    s.page_borders->left = docs::PageBorderEdge{docs::BorderStyle::from_text("none"), 4, "00FF00", 3, ""};
    s.page_borders->right = docs::PageBorderEdge{docs::BorderStyle::from_text("single"), 12, " 0000FF ", 3, ""};
    s.page_borders->offset_from = docs::PageBorderOffset::Text;
    s.line_numbering = docs::LineNumbering{5, 1, 360, docs::LineNumberRestart::NewSection};
    const render::SectionSetup g = section_page_geometry(ctx, s);
    ASSERT_TRUE(g.columns.has_value());
    EXPECT_TRUE(g.columns->explicit_widths);
    EXPECT_EQ(g.columns->count, 12);
    EXPECT_EQ(g.columns->widths[11], 1200 * 635);
    EXPECT_EQ(g.columns->spacings[0], 0);
    EXPECT_EQ(g.columns->spacing, 457200);
    EXPECT_EQ(g.columns->separator, 1);
    ASSERT_TRUE(g.page_borders.has_value());
    EXPECT_EQ(g.page_borders->top.present, 1);
    EXPECT_EQ(g.page_borders->top.color, render::opaque_black);
    EXPECT_EQ(g.page_borders->left.present, 0);
    EXPECT_EQ(g.page_borders->right.color, (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(g.page_borders->right.width, 12u);
    EXPECT_EQ(g.page_borders->space, 7u);
    EXPECT_FALSE(g.page_borders->from_page_edge);
    ASSERT_TRUE(g.line_numbering.has_value());
    EXPECT_EQ(g.line_numbering->distance, 360);
    EXPECT_EQ(g.line_numbering->restart, 1);

    docs::SectionProperties single = section(11906, 16838, 1440);
    single.columns_layout = docs::ColumnsLayout{3, 720, false, true, {{100, 0}}};
    const render::SectionSetup equal = section_page_geometry(ctx, single);
    ASSERT_TRUE(equal.columns.has_value());
    EXPECT_FALSE(equal.columns->explicit_widths);
    EXPECT_EQ(equal.columns->count, 3);
    EXPECT_EQ(equal.columns->spacing, 720 * 635);
    single.columns_layout.reset();
    single.columns = 1;
    EXPECT_FALSE(section_page_geometry(ctx, single).columns.has_value());
    EXPECT_TRUE(ctx.divergences.empty());
}

docs::Document document_with(std::vector<docs::Block> blocks, std::size_t sections) {
    docs::Document d;
    d.blocks = std::move(blocks);
    for (std::size_t i = 0; i < sections; ++i) {
        docs::Section s;
        s.properties = section(11906 + static_cast<std::int32_t>(i), 16838, 1440);
        if (i == 1) s.properties.section_start = docs::SectionStart::NextColumn;
        if (i == 2) s.properties.section_start = docs::SectionStart::Continuous;
        d.sections.push_back(s);
    }
    return d;
}

TEST(DocumentRenderInput, DocumentsAreCutIntoSectionsOnlyWhenBreaksAgree) {
    const docs::Block text = paragraph_block(plain_paragraph("p"));
    const docs::Block cut{docs::SectionBreak{}};
    const struct {
        const char* name;
        docs::Document document;
        std::vector<std::pair<std::uint64_t, std::uint8_t>> sections;  // first block, start
        std::size_t blocks;
        Codes codes;
    } cases[] = {
        {"sem seção", document_with({text}, 0), {}, 1, {DocDivergence::DefaultPageGeometry}},
        {"duas seções, uma quebra", document_with({text, cut, text, text}, 2), {{0, 0}, {1, 0}}, 3, {}},
        {"três seções", document_with({text, cut, text, cut, text}, 3), {{0, 0}, {1, 0}, {2, 1}}, 3, {}},
        {"duas seções sem quebra", document_with({text, text}, 2), {}, 2, {}},
        {"duas seções, duas quebras", document_with({text, cut, text, cut}, 2), {}, 4,
         {DocDivergence::UnmappedBlock}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentLayoutConversion converted = document_layout_input(c.document);
        std::vector<std::pair<std::uint64_t, std::uint8_t>> sections;
        for (const render::LayoutSection& s : converted.input.sections) sections.emplace_back(s.first_block, s.break_kind);
        EXPECT_EQ(sections, c.sections);
        EXPECT_EQ(converted.input.blocks.size(), c.blocks);
        EXPECT_EQ(converted.context.divergences, c.codes);
        EXPECT_FALSE(converted.input.kerning);
    }
    // Each section keeps its own page.
    const DocumentLayoutConversion two = document_layout_input(document_with({text, cut, text}, 2));
    EXPECT_EQ(two.input.sections[1].setup.page_width, (11906 + 1) * 635);
    EXPECT_EQ(two.input.document_setup.page_width, 11906 * 635);
}

TEST(DocumentRenderInput, DocumentDefaultsAndDocumentLevelFeatures) {
    const struct {
        const char* name;
        std::function<void(docs::Document&)> edit;
        std::string family;
        double size_px;
        Codes codes;
    } cases[] = {
        {"sem padrões", [](docs::Document&) {}, "Calibri", 139700 / 9525.0, {}},
        {"família em branco, tamanho 0",
         [](docs::Document& d) { d.doc_defaults = docs::DocDefaults{"  ", 0, {}, {}, {}}; }, "Calibri",
         139700 / 9525.0, {}},
        {"24 meios-pontos", [](docs::Document& d) { d.doc_defaults = docs::DocDefaults{"Cambria", 24, {}, {}, {}}; },
         "Cambria", 16, {}},
        {"marca d'água", [](docs::Document& d) { d.watermark = "RASCUNHO"; }, "Calibri", 139700 / 9525.0,
         {DocDivergence::HeadersFootersUnmapped, DocDivergence::DocumentFeatureUnpainted}},
        {"rodapé e nota", [](docs::Document& d) {
             d.footer_variants.even.push_back(paragraph_block(plain_paragraph("r")));
             d.footnotes.push_back({1, "nota"});
         },
         "Calibri", 139700 / 9525.0,
         {DocDivergence::HeadersFootersUnmapped, DocDivergence::DocumentFeatureUnpainted}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        docs::Document d = document_with({paragraph_block(plain_paragraph("texto"))}, 1);
        c.edit(d);
        const DocumentLayoutConversion converted = document_layout_input(d);
        EXPECT_EQ(converted.context.default_family, c.family);
        EXPECT_DOUBLE_EQ(converted.context.default_size_px, c.size_px);
        const render::ParagraphInput p = paragraph_of(converted.input.blocks[0]);
        EXPECT_EQ(p.runs[0].font_family, c.family);
        EXPECT_DOUBLE_EQ(p.runs[0].size_px, c.size_px);
        EXPECT_EQ(converted.context.divergences, c.codes);
    }
    EXPECT_EQ(doc_divergence_name(DocDivergence::ImageWrapIgnored), "quebra-de-texto-da-imagem-nao-honrada");
    EXPECT_EQ(doc_divergence_name(DocDivergence::DocumentFeatureUnpainted), "recurso-de-nivel-de-documento-nao-pintado");
}


// Paragraphs and list items without spacing of their own take the document defaults' space after
// and automatic line spacing (as Word's own template sets them); their own values win.
TEST(DocumentRenderInput, DocumentDefaultSpacingFillsWhatParagraphsLeaveOut) {
    const struct {
        const char* name;
        std::optional<docs::LineRule> rule;
        std::optional<std::uint32_t> own_after;
        double after_px;
        double mult;
    } cases[] = {
        {"padrões automáticos", docs::LineRule::Auto, std::nullopt, 200 * px_per_twip, 276 / 240.0},
        {"regra ausente", std::nullopt, std::nullopt, 200 * px_per_twip, 276 / 240.0},
        {"regra exata", docs::LineRule::Exact, std::nullopt, 200 * px_per_twip, 1.0},
        {"espaço próprio", docs::LineRule::Auto, 0u, 0, 276 / 240.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        docs::Paragraph p = plain_paragraph("texto");
        p.space_after_twips = c.own_after;
        docs::List list;
        list.items.push_back(docs::ListItem{{text_run("item")}, 0, {}, {}, {}, c.own_after, {}, {}});
        docs::Document d = document_with({paragraph_block(p), docs::Block{list}}, 1);
        d.doc_defaults = docs::DocDefaults{{}, {}, 276u, c.rule, 200u};
        const DocumentLayoutConversion converted = document_layout_input(d);
        for (const render::LayoutBlock& block : converted.input.blocks) {
            const render::ParagraphInput out = paragraph_of(block);
            EXPECT_DOUBLE_EQ(out.space_after_px, c.after_px);
            EXPECT_DOUBLE_EQ(out.line_height_mult, c.mult);
        }
    }
}

// The whole engine path on a document built in memory: a missing font is substituted and a
// picture without bytes is left out, each reported once; the file is still written.
TEST(DocumentEnginePdf, LossesAreReportedAndThePagesStillWritten) {
    docs::Document d = document_with({}, 1);
    docs::Paragraph p = plain_paragraph("Texto numa família que não existe");
    p.runs[0].font_family = "Familia Inexistente Ondrel";
    d.blocks.push_back(paragraph_block(p));
    docs::Image picture;
    picture.image_id = "media/nao-existe.png";
    picture.mime_type = "image/png";
    picture.width_emu = picture.height_emu = 952500;
    d.blocks.push_back(docs::Block{picture});
    d.blocks.push_back(docs::Block{docs::PageBreak{}});
    d.blocks.push_back(paragraph_block(plain_paragraph("Segunda página")));
    const auto pdf = export_document_engine_pdf(d);
    ASSERT_TRUE(pdf.has_value()) << pdf.error();
    EXPECT_TRUE(pdf->bytes.starts_with("%PDF-1.7"));
    EXPECT_EQ(pdf->page_count, 2u);
    EXPECT_EQ(pdf->divergences,
              (std::vector<std::string>{"imagem-sem-bytes-nao-pintada", "fonte-pedida-substituida-por-outra"}));
}


TEST(DocumentEnginePdf, MoreThanTheMostPagesIsRefused) {
    docs::Document d = document_with({}, 1);
    const docs::Block text = paragraph_block(plain_paragraph("x"));
    d.blocks.reserve(200002);
    for (int i = 0; i <= 100000; ++i) {
        d.blocks.push_back(text);
        d.blocks.push_back(docs::Block{docs::PageBreak{}});
    }
    const auto pdf = export_document_engine_pdf(d);
    ASSERT_FALSE(pdf.has_value());
    EXPECT_EQ(pdf.error(), "documento grande demais para exportar em PDF (mais de 100.000 páginas)");
}

}  // namespace
}  // namespace ondrel::app::pdf_engine
