// The styles of workbooks written by openpyxl, and of LibreOffice's re-save of them, read into
// the formats that openpyxl itself reports for the same cells: fonts, fills, borders, number
// formats, alignment, protection, differential formats and the named styles.
#include "core/tests/interop/zip_tools.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/package.hpp"
#include "serde/json.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/reader/sheet_paths.hpp"
#include "sheets/styles/num_format.hpp"
#include "sheets/styles/read_styles.hpp"
#include "sheets/tests/interop/openpyxl_json.hpp"

#include <gtest/gtest.h>

#include <map>

namespace ondrel::sheets::styles {
namespace {

using ondrel::testing::run;
using ondrel::testing::ScratchDir;
using ondrel::testing::sh;
using ondrel::testing::slurp;

const std::string kScripts = std::string(ONDREL_SOURCE_DIR) + "/sheets/tests/interop/";

using testing::at;
using testing::model_rgb;
using testing::text_of;

// Style index of every cell of the first worksheet, by reference.
std::map<std::string, std::uint32_t> style_indices(const zip::Archive& package) {
    std::map<std::string, std::uint32_t> out;
    const auto path = reader::sheet_part_path(package, 0);
    if (!path) return out;
    const auto xml = zip::read_zip_entry(package, *path);
    if (!xml) return out;
    xml::Reader r(*xml);
    for (auto ev = r.next(); ev && ev->kind != xml::EventKind::EndOfInput; ev = r.next()) {
        if (!ev->is_tag("c")) continue;
        const auto ref = ev->attribute("r");
        const auto s = ev->attribute("s");
        if (ref) out[std::string(ref->raw_value)] = s ? static_cast<std::uint32_t>(std::stoul(std::string(s->raw_value))) : 0;
    }
    return out;
}

std::optional<UnderlineStyle> underline_of(const std::optional<std::string>& u) {
    if (!u) return std::nullopt;
    return parse_underline(*u);
}

void compare_cell(const serde::Json& cell, const CellFormat& f, const serde::Json& default_font) {
    EXPECT_EQ(f.bold, at(cell, "bold").as_bool());
    EXPECT_EQ(f.italic, at(cell, "italic").as_bool());
    EXPECT_EQ(f.strike, at(cell, "strike").as_bool());
    EXPECT_EQ(f.underline, underline_of(text_of(at(cell, "underline"))));
    EXPECT_EQ(f.vert_align, text_of(at(cell, "vert_align")));

    // Font properties equal to the default font are left out of the model's format.
    if (const auto name = text_of(at(cell, "name"))) {
        const auto ours = f.font_family ? f.font_family : text_of(at(default_font, "name"));
        EXPECT_TRUE(ours && detail::ascii_iequals(*ours, *name)) << "font " << *name;
    } else {
        EXPECT_EQ(f.font_family, std::nullopt);
    }
    if (const auto size = at(cell, "size").get_f64()) {
        EXPECT_EQ(f.font_size ? f.font_size : at(default_font, "size").get_f64(), size);
    } else {
        EXPECT_EQ(f.font_size, std::nullopt);
    }
    const auto kind = text_of(at(cell, "color_kind"));
    if (kind == "rgb") {
        EXPECT_EQ(f.color ? f.color : model_rgb(at(default_font, "rgb")), model_rgb(at(cell, "rgb")));
    } else if (!kind) {
        EXPECT_EQ(f.color, std::nullopt);
    }

    const auto pattern = text_of(at(cell, "pattern"));
    if (!pattern || pattern == "none") {
        EXPECT_EQ(f.bg_color, std::nullopt);
        EXPECT_EQ(f.pattern_type, std::nullopt);
    } else {
        EXPECT_EQ(f.bg_color, model_rgb(at(cell, "fg")));
        EXPECT_EQ(f.pattern_type, pattern == "solid" ? std::nullopt : pattern);
    }

    const CellBorders borders = f.borders.value_or(CellBorders{});
    const std::pair<const char*, const std::optional<BorderEdge>*> sides[] = {
        {"left", &borders.left}, {"right", &borders.right}, {"top", &borders.top},
        {"bottom", &borders.bottom}, {"diagonal", &borders.diagonal}};
    for (const auto& [side, ours] : sides) {
        const serde::Json& e = at(at(cell, "borders"), side);
        const auto style = text_of(at(e, "style"));
        if (!style || style == "none") {
            EXPECT_FALSE(ours->has_value()) << side;
            continue;
        }
        ASSERT_TRUE(ours->has_value()) << side;
        EXPECT_EQ((*ours)->style, *style) << side;
        const auto edge_kind = text_of(at(e, "color_kind"));
        if (edge_kind == "rgb" || !edge_kind) {
            EXPECT_EQ((*ours)->color, model_rgb(at(e, "rgb"))) << side;
        }
    }

    const std::string code = f.num_format.value_or("General");
    EXPECT_EQ(code, text_of(at(cell, "number_format")).value_or(""));
    EXPECT_EQ(is_date_format(code), at(cell, "is_date").as_bool()) << code;

    EXPECT_EQ(f.align, text_of(at(cell, "horizontal")));
    EXPECT_EQ(f.valign, text_of(at(cell, "vertical")));
    EXPECT_EQ(f.wrap_text, at(cell, "wrap").as_bool());
    EXPECT_EQ(f.shrink_to_fit, at(cell, "shrink").as_bool());
    EXPECT_EQ(f.text_rotation.value_or(0), at(cell, "rotation").get_f64());
    EXPECT_EQ(f.indent.value_or(0), at(cell, "indent").get_f64());
    EXPECT_EQ(f.locked.value_or(true), at(cell, "locked").as_bool());
    EXPECT_EQ(f.formula_hidden.value_or(false), at(cell, "hidden").as_bool());
}

void compare_dxf(const serde::Json& d, const RawDxf& ours) {
    if (text_of(at(d, "font_color_kind")) == "rgb") {
        EXPECT_EQ(ours.font_color, model_rgb(at(d, "font_rgb")));
    }
    // openpyxl cannot tell an absent flag from false.
    EXPECT_EQ(ours.bold == true, at(d, "bold").as_bool());
    EXPECT_EQ(ours.italic == true, at(d, "italic").as_bool());
    // openpyxl gives an absent fill colour as 00000000.
    std::optional<std::string> fill;
    for (const char* key : {"fill_bg", "fill_fg"}) {
        const auto c = text_of(at(d, key));
        if (!fill && c && c != "00000000") fill = model_rgb(at(d, key));
    }
    EXPECT_EQ(ours.fill_color, fill);
}

void compare_workbook(const std::filesystem::path& file, const std::string& label) {
    SCOPED_TRACE(label);
    const auto report = run("/usr/bin/python3 " + sh(kScripts + "styles_report.py") + " " + sh(file));
    ASSERT_EQ(report.status, 0) << report.output;
    const auto json = serde::parse_json(report.output);
    ASSERT_TRUE(json) << report.output;

    auto package = zip::open_package(std::make_shared<const std::string>(slurp(file)));
    ASSERT_TRUE(package);
    auto styles = read_styles(*package, std::nullopt);
    ASSERT_TRUE(styles) << styles.error().message();

    const auto indices = style_indices(*package);
    const auto cells = at(*json, "cells").items();
    ASSERT_FALSE(cells.empty());
    for (const serde::Json& cell : cells) {
        const std::string ref = text_of(at(cell, "ref")).value_or("");
        SCOPED_TRACE(ref);
        const auto it = indices.find(ref);
        ASSERT_NE(it, indices.end());
        ASSERT_LT(it->second, styles->cell_formats.size());
        compare_cell(cell, styles->cell_formats[it->second], at(*json, "default_font"));
    }

    const auto dxfs = at(*json, "dxfs").items();
    ASSERT_EQ(dxfs.size(), styles->dxf_records.size());
    for (std::size_t i = 0; i < dxfs.size(); ++i) {
        SCOPED_TRACE("dxf " + std::to_string(i));
        compare_dxf(dxfs[i], styles->dxf_records[i]);
    }

    std::vector<std::string> names;
    for (const CellStyleDef& s : styles->cell_styles) names.push_back(s.name);
    std::vector<std::string> expected;
    for (const serde::Json& n : at(*json, "named_styles").items()) expected.push_back(text_of(n).value_or(""));
    EXPECT_EQ(names, expected);
}

TEST(StylesInterop, OpenpyxlWorkbookAndItsLibreOfficeResave) {
    ScratchDir dir;
    const auto source = dir.path() / "estilos.xlsx";
    const auto made = run("/usr/bin/python3 " + sh(kScripts + "styles_workbook.py") + " " + sh(source));
    ASSERT_EQ(made.status, 0) << made.output;
    compare_workbook(source, "openpyxl");

    const auto out = dir.path() / "lo";
    const auto converted = run("soffice -env:UserInstallation=file://" + (dir.path() / "profile").string() +
                               " --headless --convert-to xlsx --outdir " + sh(out) + " " + sh(source));
    ASSERT_EQ(converted.status, 0) << converted.output;
    compare_workbook(out / "estilos.xlsx", "LibreOffice");
}

}  // namespace
}  // namespace ondrel::sheets::styles
