#include "sheets/styles/read_styles.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "sheets/reader/sheet_paths.hpp"
#include "sheets/styles/cell_format.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/styles/auto_filter.hpp"
#include "sheets/styles/conditional_formats.hpp"
#include "sheets/styles/data_validation.hpp"
#include "sheets/styles/dxf.hpp"
#include "sheets/styles/page_setup.hpp"
#include "sheets/styles/print_names.hpp"
#include "sheets/styles/sheet_protection.hpp"
#include "sheets/styles/sheet_view.hpp"
#include "sheets/detail/element_scan.hpp"

#include <fmt/format.h>

namespace ondrel::sheets::styles {
namespace {

constexpr std::string_view kTarget = "ondrel_sheets::styles";
constexpr std::string_view kStylesPart = "xl/styles.xml";
constexpr std::string_view kThemePart = "xl/theme/theme1.xml";
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";

bool has_entry(const zip::Archive& package, std::string_view name) { return package.find(name).has_value(); }

struct StylesPart {
    StylesParseState raw;
    std::vector<std::string> dxf_blocks;
};

// The raw tables of the styles part; empty tables when the package has none.
Result<StylesPart, StylesError> read_styles_xml(const zip::Archive& package) {
    if (!has_entry(package, kStylesPart)) return StylesPart{};
    auto bytes = zip::read_zip_entry(package, kStylesPart);
    if (!bytes) return std::unexpected(StylesError::from_package(std::move(bytes.error())));
    std::vector<std::string> dxf_blocks = extract_dxf_blocks(*bytes);
    auto raw = read_styles_part(*bytes);
    if (!raw) {
        return std::unexpected(StylesError::xml(std::string(kStylesPart), "leitor XML: " + raw.error().message()));
    }
    return StylesPart{std::move(*raw), std::move(dxf_blocks)};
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
Result<SheetFormatting, StylesError> read_sheet(const zip::Archive& package, const std::string& path,
                                                const SheetStylesContext& context) {
    if (!has_entry(package, path)) {
        log::warn(kTarget, "entry de planilha não encontrada — sem estilos para essa sheet", {{"path", path}});
        return SheetFormatting{};
    }
    auto bytes = zip::read_zip_entry(package, path);
    if (!bytes) return std::unexpected(StylesError::from_package(std::move(bytes.error())));
    return read_sheet_formatting(*bytes, context, path);
}

// Rules of types the model has no kind for (and no formula to stand for them) are lost at the
// next save: the user is told, once per sheet.
void report_unread_rules(const std::vector<UnreadCfRule>& unread, std::string_view path) {
    if (unread.empty()) return;
    std::string types;
    for (const UnreadCfRule& r : unread) {
        if (types.find(r.type) != std::string::npos) continue;
        if (!types.empty()) types += ", ";
        types += r.type;
    }
    record_fidelity_warning("regra_cf_nao_lida",
                            fmt::format("{} regra(s) de formatação condicional não lida(s) (tipo: {}) — não aparecem "
                                        "na planilha e não serão gravadas ao salvar.",
                                        unread.size(), types),
                            std::string(path));
}

// The print areas and titles of the workbook part, into the sheets' page setups.
Result<void, StylesError> read_print_names(const zip::Archive& package, std::vector<SheetFormatting>& sheets) {
    if (!has_entry(package, kWorkbookPart)) return {};
    auto bytes = zip::read_zip_entry(package, kWorkbookPart);
    if (!bytes) return std::unexpected(StylesError::from_package(std::move(bytes.error())));
    std::vector<std::optional<PageSetup>*> setups;
    setups.reserve(sheets.size());
    for (SheetFormatting& s : sheets) setups.push_back(&s.page_setup);
    apply_print_names(scan_print_names(*bytes), setups);
    return {};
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
    report_gradients(styles->raw);

    StylesResult out;
    assemble_styles(styles->raw, theme_colors, out);
    const SheetStylesContext context{out.dxf_records, styles->dxf_blocks, theme_colors};

    const std::vector<std::string> paths = reader::sheet_part_paths(package);
    out.sheets.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (only_sheet && *only_sheet != i) {
            out.sheets.emplace_back();
            continue;
        }
        auto sheet = read_sheet(package, paths[i], context);
        if (!sheet) return std::unexpected(std::move(sheet.error()));
        out.sheets.push_back(std::move(*sheet));
    }
    if (auto names = read_print_names(package, out.sheets); !names) return std::unexpected(std::move(names.error()));
    return out;
}

SheetFormatting read_sheet_formatting(std::string_view sheet_xml, const SheetStylesContext& context,
                                      std::string_view part_path) {
    SheetFormatting out;
    auto extras = scan_worksheet_extras(sheet_xml);
    if (!extras) {
        // Only this sheet opens unformatted; the others keep their formatting.
        log::warn(kTarget, "worksheet XML malformado — sheet segue sem formatação",
                  {{"path", part_path}, {"error", extras.error()}});
        record_fidelity_warning("formatacao_de_planilha_nao_lida",
                                fmt::format("A formatação desta planilha não pôde ser lida ({}): formatação "
                                            "condicional, filtros, validações, layout de impressão, larguras e "
                                            "alturas ficam de fora.",
                                            extras.error()),
                                std::string(part_path));
        return out;
    }
    report_unread_rules(extras->unread_rules, part_path);
    const std::string stripped = reader::strip_sheet_data(sheet_xml);

    out.cell_style_ids = std::move(extras->cell_style_ids);
    out.conditional_formats = resolve_conditional_formats(extras->conditional_formats, context.dxf_records);
    out.sort_state = std::move(extras->sort_state);
    out.dimensions = std::move(extras->dimensions);
    out.data_validations = scan_data_validations(stripped);
    out.protection = scan_sheet_protection(stripped);
    PrintLayout layout = apply_print_layout_xml(scan_page_setup(stripped), stripped);
    out.page_setup = std::move(layout.page_setup);
    out.print_setup_raw = std::move(layout.raw);
    out.data_validations_raw = capture_data_validations_xml(stripped);
    out.worksheet_ext_lst_raw = capture_worksheet_ext_lst_xml(stripped);
    out.frozen_pane = scan_frozen_pane(stripped);
    out.show_gridlines = scan_show_gridlines(stripped);
    TabColorAndZoom view = scan_tab_color_and_zoom(stripped, context.theme_colors);
    out.tab_color = std::move(view.tab_color);
    out.zoom = view.zoom;
    // Views come before the cells: a sheet with no sheetViews must not be read through again.
    out.active_cell = scan_active_cell(stripped);
    if (extras->auto_filter) {
        capture_auto_filter_xml(stripped, *extras->auto_filter);
        resolve_color_filters(*extras->auto_filter, context.dxf_blocks, context.theme_colors);
        out.auto_filter = std::move(extras->auto_filter);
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
