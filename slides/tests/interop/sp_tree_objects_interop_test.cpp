// Pictures, tables, charts, groups and connectors as LibreOffice Impress writes them: a flat ODF
// presentation written here is converted to .pptx, read through relationships, pictures and
// chart parts, and compared with what the source holds. Groups are checked against LibreOffice's
// own reading of the same package (its export back to flat ODF), after the group has been moved
// and scaled so that the mapping from child space is not the identity.
#include <gtest/gtest.h>

#include <cmath>

#include "core/tests/temp_dir.hpp"
#include "core/time/clock.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "slides/reader/chart_parts.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/reader/slide_images.hpp"
#include "slides/reader/sp_tree.hpp"
#include "slides/tests/interop/office_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::entry_text;

constexpr std::string_view kObjectsDeck = R"FODP(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation><draw:page draw:name="p1">
<draw:frame svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="3cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>
<draw:frame svg:x="1cm" svg:y="5cm" svg:width="8cm" svg:height="3cm"><table:table><table:table-column/><table:table-column/>
<table:table-row><table:table-cell><text:p>Alfa</text:p></table:table-cell><table:table-cell><text:p>Beta</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Gama</text:p></table:table-cell><table:table-cell><text:p>Delta</text:p></table:table-cell></table:table-row>
</table:table></draw:frame>
<draw:frame svg:x="12cm" svg:y="1cm" svg:width="8cm" svg:height="6cm"><draw:object>
<office:document office:mimetype="application/vnd.oasis.opendocument.chart" office:version="1.3"><office:body><office:chart>
<chart:chart chart:class="chart:bar" svg:width="8cm" svg:height="6cm">
<chart:plot-area table:cell-range-address="local-table.$A$1:.$C$3" chart:data-source-has-labels="both">
<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories table:cell-range-address="local-table.$A$2:.$A$3"/></chart:axis>
<chart:axis chart:dimension="y" chart:name="primary-y"/>
<chart:series chart:values-cell-range-address="local-table.$B$2:.$B$3" chart:label-cell-address="local-table.$B$1" chart:class="chart:bar"><chart:data-point chart:repeated="2"/></chart:series>
<chart:series chart:values-cell-range-address="local-table.$C$2:.$C$3" chart:label-cell-address="local-table.$C$1" chart:class="chart:bar"><chart:data-point chart:repeated="2"/></chart:series>
</chart:plot-area>
<table:table table:name="local-table">
<table:table-header-columns><table:table-column/></table:table-header-columns>
<table:table-columns><table:table-column table:number-columns-repeated="2"/></table:table-columns>
<table:table-header-rows><table:table-row><table:table-cell><text:p/></table:table-cell><table:table-cell office:value-type="string"><text:p>Vendas</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Custos</text:p></table:table-cell></table:table-row></table:table-header-rows>
<table:table-rows>
<table:table-row><table:table-cell office:value-type="string"><text:p>Jan</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="10"><text:p>10</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="4.5"><text:p>4.5</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Fev</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="20"><text:p>20</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell></table:table-row>
</table:table-rows></table:table>
</chart:chart></office:chart></office:body></office:document></draw:object></draw:frame>
<draw:g>
<draw:frame svg:x="2cm" svg:y="10cm" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p>Agrupado</text:p></draw:text-box></draw:frame>
<draw:ellipse svg:x="8cm" svg:y="11cm" svg:width="3cm" svg:height="4cm"/>
</draw:g>
<draw:rect draw:id="r1" xml:id="r1" svg:x="14cm" svg:y="9cm" svg:width="2cm" svg:height="2cm"/>
<draw:rect draw:id="r2" xml:id="r2" svg:x="20cm" svg:y="13cm" svg:width="2cm" svg:height="2cm"/>
<draw:connector draw:type="standard" draw:start-shape="r1" draw:start-glue-point="2" draw:end-shape="r2" draw:end-glue-point="0" svg:x1="16cm" svg:y1="10cm" svg:x2="20cm" svg:y2="14cm"/>
</draw:page></office:presentation></office:body></office:document>
)FODP";

constexpr std::int64_t emu_per_cm = 360000;

struct SlideRead {
    zip::Archive archive;
    SpTreeRead tree;
};

// The first slide read as the package reader reads it: relationships, pictures, shape tree,
// chart parts.
std::optional<SpTreeRead> read_first_slide(const zip::Archive& archive, ImageMap& image_bytes) {
    constexpr std::string_view part = "ppt/slides/slide1.xml";
    auto rels = read_part_rels(archive, rels_part_path(part));
    if (!rels) return std::nullopt;
    const ResolvedImages pictures = read_slide_image(archive, *rels, image_bytes);
    SpTreeContext context;
    context.pictures = &pictures;
    auto tree = parse_sp_tree(entry_text(archive, part), context);
    if (!tree) return std::nullopt;
    resolve_chart_parts(archive, *rels, part, tree->shapes);
    return std::move(*tree);
}

template <class T>
std::vector<const T*> shapes_of(const std::vector<Shape>& shapes) {
    std::vector<const T*> found;
    for (const Shape& shape : shapes) {
        if (const T* value = std::get_if<T>(&shape.value)) found.push_back(value);
    }
    return found;
}

std::optional<std::uint32_t> source_id_at(const std::vector<Shape>& shapes, std::int64_t x, std::int64_t y) {
    for (const Shape& shape : shapes) {
        const auto found = std::visit(
            [&](const auto& value) -> std::optional<std::uint32_t> {
                const Position& p = value.position;
                if (std::llabs(p.x_emu - x) <= 360 && std::llabs(p.y_emu - y) <= 360) return value.source_id;
                return std::nullopt;
            },
            shape.value);
        if (found) return found;
    }
    return std::nullopt;
}

std::string cell_text(const TableCell& cell) {
    std::string text;
    for (const Paragraph& paragraph : cell.text_blocks) {
        for (const auto& run : paragraph.runs) text += run.text;
    }
    return text;
}

class SpTreeObjectsInterop : public ::testing::Test {
protected:
    void SetUp() override {
        test::write_text(dir_ / "deck.fodp", std::string(kObjectsDeck));
        const auto converted = test::soffice_convert(dir_.path(), "deck.fodp", "pptx");
        ASSERT_TRUE(std::filesystem::exists(dir_ / "out" / "deck.pptx")) << converted.output;
        auto archive = zip::open_package_file(dir_ / "out" / "deck.pptx");
        ASSERT_TRUE(archive.has_value());
        archive_.emplace(std::move(*archive));
        auto read = read_first_slide(*archive_, image_bytes_);
        ASSERT_TRUE(read.has_value());
        slide_ = std::move(*read);
    }

    testing::TempDir dir_;
    std::optional<zip::Archive> archive_;
    ImageMap image_bytes_;
    SpTreeRead slide_;
};

TEST_F(SpTreeObjectsInterop, PictureTableChartAndConnector) {
    const auto images = shapes_of<Shape::Image>(slide_.shapes);
    ASSERT_EQ(images.size(), 1u);
    const Shape::Image& image = *images[0];
    ASSERT_FALSE(image.source_path_in_zip.empty());
    EXPECT_EQ(image.image_id, short_sha256_hex(entry_text(*archive_, image.source_path_in_zip)));
    EXPECT_EQ(image.mime_type, "image/png");
    EXPECT_TRUE(image_bytes_.contains(image.image_id));
    EXPECT_EQ(image.position.x_emu, 1 * emu_per_cm);

    const auto tables = shapes_of<Shape::Table>(slide_.shapes);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->rows.size(), 2u);
    std::vector<std::string> cells;
    for (const TableRow& row : tables[0]->rows) {
        for (const TableCell& cell : row.cells) cells.push_back(cell_text(cell));
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"Alfa", "Beta", "Gama", "Delta"}));
    EXPECT_EQ(tables[0]->columns.size(), 2u);

    const auto charts = shapes_of<Shape::Chart>(slide_.shapes);
    ASSERT_EQ(charts.size(), 1u);
    const Shape::Chart& chart = *charts[0];
    EXPECT_TRUE(chart.chart_xml_path.starts_with("ppt/charts/")) << chart.chart_xml_path;
    EXPECT_FALSE(chart.chart_xml_raw.empty());
    EXPECT_TRUE(chart.chart_type == SlideChartType::Column || chart.chart_type == SlideChartType::Bar);
    EXPECT_EQ(chart.series, (std::vector<ChartSeries>{{"Vendas", {"Jan", "Fev"}, {10.0, 20.0}},
                                                      {"Custos", {"Jan", "Fev"}, {4.5, 7.0}}}));

    const auto connectors = shapes_of<Shape::Connector>(slide_.shapes);
    ASSERT_EQ(connectors.size(), 1u);
    const auto first_rect = source_id_at(slide_.shapes, 14 * emu_per_cm, 9 * emu_per_cm);
    const auto second_rect = source_id_at(slide_.shapes, 20 * emu_per_cm, 13 * emu_per_cm);
    ASSERT_TRUE(first_rect && second_rect);
    ASSERT_TRUE(connectors[0]->start_connection && connectors[0]->end_connection);
    EXPECT_EQ(connectors[0]->start_connection->shape_id, *first_rect);
    EXPECT_EQ(connectors[0]->end_connection->shape_id, *second_rect);
}

// x, y, width, height in EMU of the shapes directly inside the first draw:g of a flat ODF text.
std::vector<std::array<std::int64_t, 4>> odf_group_children(std::string_view fodp) {
    const auto to_emu = [](std::string_view length) -> std::int64_t {
        const double value = std::strtod(std::string(length).c_str(), nullptr);
        if (length.ends_with("cm")) return std::llround(value * 360000.0);
        if (length.ends_with("mm")) return std::llround(value * 36000.0);
        if (length.ends_with("in")) return std::llround(value * 914400.0);
        return 0;
    };
    std::vector<std::array<std::int64_t, 4>> boxes;
    xml::Reader reader(fodp);
    std::size_t group_depth = 0;
    for (auto event = reader.next(); event && event->kind != xml::EventKind::EndOfInput; event = reader.next()) {
        if (event->kind == xml::EventKind::EndTag && group_depth != 0 && reader.depth() < group_depth) break;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        if (group_depth == 0) {
            if (event->name == "draw:g" && event->kind == xml::EventKind::StartTag) group_depth = reader.depth();
            continue;
        }
        const std::size_t element_depth = reader.depth() + (event->kind == xml::EventKind::EmptyTag ? 1 : 0);
        if (element_depth != group_depth + 1) continue;
        const auto x = event->attribute("svg:x");
        const auto y = event->attribute("svg:y");
        const auto w = event->attribute("svg:width");
        const auto h = event->attribute("svg:height");
        if (x && y && w && h) {
            boxes.push_back({to_emu(x->raw_value), to_emu(y->raw_value), to_emu(w->raw_value), to_emu(h->raw_value)});
        }
    }
    return boxes;
}

TEST_F(SpTreeObjectsInterop, GroupChildrenMatchLibreOffice) {
    // Move the group one centimetre right, double its width and halve its height, keeping its
    // child space: the children must follow.
    const std::string slide_xml = entry_text(*archive_, "ppt/slides/slide1.xml");
    const std::size_t group = slide_xml.find("<p:grpSp>");
    ASSERT_NE(group, std::string::npos);
    const std::size_t off = slide_xml.find("<a:off ", group);
    const std::size_t ch_off = slide_xml.find("<a:chOff ", group);
    ASSERT_TRUE(off != std::string::npos && ch_off != std::string::npos);
    const std::size_t ch_ext = slide_xml.find("<a:chExt ", ch_off);
    xml::Reader ext_reader(std::string_view(slide_xml).substr(ch_ext));
    auto ch_ext_tag = ext_reader.next();
    ASSERT_TRUE(ch_ext_tag.has_value());
    const auto ch_ext_cx = std::stoll(std::string(ch_ext_tag->attribute("cx")->raw_value));
    const auto ch_ext_cy = std::stoll(std::string(ch_ext_tag->attribute("cy")->raw_value));
    xml::Reader off_reader(std::string_view(slide_xml).substr(ch_off));
    auto ch_off_tag = off_reader.next();
    const auto ch_off_x = std::stoll(std::string(ch_off_tag->attribute("x")->raw_value));
    const auto ch_off_y = std::stoll(std::string(ch_off_tag->attribute("y")->raw_value));
    const std::string moved = R"(<a:off x=")" + std::to_string(ch_off_x + emu_per_cm) + R"(" y=")" + std::to_string(ch_off_y) +
                              R"("/><a:ext cx=")" + std::to_string(ch_ext_cx * 2) + R"(" cy=")" + std::to_string(ch_ext_cy / 2) +
                              R"("/>)";
    const std::string edited = slide_xml.substr(0, off) + moved + slide_xml.substr(ch_off);

    zip::Writer writer(time::system_clock());
    for (std::size_t i = 0; i < archive_->entries().size(); ++i) {
        const std::string& name = archive_->entries()[i].name;
        if (name == "ppt/slides/slide1.xml") {
            ASSERT_TRUE(writer.add(name, edited).has_value());
        } else {
            ASSERT_TRUE(writer.add_raw(*archive_, i, name).has_value());
        }
    }
    auto package = writer.finish();
    ASSERT_TRUE(package.has_value());
    test::write_text(dir_ / "moved.pptx", *package);
    const auto converted = test::soffice_convert(dir_.path(), "moved.pptx", "fodp");
    ASSERT_TRUE(std::filesystem::exists(dir_ / "out" / "moved.fodp")) << converted.output;
    std::ifstream in(dir_ / "out" / "moved.fodp", std::ios::binary);
    const std::string fodp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto theirs = odf_group_children(fodp);

    auto moved_archive = zip::open_package(std::make_shared<const std::string>(*package));
    ASSERT_TRUE(moved_archive.has_value());
    ImageMap bytes;
    const auto ours_read = read_first_slide(*moved_archive, bytes);
    ASSERT_TRUE(ours_read.has_value());
    const auto groups = shapes_of<Shape::Group>(ours_read->shapes);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->children.size(), 2u);
    ASSERT_EQ(theirs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Position& p = std::visit([](const auto& value) -> const Position& { return value.position; },
                                       groups[0]->children[i].value);
        const std::array<std::int64_t, 4> ours{p.x_emu, p.y_emu, p.width_emu, p.height_emu};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_LE(std::llabs(ours[k] - theirs[i][k]), 360) << "child " << i << " value " << k << ": " << ours[k]
                                                               << " against " << theirs[i][k];
        }
    }
    EXPECT_EQ(groups[0]->position.x_emu, ch_off_x + emu_per_cm);
}

}  // namespace
}  // namespace ondrel::slides
