#include "src/commands/sheets/recompute.hpp"

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/tasks/blocking_task.hpp"
#include "serde/serde.hpp"
#include "sheets/formula/dependency/cache_refresh.hpp"
#include "sheets/formula/dependency/cell_evaluation.hpp"
#include "sheets/formula/dependency/incremental_recalc.hpp"
#include "src/commands/sheets/commands.hpp"
#include "src/commands/sheets/open_services.hpp"
#include "src/commands/sheets/payload_completion.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace ondrel::app::sheets_cache {
namespace {

namespace dep = sheets::formula::dependency;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kRecomputePerfTarget = "perf";
constexpr std::string_view kRecomputeEvent = "BUG-452 fases do recompute_after_edit";

std::uint64_t ms_of(std::chrono::nanoseconds d) {
    return d.count() < 0 ? 0 : static_cast<std::uint64_t>(d.count()) / 1'000'000;
}
std::uint64_t us_of(std::chrono::nanoseconds d) {
    return d.count() < 0 ? 0 : static_cast<std::uint64_t>(d.count()) / 1'000;
}
std::chrono::nanoseconds since(Clock::time_point start) { return Clock::now() - start; }

// The cell census costs a walk over every row, so it is taken only on request.
bool census_on() {
    static const bool on = [] {
        const char* value = std::getenv("ONDREL_CENSO_CELULAS");
        if (value == nullptr) return false;
        const std::string_view setting(value);
        return setting == "1" || text::equals_ignoring_ascii_case(setting, "true");
    }();
    return on;
}

std::uint64_t cells_in(const sheets::Sheet& sheet) {
    std::uint64_t count = 0;
    for (const sheets::Row& row : *sheet.rows) count += row.cells.size();
    return count;
}

std::optional<std::size_t> first_sheet_named(const sheets::Workbook& workbook, std::string_view name) {
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        if (workbook.sheets[i].name == name) return i;
    }
    return std::nullopt;
}

struct EngineRun {
    std::vector<sheets::CellKey> changed;
    dep::RecalcTimings timings;
};

EngineRun run_engine(sheets::Workbook& workbook, const RecomputeRequest& request, const dep::RecalcOptions& options,
                     dep::SharedDependencyGraphCache& graph) {
    if (request.only_edited && !request.recalculate_all) {
        (void)dep::take_stale_cells();
        return {dep::evaluate_edited_cells(workbook, request.edited), {}};
    }
    // A crash in an earlier recalculation leaves the graph marked invalid; it is rebuilt here.
    auto locked = graph.lock_ignoring_poison();
    (void)dep::take_stale_cells();
    const std::optional<std::vector<sheets::CellKey>> seeds =
        request.recalculate_all ? std::nullopt : std::optional(request.edited);
    dep::RecalcOutcome outcome = dep::recalc_after_edit(workbook, seeds, *locked, options);
    return {std::move(outcome.changed), outcome.timings};
}

}  // namespace

sheets::RecomputeResult build_recompute_result(const sheets::Workbook& workbook,
                                               const std::vector<sheets::CellKey>& changed,
                                               const std::vector<std::pair<std::size_t, std::size_t>>& charts) {
    sheets::RecomputeResult result;
    result.changed.resize(changed.size());
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const sheets::CellKey& key = changed[i];
        sheets::ChangedCell& item = result.changed[i];
        item.sheet = key.sheet;
        item.row = key.row;
        item.col = key.col;
        const auto sheet = first_sheet_named(workbook, key.sheet);
        if (!sheet) continue;
        const sheets::Cell* cell = sheets::cell_at(workbook.sheets[*sheet], key.row, key.col);
        if (cell == nullptr) continue;
        item.value = cell->value;
        if (!cell->formula) continue;
        const auto& array = cell->array_formula();
        item.derrame.emplace(array ? std::optional<std::string>(array->range) : std::nullopt);
    }
    for (const auto& [sheet_index, chart_index] : charts) {
        if (sheet_index >= workbook.sheets.size()) continue;
        const sheets::Sheet& sheet = workbook.sheets[sheet_index];
        if (chart_index >= sheet.charts.size()) continue;
        const auto& chart = sheet.charts[chart_index];
        result.charts.push_back({sheet.name, chart.id, chart.chart_xml_raw});
    }
    result.desatualizadas = dep::take_stale_cells();
    return result;
}

std::expected<sheets::RecomputeResult, std::string> recompute_after_edit(
    RecomputeRequest request, WorkbookCache& cache, dep::SharedDependencyGraphCache& graph) {
    const std::string_view label = path_label(request.path);
    const auto start = Clock::now();

    if (auto names = complete_named_ranges(request.workbook, request.path, request.names_omitted,
                                           request.named_ranges_generation, cache);
        !names) {
        return std::unexpected(std::move(names.error()));
    }
    const auto names_time = since(start);

    auto lent = lend_pristine_rows(std::move(request.workbook), request.path, request.omitted_row_sheets, cache);
    if (!lent) return std::unexpected(std::move(lent.error()));
    const bool any_reverted = std::ranges::any_of(request.patches, [](const auto& p) { return !p.revertidas.empty(); });
    std::optional<WorkbookHandle> cached;
    if (request.path && any_reverted) cached = cache.get(*request.path);
    const auto patch_start = Clock::now();
    auto patched = apply_row_patches(lent->workbook, request.patches, cached ? cached->get() : nullptr, label);
    const auto patch_time = since(patch_start);
    if (!patched) return std::unexpected(std::move(patched.error()));
    cached.reset();
    const auto rows_time = since(start) - names_time - patch_time;

    // Whether the event will be written decides whether the censuses are worth a walk.
    const bool event_on = log::enabled(log::Level::Warn, kRecomputePerfTarget);
    const bool census = event_on && census_on();
    std::uint64_t restored_cells = 0;
    if (census) {
        for (const sheets::Sheet& sheet : lent->workbook.sheets) {
            if (std::ranges::find(request.omitted_row_sheets, sheet.name) != request.omitted_row_sheets.end()) {
                restored_cells += cells_in(sheet);
            }
        }
    }

    dep::RecalcOptions options;
    options.workbook_path = request.path;
    if (lent->from_held_donor) {
        for (const std::string& name : request.omitted_row_sheets) {
            const bool patched_sheet =
                std::ranges::any_of(request.patches, [&](const sheets::AbaParcial& p) { return p.aba == name; });
            if (!patched_sheet) options.unchanged_sheets.push_back(name);
        }
    }

    const auto engine_start = Clock::now();
    EngineRun engine = run_engine(lent->workbook, request, options, graph);
    const auto engine_time = since(engine_start);
    const auto engine_phases = dep::sum_phase_durations(engine.timings);
    const auto engine_rest = engine_phases > engine_time ? std::chrono::nanoseconds{0} : engine_time - engine_phases;

    const auto downstream_start = Clock::now();
    const auto charts = dep::refresh_after_recalc(lent->workbook, request.edited, engine.changed);
    const auto downstream_time = since(downstream_start);

    const auto delta_start = Clock::now();
    sheets::RecomputeResult result = build_recompute_result(lent->workbook, engine.changed, charts);
    const auto delta_time = since(delta_start);

    const auto measure_start = Clock::now();
    const std::uint64_t answer_bytes = serde::to_json(result).size();
    const auto measure_time = since(measure_start);

    std::uint64_t workbook_cells = 0;
    if (census) {
        for (const sheets::Sheet& sheet : lent->workbook.sheets) workbook_cells += cells_in(sheet);
    }
    const std::uint64_t names_in_workbook = lent->workbook.named_ranges ? lent->workbook.named_ranges->size() : 0;

    const auto drop_start = Clock::now();
    lent->release();
    lent->workbook = sheets::Workbook();
    const auto drop_time = since(drop_start);

    if (!event_on) return result;
    const dep::RecalcTimings& t = engine.timings;
    const auto emit = [&](auto... census_fields) {
        log::warn(kRecomputePerfTarget, kRecomputeEvent,
                  {{"ms_repor_nomes", ms_of(names_time)},
                   {"ms_repor_grades", ms_of(rows_time)},
                   {"us_remendo", us_of(patch_time)},
                   {"abas_remendadas", request.patches.size()},
                   {"ms_motor", ms_of(engine_time)},
                   {"ms_motor_volateis", ms_of(t.volatile_scan_time)},
                   {"ms_motor_assinatura", ms_of(t.signature_time)},
                   {"us_motor_assinatura_nomes", us_of(t.names_signature_time)},
                   {"nomes_reusados", t.names_reused},
                   {"nomes_no_livro", names_in_workbook},
                   {"ms_motor_grafo", ms_of(t.graph_time)},
                   {"ms_motor_avaliacao", ms_of(t.evaluation_time)},
                   {"ms_motor_resto", ms_of(engine_rest)},
                   {"avaliadas", t.evaluated},
                   {"ms_taint", ms_of(t.taint_time)},
                   {"us_taint", us_of(t.taint_time)},
                   {"celulas_varridas_assinatura", t.cells_scanned_signature},
                   {"celulas_varridas_volateis", t.cells_scanned_volatile},
                   {"ms_downstream", ms_of(downstream_time)},
                   {"ms_delta", ms_of(delta_time)},
                   {"ms_drop_payload", ms_of(drop_time)},
                   {"us_drop_payload", us_of(drop_time)},
                   {"bytes_resposta", answer_bytes},
                   {"us_medir_resposta", us_of(measure_time)},
                   {"graficos_na_resposta", result.charts.size()},
                   {"epoch_us_entrada", request.epoch_us_entry},
                   {"epoch_us_saida", epoch_us()},
                   {"abas_repostas", request.omitted_row_sheets.size()},
                   {"alcance", request.recalculate_all ? "tudo" : "editadas"},
                   census_fields...,
                   {"mudou", result.changed.size()}});
    };
    if (census) {
        emit(log::Field("celulas_repostas", restored_cells), log::Field("celulas_no_livro", workbook_cells));
    } else {
        emit();
    }
    return result;
}

}  // namespace ondrel::app::sheets_cache

namespace ondrel::app::commands {
namespace {

template <class T>
std::expected<T, std::string> optional_or_empty(const CommandCall& call, std::string_view key) {
    auto value = call.optional_record_arg<T>(key);
    if (!value) return std::unexpected(std::move(value.error()));
    return std::move(*value).value_or(T{});
}

Answer recompute_after_edit(CommandCall& call) {
    const std::uint64_t entered = sheets_cache::epoch_us();
    sheets_cache::RecomputeRequest request;
    request.epoch_us_entry = entered;
    auto workbook = call.record_arg<sheets::Workbook>("workbook");
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    request.workbook = std::move(*workbook);
    auto generation = call.optional_arg<std::uint64_t>("namedRangesGeracao");
    if (!generation) return std::unexpected(std::move(generation.error()));
    request.named_ranges_generation = generation->value_or(0);
    auto omitted = optional_or_empty<std::vector<std::string>>(call, "abasComLinhasOmitidas");
    if (!omitted) return std::unexpected(std::move(omitted.error()));
    request.omitted_row_sheets = std::move(*omitted);
    auto patches = optional_or_empty<std::vector<sheets::AbaParcial>>(call, "linhasEditadas");
    if (!patches) return std::unexpected(std::move(patches.error()));
    request.patches = std::move(*patches);
    auto edited = call.record_arg<std::vector<sheets::CellKey>>("edited");
    if (!edited) return std::unexpected(std::move(edited.error()));
    request.edited = std::move(*edited);
    auto path = call.optional_arg<std::string>("path");
    if (!path) return std::unexpected(std::move(path.error()));
    request.path = std::move(*path);
    for (auto [key, field] : {std::pair{"recalcularTudo", &request.recalculate_all},
                              std::pair{"soAsEditadas", &request.only_edited},
                              std::pair{"namedRangesOmitidos", &request.names_omitted}}) {
        auto flag = call.optional_arg<bool>(key);
        if (!flag) return std::unexpected(std::move(flag.error()));
        *field = flag->value_or(false);
    }
    if (request.recalculate_all) request.only_edited = false;
    auto cache = call.state<sheets_cache::WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));
    auto graph = call.state<sheets::formula::dependency::SharedDependencyGraphCache>("graph");
    if (!graph) return std::unexpected(std::move(graph.error()));

    return tasks::run_blocking_task(
        [request = std::move(request), cache = *cache, graph = *graph]() mutable -> std::expected<Output, std::string> {
            auto result = sheets_cache::recompute_after_edit(std::move(request), *cache, *graph);
            if (!result) return std::unexpected(std::move(result.error()));
            return Output::json_text(serde::to_json(*result));
        });
}

}  // namespace

void register_sheets_recompute_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "recompute_after_edit", recompute_after_edit);
}

}  // namespace ondrel::app::commands
