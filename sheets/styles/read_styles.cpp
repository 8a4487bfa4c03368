#include "sheets/styles/read_styles.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/reader/sheet_paths.hpp"
#include "sheets/styles/cell_format.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/styles/dxf.hpp"
#include "sheets/detail/element_scan.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::styles {
namespace {

constexpr std::string_view kTarget = "ondrel_sheets::styles";
constexpr std::string_view kStylesPart = "xl/styles.xml";
constexpr std::string_view kThemePart = "xl/theme/theme1.xml";

bool has_entry(const zip::Archive& package, std::string_view name) { return package.find(name).has_value(); }

// The raw tables of the styles part; empty tables when the package has none.
Result<StylesParseState, StylesError> read_styles_xml(const zip::Archive& package) {
    if (!has_entry(package, kStylesPart)) return StylesParseState{};
    auto bytes = zip::read_zip_entry(package, kStylesPart);
    if (!bytes) return std::unexpected(StylesError::from_package(std::move(bytes.error())));
    auto raw = read_styles_part(*bytes);
    if (!raw) {
        return std::unexpected(StylesError::xml(std::string(kStylesPart), "leitor XML: " + raw.error().message()));
    }
    return std::move(*raw);
}

// Gradients are painted as their first stop's colour; the user is told once per workbook.
void report_gradients(const StylesParseState& raw) {
    std::size_t n = 0;
    for (const RawFill& f : raw.fills) n += f.gradient ? 1 : 0;
    if (n == 0) return;
    log::warn(kTarget, "gradientFill lido — pintado como cor sólida aproximada", {{"gradientes", n}});
    record_fidelity_warning(
        "gradiente_aproximado_por_cor_solida",
        fmt::format("{} preenchimento(s) em degradê aparecem com a cor da primeira parada — a grade ainda não "
                    "pinta gradiente. O degradê original é preservado no arquivo salvo.",
                    n),
        std::string(kStylesPart));
}

void assemble_styles(StylesParseState& raw, const std::vector<std::string>& theme_colors, StylesResult& out) {
    const std::uint32_t normal_xf = raw.normal_style_xf.value_or(0);
    out.cell_formats.reserve(raw.cell_xfs.size());
    for (const RawXf& xf : raw.cell_xfs) {
        CellFormat f = xf_to_cell_format(xf, raw, theme_colors);
        if (xf.xf_id && *xf.xf_id != normal_xf) f.style_xf_id = xf.xf_id;
        out.cell_formats.push_back(std::move(f));
    }
    out.cell_styles.reserve(raw.cell_styles.size());
    for (const RawCellStyle& s : raw.cell_styles) {
        CellStyleDef def;
        def.name = s.name;
        def.xf_id = s.xf_id;
        def.builtin_id = s.builtin_id;
        def.custom_builtin = s.custom_builtin;
        def.hidden = s.hidden;
        if (s.xf_id < raw.cell_style_xfs.size()) def.format = xf_to_cell_format(raw.cell_style_xfs[s.xf_id], raw, theme_colors);
        out.cell_styles.push_back(std::move(def));
    }
    apply_dxf_theme_fills(raw.dxfs, raw.dxf_theme_colors, theme_colors);
    out.dxf_records = std::move(raw.dxfs);
    out.cell_format_handles.reserve(out.cell_formats.size());
    for (const CellFormat& f : out.cell_formats) {
        out.cell_format_handles.push_back(cell_format_is_default(f) ? nullptr : make_format(f));
    }
}

// One worksheet's record; an unreadable part ends the whole read.
Result<SheetFormatting, StylesError> read_sheet(const zip::Archive& package, const std::string& path) {
    SheetFormatting out;
    if (!has_entry(package, path)) {
        log::warn(kTarget, "entry de planilha não encontrada — sem estilos para essa sheet", {{"path", path}});
        return out;
    }
    auto bytes = zip::read_zip_entry(package, path);
    if (!bytes) return std::unexpected(StylesError::from_package(std::move(bytes.error())));
    const std::string stripped = reader::strip_sheet_data(*bytes);
    out.worksheet_ext_lst_raw = capture_worksheet_ext_lst_xml(stripped);
    return out;
}

}  // namespace

const SheetFormatting& StylesResult::sheet(std::size_t index) const {
    static const SheetFormatting kEmpty;
    return index < sheets.size() ? sheets[index] : kEmpty;
}

StylesError StylesError::from_package(zip::PackageReadError error) {
    StylesError e;
    e.package = std::move(error);
    return e;
}

StylesError StylesError::xml(std::string part, std::string detail) {
    StylesError e;
    e.kind = Kind::Xml;
    e.part = std::move(part);
    e.detail = std::move(detail);
    return e;
}

std::string StylesError::message() const {
    if (kind == Kind::Package) return "falha ao abrir pacote OOXML para parsear estilos: " + package.message();
    return fmt::format("falha ao parsear XML em {}: {}", part, detail);
}

Result<StylesResult, StylesError> read_styles(const zip::Archive& package, std::optional<std::size_t> only_sheet) {
    std::vector<std::string> theme_colors;
    if (has_entry(package, kThemePart)) {
        // An unreadable theme only costs the theme colours.
        if (auto theme = zip::read_zip_entry(package, kThemePart)) theme_colors = parse_theme_colors(*theme);
    }

    auto styles = read_styles_xml(package);
    if (!styles) return std::unexpected(std::move(styles.error()));
    report_gradients(*styles);

    StylesResult out;
    assemble_styles(*styles, theme_colors, out);

    const std::vector<std::string> paths = reader::sheet_part_paths(package);
    out.sheets.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (only_sheet && *only_sheet != i) {
            out.sheets.emplace_back();
            continue;
        }
        auto sheet = read_sheet(package, paths[i]);
        if (!sheet) return std::unexpected(std::move(sheet.error()));
        out.sheets.push_back(std::move(*sheet));
    }
    return out;
}

std::optional<std::string> capture_worksheet_ext_lst_xml(std::string_view xml) {
    if (!text::is_valid_utf8(xml)) return std::nullopt;
    const std::size_t open = xml.rfind("<extLst");
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = xml.find("</extLst>", open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view region = xml.substr(open, close - open);

    // "<extLst" itself is passed over: a name end must follow "<ext".
    std::string elements;
    std::size_t pos = 0;
    while (const auto e = detail::next_element(region, pos, "ext", "\t\n\r />", detail::Unclosed::stops_the_scan)) {
        elements.append(region.substr(e->begin, e->end - e->begin));
        pos = e->end;
    }
    if (elements.empty()) return std::nullopt;
    return "<extLst>" + elements + "</extLst>";
}

}  // namespace ondrel::sheets::styles
