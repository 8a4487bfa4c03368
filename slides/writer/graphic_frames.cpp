#include "slides/writer/graphic_frames.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "slides/writer/text_writer.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

void open_frame(std::string& out, std::uint32_t id, std::string_view name, const Position& position,
                const std::optional<Placeholder>& placeholder, std::string_view uri) {
    fmt::format_to(std::back_inserter(out),
                   R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{0}" name="{1} {0}"/><p:cNvGraphicFramePr/>)", id,
                   name);
    write_nv_pr(out, placeholder, "");
    out += "</p:nvGraphicFramePr>";
    write_frame_xfrm(out, position);
    fmt::format_to(std::back_inserter(out), R"(<a:graphic><a:graphicData uri="{}">)", uri);
}

constexpr std::string_view frame_close = "</a:graphicData></a:graphic></p:graphicFrame>";

void write_table_cell(std::string& out, const TableCell& cell, HyperlinkCollector& collector) {
    out += "<a:tc";
    if (cell.col_span > 1) fmt::format_to(std::back_inserter(out), R"( gridSpan="{}")", cell.col_span);
    if (cell.row_span > 1) fmt::format_to(std::back_inserter(out), R"( rowSpan="{}")", cell.row_span);
    if (cell.h_merge) out += R"( hMerge="1")";
    if (cell.v_merge) out += R"( vMerge="1")";
    out += "><a:txBody><a:bodyPr/><a:lstStyle/>";
    for (const Paragraph& paragraph : cell.text_blocks) write_slide_paragraph(out, paragraph, collector);
    if (cell.text_blocks.empty()) out += "<a:p/>";
    out += "</a:txBody>";
    out += cell.tc_pr_xml && !cell.tc_pr_xml->empty() ? *cell.tc_pr_xml : std::string("<a:tcPr/>");
    out += "</a:tc>";
}

}  // namespace

void write_frame_xfrm(std::string& out, const Position& position) {
    out += "<p:xfrm";
    if (position.rot_60k != 0) fmt::format_to(std::back_inserter(out), R"( rot="{}")", position.rot_60k);
    if (position.flip_h) out += R"( flipH="1")";
    if (position.flip_v) out += R"( flipV="1")";
    fmt::format_to(std::back_inserter(out), R"(><a:off x="{}" y="{}"/><a:ext cx="{}" cy="{}"/></p:xfrm>)", position.x_emu,
                   position.y_emu, std::max<std::int64_t>(position.width_emu, 1),
                   std::max<std::int64_t>(position.height_emu, 1));
}

std::string write_chart_frame(std::uint32_t id, const Position& position, const std::optional<Placeholder>& placeholder,
                              std::string_view chart_rid) {
    std::string out;
    open_frame(out, id, "Chart", position, placeholder, "http://schemas.openxmlformats.org/drawingml/2006/chart");
    out += R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id=")";
    append_xml_escaped(out, chart_rid);
    out += "\"/>";
    out += frame_close;
    return out;
}

std::string write_table_frame(std::uint32_t id, const Shape::Table& table, HyperlinkCollector& collector) {
    std::string out;
    open_frame(out, id, "Table", table.position, table.placeholder, "http://schemas.openxmlformats.org/drawingml/2006/table");
    out += "<a:tbl>";
    if (table.tbl_pr_xml) out += *table.tbl_pr_xml;
    out += "<a:tblGrid>";
    for (const TableColumn& column : table.columns) {
        fmt::format_to(std::back_inserter(out), R"(<a:gridCol w="{}"/>)", column.width_emu);
    }
    out += "</a:tblGrid>";
    for (const TableRow& row : table.rows) {
        fmt::format_to(std::back_inserter(out), R"(<a:tr h="{}">)", row.height_emu);
        for (const TableCell& cell : row.cells) write_table_cell(out, cell, collector);
        out += "</a:tr>";
    }
    out += "</a:tbl>";
    out += frame_close;
    return out;
}

}  // namespace ondrel::slides
