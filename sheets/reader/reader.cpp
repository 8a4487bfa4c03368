#include "sheets/reader/reader.hpp"

#include "core/crash/panic.hpp"
#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "ooxml/relationships.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/detail/xml_scan.hpp"
#include "sheets/comments.hpp"
#include "sheets/external_links.hpp"
#include "sheets/hyperlinks.hpp"
#include "sheets/ignored_errors.hpp"
#include "sheets/package_entry_text.hpp"
#include "sheets/threaded_comments.hpp"
#include "sheets/unreadable.hpp"
#include "sheets/xml_entities.hpp"
#include "sheets/reader/caixa_das_parts.hpp"
#include "sheets/reader/default_font.hpp"
#include "sheets/reader/rich_text.hpp"
#include "sheets/reader/sheet_cells.hpp"
#include "sheets/reader/sheet_paths.hpp"
#include "sheets/styles/cell_format.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/styles/dxf.hpp"
#include "sheets/styles/print_names.hpp"
#include "sheets/styles/read_styles.hpp"
#include "sheets/styles/workbook_part.hpp"
#include "sheets/consulta/persistencia.hpp"
#include "sheets/parte_do_ondrel.hpp"
#include "sheets/writer/preserved_parts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <span>
#include <thread>

namespace ondrel::sheets::reader {
namespace {

constexpr std::string_view kTarget = "ondrel_sheets::reader";
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kSharedStringsPart = "xl/sharedStrings.xml";
constexpr std::string_view kStylesPart = "xl/styles.xml";
constexpr std::string_view kThemePart = "xl/theme/theme1.xml";

std::string read_part_or_empty(const zip::Archive& package, std::string_view name) {
    if (!zip::zip_entry_exists(package, name)) return {};
    auto bytes = zip::read_zip_entry(package, name);
    return bytes ? std::move(*bytes) : std::string{};
}

// What the workbook part says about the sheets, the date system and the calculation, and its
// built-in defined names kept verbatim for the save.
struct WorkbookPartFacts {
    std::vector<std::string> sheet_names;  // one per `sheet` element, in order
    bool date1904 = false;
    CalcProperties calc;
    std::optional<std::string> builtin_defined_names_xml;
};

// Trimmed, ASCII case ignored: "true" or "1".
bool flag_text(std::string_view v) {
    v = text::trim(v);
    return text::equals_ignoring_ascii_case(v, "true") || v == "1";
}

void read_calc_properties(const xml::Event& tag, CalcProperties& calc) {
    if (auto v = detail::attr_text(tag, "iterate")) calc.iterate = flag_text(*v);
    if (auto v = detail::attr_text(tag, "iterateCount")) calc.iterate_count = detail::parse_u32(text::trim(*v)).value_or(100);
    if (auto v = detail::attr_text(tag, "iterateDelta")) calc.iterate_delta = detail::parse_f64(text::trim(*v)).value_or(0.001);
    if (auto v = detail::attr_text(tag, "calcMode")) {
        const std::string_view mode = text::trim(*v);
        if (text::equals_ignoring_ascii_case(mode, "auto")) calc.calc_mode = CalcMode::auto_;
        if (text::equals_ignoring_ascii_case(mode, "autoNoTable")) calc.calc_mode = CalcMode::auto_no_table;
        if (text::equals_ignoring_ascii_case(mode, "manual")) calc.calc_mode = CalcMode::manual;
    }
    if (auto v = detail::attr_text(tag, "fullCalcOnLoad")) calc.full_calc_on_load = flag_text(*v);
    if (auto v = detail::attr_text(tag, "calcOnSave")) calc.calc_on_save = flag_text(*v);
}

// The date system comes from `workbookPr` alone: a "date1904" anywhere else in the part (a
// defined name, an extension) must not move every date of the workbook.
WorkbookPartFacts scan_workbook_part(std::string_view xml) {
    WorkbookPartFacts facts;
    std::string builtin;
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t builtin_start = kNone;  // of a `_xlnm.` definedName being read
    bool seen_calc = false;
    detail::scan_xml(xml, [&](const xml::Event& ev) {
        const std::string_view name = ev.local_name();
        if (ev.kind == xml::EventKind::EndTag && name == "definedName" && builtin_start != kNone) {
            builtin.append(xml.substr(builtin_start, ev.end - builtin_start));
            builtin_start = kNone;
        }
        if (!detail::is_start(ev)) return detail::ScanStep::go_on;
        if (name == "workbookPr") {
            const auto v = detail::attr_text(ev, "date1904");
            facts.date1904 = v && flag_text(*v);
        } else if (name == "sheet") {
            facts.sheet_names.push_back(detail::attr_text(ev, "name").value_or(""));
        } else if (name == "calcPr" && !seen_calc) {
            seen_calc = true;
            read_calc_properties(ev, facts.calc);
        } else if (name == "definedName" && ev.kind == xml::EventKind::StartTag &&
                   detail::attr_text(ev, "name").value_or("").starts_with("_xlnm.")) {
            builtin_start = ev.begin;
        }
        return detail::ScanStep::go_on;
    });
    if (!builtin.empty()) facts.builtin_defined_names_xml = "<definedNames>" + builtin + "</definedNames>";
    return facts;
}

// The shared string table named by the workbook's relationships; the usual name when they name
// none (some writers leave the relationship out).
std::string shared_strings_part(const ooxml::Relationships& workbook_rels) {
    for (const ooxml::Relationship& rel : workbook_rels.entries) {
        if (!rel.external && rel.rel_type.ends_with("/sharedStrings")) {
            return ooxml::resolve_rel_target(kWorkbookPart, rel.target);
        }
    }
    return std::string(kSharedStringsPart);
}

// The theme colours and raw dxf blocks that the per-sheet formatting step needs beside the
// workbook-level styles.
struct StyleInputs {
    std::vector<std::string> theme_colors;
    std::vector<std::string> dxf_blocks;
};

StyleInputs read_style_inputs(const zip::Archive& package) {
    StyleInputs in;
    if (const std::string theme = read_part_or_empty(package, kThemePart); !theme.empty()) {
        in.theme_colors = styles::parse_theme_colors(theme);
    }
    in.dxf_blocks = styles::extract_dxf_blocks(read_part_or_empty(package, kStylesPart));
    return in;
}

struct OpenContext {
    const std::shared_ptr<const std::string>& package_bytes;  // as opened (names aligned)
    const zip::Archive& package;
    const styles::StylesResult& styles;
    const styles::SheetStylesContext& style_context;
    const SharedStrings& strings;
    bool date1904 = false;
    const std::vector<SheetVisibility>& states;
    bool spare_cpus = false;  // fewer sheets than processors: a sheet may use a second thread
};

struct SheetJob {
    std::size_t position = 0;
    std::string name;
    std::string path;
};

struct SheetOutcome {
    enum class Kind : std::uint8_t { Read, Skipped, Failed };
    Kind kind = Kind::Skipped;
    Sheet sheet;
    std::vector<DataTable> data_tables;
    std::optional<SheetReadError> error;
    std::vector<FidelityWarning> fidelity;
};

// Processors this process may run on (its affinity mask, which a container or taskset narrows),
// else the machine's count, else 1.
std::size_t usable_processors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        if (const int n = CPU_COUNT(&set); n > 0) return static_cast<std::size_t>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

SheetVisibility state_at(const std::vector<SheetVisibility>& states, std::size_t position) {
    return position < states.size() ? states[position] : SheetVisibility::visible;
}

void apply_formatting(styles::SheetFormatting&& f, const styles::StylesResult& styles, Sheet& sheet) {
    sheet.conditional_formats = std::move(f.conditional_formats);
    sheet.auto_filter = std::move(f.auto_filter);
    sheet.sort_state = std::move(f.sort_state);
    sheet.data_validations = std::move(f.data_validations);
    sheet.protection = std::move(f.protection);
    sheet.page_setup = std::move(f.page_setup);
    sheet.frozen_pane = std::move(f.frozen_pane);
    sheet.active_cell = std::move(f.active_cell);
    sheet.show_gridlines = f.show_gridlines;
    sheet.tab_color = std::move(f.tab_color);
    sheet.zoom = f.zoom;
    styles::SheetDimensions& d = f.dimensions;
    sheet.default_row_height = d.default_row_height;
    sheet.column_widths = std::move(d.column_widths);
    sheet.row_heights = std::move(d.row_heights);
    sheet.column_hidden = std::move(d.column_hidden);
    sheet.row_hidden = std::move(d.row_hidden);
    sheet.column_collapsed = std::move(d.column_collapsed);
    sheet.row_collapsed = std::move(d.row_collapsed);
    sheet.column_outline_levels = std::move(d.column_outline_levels);
    sheet.row_outline_levels = std::move(d.row_outline_levels);
    for (const styles::ColumnStyleRange& range : d.column_style_ranges) {
        if (range.style < styles.cell_formats.size() && !cell_format_is_default(styles.cell_formats[range.style])) {
            sheet.column_formats.push_back(ColumnFormatRange{range.first, range.last, styles.cell_formats[range.style]});
        }
    }
    for (const auto& [row, style] : d.row_style_indices) {
        if (style < styles.cell_formats.size() && !cell_format_is_default(styles.cell_formats[style])) {
            sheet.row_formats.emplace(row, styles.cell_formats[style]);
        }
    }
    sheet.print_setup_raw = std::move(f.print_setup_raw);
    sheet.data_validations_raw = std::move(f.data_validations_raw);
    sheet.worksheet_ext_lst_raw = std::move(f.worksheet_ext_lst_raw);
}

// Hyperlinks go on existing rows only (a link never creates a row); on its row, a link past the
// last cell extends the row with empty cells.
void attach_hyperlinks(std::vector<SheetHyperlink> links, const std::string& sheet_name, std::vector<Row>& rows) {
    for (SheetHyperlink& link : links) {
        if (link.row >= rows.size()) {
            log::warn(kTarget, "hyperlink fora do range de dados - pulando",
                      {{"sheet", sheet_name}, {"row", link.row}, {"col", link.col}});
            continue;
        }
        auto& cells = rows[link.row].cells;
        if (link.col >= cells.size()) cells.resize(link.col + 1);
        cells[link.col].hyperlink_mut() = std::move(link.target);
    }
}

// The sheet's hyperlinks; a read failure ends the sheet with FeatureLoss when the worksheet holds
// any `hyperlink` (or the package cannot be reread to tell), and otherwise costs nothing.
Result<void, SheetReadError> read_sheet_hyperlinks(const OpenContext& ctx, const SheetJob& job,
                                                   std::string_view sheet_xml_without_data, std::vector<Row>& rows) {
    auto links = read_hyperlinks(job.path, sheet_xml_without_data, ctx.package);
    if (links) {
        attach_hyperlinks(std::move(*links), job.name, rows);
        return {};
    }
    const std::string error = links.error().message();
    log::warn(kTarget, "falha ao extrair hyperlinks da planilha — conferindo se ha link a perder",
              {{"sheet", job.name}, {"error", error}});
    if (auto loss = probe_unreadable_content(ctx.package_bytes, job.position, std::string(kHyperlinkFeature), error,
                                             ElementProbe{"hyperlink"}, std::nullopt)) {
        return std::unexpected(SheetReadError::feature_loss(std::move(loss->feature), std::move(loss->part), std::move(loss->detail)));
    }
    return {};
}

// The sheet's notes; a part that cannot be read leaves the sheet without notes, with a warning.
std::vector<CellComment> read_sheet_notes(const OpenContext& ctx, const SheetJob& job) {
    auto notes = read_comments_of_sheet_part(ctx.package, job.path);
    if (notes) return std::move(*notes);
    const std::string error = notes.error().message();
    log::warn(kTarget, "falha ao extrair comments da planilha — seguindo sem comments", {{"sheet", job.name}, {"error", error}});
    record_fidelity_warning("comentarios_nao_lidos",
                            "As notas da planilha não puderam ser lidas (" + error + "): ela abre sem notas.", job.name);
    return {};
}

// One sheet: the part inflated once, its formatting and its cell block read from those bytes.
SheetOutcome read_one_sheet(const OpenContext& ctx, const SheetJob& job) {
    SheetOutcome out;
    if (job.path.empty() || !zip::zip_entry_exists(ctx.package, job.path)) {
        log::warn(kTarget, "planilha listada sem range acessivel - ignorando", {{"sheet", job.name}});
        return out;
    }
    FidelityScope fidelity;
    auto bytes = zip::read_zip_entry(ctx.package, job.path);
    if (!bytes) {
        out.kind = SheetOutcome::Kind::Failed;
        out.error = SheetReadError::read_failure(job.name, bytes.error().message());
        return out;
    }
    // The formatting pass and the cell pass read the same bytes; with processors to spare they
    // run side by side (the formatting thread's fidelity items are moved back to this one).
    styles::SheetFormatting formatting;
    std::vector<FidelityWarning> formatting_fidelity;
    const auto read_formatting = [&] {
        FidelityScope scope;
        formatting = styles::read_sheet_formatting(*bytes, ctx.style_context, job.path);
        formatting_fidelity = scope.take_fidelity_report();
    };
    const CellReadContext cell_context{ctx.strings, ctx.styles.cell_format_handles, ctx.date1904};
    Result<SheetCells, std::string> cells = std::unexpected(std::string());
    if (ctx.spare_cpus) {
        std::optional<Panic> formatting_panic;
        {
            std::jthread side([&] {
                if (auto done = catch_panic(read_formatting); !done) formatting_panic = std::move(done.error());
            });
            cells = read_sheet_cells(*bytes, cell_context);
        }
        if (formatting_panic) panic(formatting_panic->message());
    } else {
        read_formatting();
        cells = read_sheet_cells(*bytes, cell_context);
    }
    for (FidelityWarning& w : formatting_fidelity) record_fidelity_warning(w.kind, std::move(w.detail), std::move(w.location));
    if (!cells) {
        out.kind = SheetOutcome::Kind::Failed;
        out.error = SheetReadError::read_failure(job.name, cells.error());
        return out;
    }
    // The elements around the cell block are read from the part without it: a small text.
    const std::string without_data = strip_sheet_data(*bytes);
    if (auto links = read_sheet_hyperlinks(ctx, job, without_data, cells->rows); !links) {
        out.kind = SheetOutcome::Kind::Failed;
        out.error = std::move(links.error());
        return out;
    }
    out.kind = SheetOutcome::Kind::Read;
    Sheet& sheet = out.sheet;
    sheet.name = job.name;
    sheet.cell_comments = read_sheet_notes(ctx, job);
    sheet.ignored_errors_raw = extract_ignored_errors_raw(without_data);
    std::uint64_t max_col = 0;
    for (const Row& row : cells->rows) max_col = std::max<std::uint64_t>(max_col, row.cells.size());
    sheet.max_col = max_col;
    sheet.rows = RowList(std::move(cells->rows));
    sheet.merges = std::move(cells->merges);
    apply_formatting(std::move(formatting), ctx.styles, sheet);
    sheet.visibility = state_at(ctx.states, job.position);
    sheet.rows_loaded = true;
    out.data_tables = std::move(cells->data_tables);
    for (DataTable& t : out.data_tables) t.sheet = job.name;
    out.fidelity = fidelity.take_fidelity_report();
    return out;
}

// Every sheet on workers; the outcomes come back in sheet order. Nothing is written to shared
// state: each worker takes the next position and fills only its own slot.
Result<std::vector<SheetOutcome>, SheetReadError> read_sheets_in_parallel(const OpenContext& ctx,
                                                                          const std::vector<SheetJob>& jobs) {
    std::vector<SheetOutcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> panicked{false};
    const std::size_t workers = std::min(usable_processors(), jobs.size());
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (std::size_t w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                auto done = catch_panic([&] {
                    for (std::size_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1)) {
                        if (panicked.load()) return;
                        outcomes[i] = read_one_sheet(ctx, jobs[i]);
                    }
                });
                if (!done) panicked.store(true);
            });
        }
    }
    if (panicked.load()) return std::unexpected(SheetReadError::reader_open_failure(std::string(kWorkerPanicText)));
    return outcomes;
}

std::vector<SheetJob> list_sheets(const zip::Archive& package, const WorkbookPartFacts& facts) {
    const std::vector<std::string> paths = sheet_part_paths(package);
    std::vector<SheetJob> jobs;
    jobs.reserve(facts.sheet_names.size());
    for (std::size_t i = 0; i < facts.sheet_names.size(); ++i) {
        jobs.push_back(SheetJob{i, facts.sheet_names[i], i < paths.size() ? paths[i] : std::string{}});
    }
    return jobs;
}

// What the model does not own, set aside for the save. A package the collector cannot walk opens
// with nothing preserved: the workbook itself was read.
PreservedParts preserve_other_parts(const std::shared_ptr<const std::string>& package_bytes,
                                    const std::vector<const Sheet*>& by_position) {
    std::vector<bool> comment_flags;
    std::vector<bool> table_flags;
    for (const Sheet* s : by_position) {
        comment_flags.push_back(s != nullptr && !s->cell_comments.empty());
        table_flags.push_back(s != nullptr && !s->tables.empty());
    }
    auto preserved = writer::collect_preserved_parts(package_bytes, comment_flags, table_flags);
    if (!preserved) {
        log::warn(kTarget, "falha ao coletar partes preservadas — o próximo save não as regrava",
                  {{"error", preserved.error().debug_text()}});
        return {};
    }
    // The notes each sheet had at open, so that the save can tell added and deleted notes apart.
    for (std::size_t i = 0; i < by_position.size(); ++i) {
        if (by_position[i] == nullptr || by_position[i]->cell_comments.empty()) continue;
        auto& cells = preserved->legacy_comment_cells[i];
        for (const CellComment& c : by_position[i]->cell_comments)
            cells.emplace_back(static_cast<std::int32_t>(c.row), static_cast<std::int32_t>(c.col));
    }
    return std::move(*preserved);
}

// The persons that threaded comments name, from the persons part of the workbook's relationships.
std::vector<Person> read_persons(const zip::Archive& package, const ooxml::Relationships& rels) {
    std::vector<Person> persons;
    for (const ooxml::Relationship& rel : rels.entries) {
        if (rel.external || !rel.rel_type.ends_with("/person")) continue;
        const std::string part = ooxml::resolve_rel_target(kWorkbookPart, rel.target);
        const std::string xml = read_part_or_empty(package, part);
        const std::vector<std::string_view> elements = person_element_texts(xml);
        std::span<const std::string_view> rest(elements);
        while (auto element = read_person_element(rest)) persons.push_back(std::move(element->person));
        break;
    }
    return persons;
}

// Print areas and titles are defined names keyed by sheet position: applied while every
// position still has its sheet (a full open drops skipped sheets afterwards).
void apply_print_names(std::string_view workbook_xml, std::span<Sheet* const> sheets_by_position) {
    std::vector<std::optional<PageSetup>*> setups;
    std::optional<PageSetup> unused;
    setups.reserve(sheets_by_position.size());
    for (Sheet* s : sheets_by_position) setups.push_back(s ? &s->page_setup : &unused);
    styles::apply_print_names(styles::scan_print_names(workbook_xml), setups);
}

}  // namespace

SheetReadError SheetReadError::reader_open_failure(std::string text) {
    SheetReadError e;
    e.text = std::move(text);
    return e;
}

SheetReadError SheetReadError::read_failure(std::string sheet, std::string message) {
    SheetReadError e;
    e.kind = Kind::ReadFailure;
    e.sheet = std::move(sheet);
    e.message = std::move(message);
    return e;
}

SheetReadError SheetReadError::feature_loss(std::string feature, std::string part, std::string detail) {
    SheetReadError e;
    e.kind = Kind::FeatureLoss;
    e.feature = std::move(feature);
    e.part = std::move(part);
    e.detail = std::move(detail);
    return e;
}

std::string SheetReadError::display() const {
    switch (kind) {
    case Kind::ReaderOpenFailure:
        return "falha ao abrir .xlsx via leitor de células: " + text;
    case Kind::ReadFailure:
        return fmt::format("falha ao ler planilha {}: {}", sheet, message);
    case Kind::FeatureLoss:
        break;
    }
    return fmt::format(
        "BUG-299: {} em {} nao pode ser lido ({}). A abertura foi RECUSADA de proposito: seguir com esse conteudo "
        "vazio faria o proximo save gravar um arquivo SEM ele, apagando o dado do usuario em silencio e sem undo.",
        feature, part, detail);
}

Sheet placeholder_sheet(std::size_t position, std::string name, const std::vector<SheetVisibility>& states) {
    Sheet sheet;
    sheet.name = std::move(name);
    sheet.visibility = state_at(states, position);
    sheet.rows_loaded = false;
    return sheet;
}

std::size_t initial_sheet_index(std::shared_ptr<const std::string> package_bytes) {
    auto package = zip::open_package(std::move(package_bytes));
    if (!package || !zip::zip_entry_exists(*package, kWorkbookPart)) return 0;
    // The sheet list and the views come first in the part: its head is enough.
    auto head = zip::read_zip_entry_limited(*package, kWorkbookPart, (8u << 20) + 16384);
    if (!head) return 0;
    const std::vector<SheetVisibility> states = styles::read_sheet_state(head->bytes);
    const auto tab = styles::read_active_tab(head->bytes);
    if (tab && *tab < states.size() && states[*tab] == SheetVisibility::visible) return *tab;
    return 0;
}

Result<Workbook, SheetReadError> read_workbook(std::shared_ptr<const std::string> package_bytes,
                                               std::optional<std::size_t> only_sheet) {
    package_bytes = align_part_name_case(std::move(package_bytes));
    auto opened = zip::open_package(package_bytes);
    if (!opened) return std::unexpected(SheetReadError::reader_open_failure(opened.error().message()));
    const zip::Archive& package = *opened;

    // Workbook-level styles here; each sheet's own formatting is read by its worker from the
    // bytes it inflates for its cells.
    constexpr std::size_t kNoSheet = static_cast<std::size_t>(-1);
    styles::StylesResult styles;
    if (auto read = styles::read_styles(package, kNoSheet)) {
        styles = std::move(*read);
    } else {
        const std::string error = read.error().message();
        log::warn(kTarget, "falha ao extrair estilos do .xlsx — workbook seguirá sem formatação", {{"error", error}});
        record_fidelity_warning("estilos_nao_lidos",
                                "Os estilos do arquivo não puderam ser lidos (" + error +
                                    "): as células abrem sem formatação.",
                                std::string(kStylesPart));
    }
    const StyleInputs style_inputs = read_style_inputs(package);
    const styles::SheetStylesContext style_context{styles.dxf_records, style_inputs.dxf_blocks,
                                                   style_inputs.theme_colors};

    const std::string workbook_xml = read_part_or_empty(package, kWorkbookPart);
    const WorkbookPartFacts facts = scan_workbook_part(workbook_xml);
    const std::vector<SheetVisibility> states = styles::read_sheet_state(workbook_xml);

    const ooxml::Relationships workbook_rels = ooxml::parse_relationships(
        kWorkbookPart, read_zip_entry_text(package, "xl/_rels/workbook.xml.rels").value_or(""));
    SharedStrings strings;
    if (const std::string strings_part = shared_strings_part(workbook_rels); zip::zip_entry_exists(package, strings_part)) {
        auto bytes = zip::read_zip_entry(package, strings_part);
        if (!bytes) return std::unexpected(SheetReadError::reader_open_failure(bytes.error().message()));
        auto table = read_shared_strings(*bytes);
        if (!table) return std::unexpected(SheetReadError::reader_open_failure(strings_part + ": " + table.error()));
        strings = std::move(*table);
    }

    const std::vector<SheetJob> jobs = list_sheets(package, facts);
    const std::size_t sheets_to_read = only_sheet ? 1 : jobs.size();
    const OpenContext ctx{package_bytes, package, styles, style_context, strings, facts.date1904, states,
                          sheets_to_read < usable_processors()};

    Workbook workbook;
    std::vector<const Sheet*> sheets_by_position;
    if (only_sheet) {
        for (const SheetJob& job : jobs) {
            if (job.position != *only_sheet) {
                workbook.sheets.push_back(placeholder_sheet(job.position, job.name, states));
                continue;
            }
            auto read = catch_panic([&] { return read_one_sheet(ctx, job); });
            if (!read) return std::unexpected(SheetReadError::reader_open_failure(std::string(kWorkerPanicText)));
            SheetOutcome outcome = std::move(*read);
            for (FidelityWarning& w : outcome.fidelity) record_fidelity_warning(w.kind, std::move(w.detail), std::move(w.location));
            if (outcome.kind == SheetOutcome::Kind::Failed) return std::unexpected(std::move(*outcome.error));
            if (outcome.kind == SheetOutcome::Kind::Skipped) {
                workbook.sheets.push_back(placeholder_sheet(job.position, job.name, states));
                continue;
            }
            workbook.sheets.push_back(std::move(outcome.sheet));
            std::ranges::move(outcome.data_tables, std::back_inserter(workbook.data_tables));
        }
        std::vector<Sheet*> by_position;
        for (Sheet& s : workbook.sheets) by_position.push_back(&s);
        apply_print_names(workbook_xml, by_position);
        sheets_by_position.assign(by_position.begin(), by_position.end());
    } else {
        auto outcomes = read_sheets_in_parallel(ctx, jobs);
        if (!outcomes) return std::unexpected(outcomes.error());
        for (SheetOutcome& outcome : *outcomes) {
            for (FidelityWarning& w : outcome.fidelity) record_fidelity_warning(w.kind, std::move(w.detail), std::move(w.location));
        }
        for (SheetOutcome& outcome : *outcomes) {
            if (outcome.kind == SheetOutcome::Kind::Failed) return std::unexpected(std::move(*outcome.error));
        }
        std::vector<Sheet*> by_position;
        for (SheetOutcome& outcome : *outcomes) {
            by_position.push_back(outcome.kind == SheetOutcome::Kind::Read ? &outcome.sheet : nullptr);
        }
        apply_print_names(workbook_xml, by_position);
        for (SheetOutcome& outcome : *outcomes) {
            if (outcome.kind != SheetOutcome::Kind::Read) continue;
            workbook.sheets.push_back(std::move(outcome.sheet));
            std::ranges::move(outcome.data_tables, std::back_inserter(workbook.data_tables));
        }
        std::size_t next = 0;
        for (Sheet* s : by_position) sheets_by_position.push_back(s == nullptr ? nullptr : &workbook.sheets[next++]);
    }

    workbook.date1904 = facts.date1904;
    workbook.calc = facts.calc;
    workbook.workbook_xml_raw = facts.builtin_defined_names_xml;
    workbook.named_ranges = make_named_ranges(styles::read_defined_names(workbook_xml));
    if (auto protection = styles::read_workbook_protection(workbook_xml)) workbook.protection = std::move(*protection);
    if (const auto tab = styles::read_active_tab(workbook_xml);
        tab && *tab < states.size() && states[*tab] == SheetVisibility::visible) {
        workbook.active_sheet = *tab;
    }
    workbook.default_font = read_default_font(read_part_or_empty(package, kStylesPart));
    workbook.preserved_parts = preserve_other_parts(package_bytes, sheets_by_position);
    // The queries part saved under another name is rewritten under its usual name: drop the old
    // copy. The scenarios part waits for its own reader and writer; until then a copy under
    // another name is kept as it is, not lost.
    reconcile_own_custom_part(workbook.preserved_parts, *package_bytes, kQueriesPart);
    consulta::ConsultasDoPacote consultas = consulta::carregar_consultas_do_pacote(*package_bytes);
    workbook.consultas = std::move(consultas.consultas);
    consulta::aplicar_formulas_de_consulta(workbook, consultas.formulas);
    workbook.external_links = read_external_links(workbook.preserved_parts);
    workbook.persons = read_persons(package, workbook_rels);
    workbook.cell_styles = std::move(styles.cell_styles);
    return workbook;
}

}  // namespace ondrel::sheets::reader
