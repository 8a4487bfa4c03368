#include "src/commands/sheets/autosave.hpp"

#include "core/fs/file_robustness.hpp"
#include "core/tasks/blocking_task.hpp"
#include "core/tasks/pools.hpp"
#include "src/autosave.hpp"
#include "src/commands/sheets/commands.hpp"
#include "src/commands/sheets/payload_completion.hpp"
#include "src/pasta_de_dados.hpp"

#include <filesystem>
#include <span>

namespace ondrel::app {
namespace sheets_cache {
namespace {

std::optional<std::filesystem::path> path_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::filesystem::path(*text);
}

// The held sheet a payload sheet came from: by its former tab name first, then by its name.
const sheets::Sheet* held_counterpart(const sheets::Workbook& held, const sheets::Sheet& sheet) {
    const auto named = [&](std::string_view name) -> const sheets::Sheet* {
        for (const sheets::Sheet& candidate : held.sheets) {
            if (candidate.name == name) return &candidate;
        }
        return nullptr;
    };
    if (sheet.source_name) {
        if (const sheets::Sheet* former = named(*sheet.source_name)) return former;
    }
    return named(sheet.name);
}

// Every patch checked before the first is applied, so that a refusal writes nothing.
std::expected<std::vector<SheetPair>, std::string> pair_patches(const sheets::Workbook& workbook,
                                                                const sheets::Workbook& held,
                                                                const std::vector<sheets::AbaParcial>& patches,
                                                                std::string_view label) {
    std::vector<SheetPair> pairs;
    pairs.reserve(patches.size());
    for (const sheets::AbaParcial& patch : patches) {
        auto pair = find_sheet_pair(workbook.sheets, held.sheets, patch.aba, label);
        if (!pair) return std::unexpected(autosave_patch_without_rows_message(label));
        if (workbook.sheets[pair->first].rows_loaded) return std::unexpected(patch_over_loaded_rows_message(patch.aba));
        const sheets::Sheet& held_sheet = held.sheets[pair->second];
        if (!held_sheet.rows_loaded) return std::unexpected(autosave_patch_without_rows_message(label));
        if (auto checked = check_row_patch(patch, held_sheet.rows.size()); !checked) {
            return std::unexpected(std::move(checked.error()));
        }
        pairs.push_back(*pair);
    }
    return pairs;
}

}  // namespace

std::expected<sheets::AutosaveXlsxResult, std::string> autosave_xlsx_payload(AutosavePayload payload,
                                                                             WorkbookCache& cache) {
    const std::string_view label = path_label(payload.source_path);
    std::optional<WorkbookHandle> cached;
    if (payload.source_path) cached = cache.get_for_save(*payload.source_path);
    sheets::Workbook& workbook = payload.workbook;

    if (payload.names_omitted || payload.column_widths_omitted) {
        if (!cached) return std::unexpected(autosave_omitted_without_cache_message(label));
        if (payload.names_omitted) workbook.named_ranges = (*cached)->named_ranges;
        if (payload.column_widths_omitted) {
            for (sheets::Sheet& sheet : workbook.sheets) {
                if (const sheets::Sheet* held = held_counterpart(**cached, sheet)) sheet.column_widths = held->column_widths;
            }
        }
    }
    if (!payload.patches.empty()) {
        if (!cached) return std::unexpected(autosave_patch_without_rows_message(label));
        auto pairs = pair_patches(workbook, **cached, payload.patches, label);
        if (!pairs) return std::unexpected(std::move(pairs.error()));
        for (std::size_t p = 0; p < payload.patches.size(); ++p) {
            const auto [mine, held] = (*pairs)[p];
            sheets::RowList rows = (*cached)->sheets[held].rows;  // shared until the patch writes
            if (auto applied = apply_row_patch(rows, payload.patches[p]); !applied) {
                return std::unexpected(std::move(applied.error()));
            }
            workbook.sheets[mine].rows = std::move(rows);
            workbook.sheets[mine].rows_loaded = true;
        }
    }
    const sheets::Workbook* snapshot = cached ? cached->get() : nullptr;
    auto output = sheets::autosave_with_csv_fallback(snapshot, path_of(payload.source_path), std::move(workbook));
    if (!output) return std::unexpected(output.error().message());
    return std::move(*output);
}

std::expected<std::string, std::string> serialize_autosave_bytes(sheets::Workbook workbook,
                                                                 const std::optional<std::string>& source_path,
                                                                 WorkbookCache& cache) {
    std::optional<WorkbookHandle> cached;
    if (source_path) cached = cache.get_for_save(*source_path);
    auto bytes = sheets::serialize_xlsx_for_autosave_reconciled(cached ? cached->get() : nullptr, path_of(source_path),
                                                                std::move(workbook));
    if (!bytes) return std::unexpected(bytes.error().message());
    return std::move(*bytes);
}

}  // namespace sheets_cache

namespace commands {
namespace {

std::span<const unsigned char> bytes_of(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

Answer autosave_xlsx_cmd(CommandCall& call) {
    sheets_cache::AutosavePayload payload;
    auto source = call.optional_arg<std::string>("sourcePath");
    if (!source) return std::unexpected(std::move(source.error()));
    payload.source_path = std::move(*source);
    auto original = call.optional_arg<std::string>("originalPath");
    if (!original) return std::unexpected(std::move(original.error()));
    auto workbook = call.record_arg<sheets::Workbook>("workbook");
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    payload.workbook = std::move(*workbook);
    for (auto [key, field] : {std::pair{"namedRangesOmitidos", &payload.names_omitted},
                              std::pair{"columnWidthsOmitidas", &payload.column_widths_omitted}}) {
        auto flag = call.optional_arg<bool>(key);
        if (!flag) return std::unexpected(std::move(flag.error()));
        *field = flag->value_or(false);
    }
    auto patches = call.optional_record_arg<std::vector<sheets::AbaParcial>>("linhasEditadas");
    if (!patches) return std::unexpected(std::move(patches.error()));
    payload.patches = std::move(*patches).value_or(std::vector<sheets::AbaParcial>{});
    auto cache = call.state<sheets_cache::WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));

    auto output = tasks::block_in_place([&] { return sheets_cache::autosave_xlsx_payload(std::move(payload), **cache); });
    if (!output) return std::unexpected(std::move(output.error()));
    const auto* data_dir = call.host().state().try_get<AppDataDir>();
    if (data_dir == nullptr) return std::unexpected(std::string("pasta de dados do app não registrada"));

    auto written = tasks::run_blocking_task(
        [folder = data_dir->path / "autosave", output = std::move(*output), original = std::move(*original),
         window = std::string(call.window_label())]() -> std::expected<std::filesystem::path, std::string> {
            const std::optional<std::string_view> document =
                original ? std::optional<std::string_view>(*original) : std::nullopt;
            if (const auto* csv = std::get_if<sheets::AutosaveXlsxResult::Csv>(&output.v)) {
                return autosave::save_autosave(folder, "sheets", document, window, autosave::now_ms(),
                                               bytes_of(csv->csv), "csv");
            }
            const auto& xlsx = std::get<sheets::AutosaveXlsxResult::Xlsx>(output.v);
            return autosave::save_autosave(folder, "sheets", document, window, autosave::now_ms(), bytes_of(xlsx.bytes),
                                           std::nullopt);
        });
    if (!written) return std::unexpected(std::move(written.error()));
    return serde::Json(ondrel::fs::display_path(*written));
}

Answer serialize_xlsx_for_autosave(CommandCall& call) {
    auto source = call.optional_arg<std::string>("sourcePath");
    if (!source) return std::unexpected(std::move(source.error()));
    auto workbook = call.record_arg<sheets::Workbook>("workbook");
    if (!workbook) return std::unexpected(std::move(workbook.error()));
    auto cache = call.state<sheets_cache::WorkbookCache>("cache");
    if (!cache) return std::unexpected(std::move(cache.error()));
    auto bytes = tasks::block_in_place(
        [&] { return sheets_cache::serialize_autosave_bytes(std::move(*workbook), *source, **cache); });
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return Output::bytes(std::vector<unsigned char>(bytes->begin(), bytes->end()));
}

}  // namespace

void register_sheets_autosave_commands(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsServices, "autosave_xlsx_cmd", autosave_xlsx_cmd);
    slots.fill(CommandArea::SheetsServices, "serialize_xlsx_for_autosave", serialize_xlsx_for_autosave);
}

}  // namespace commands
}  // namespace ondrel::app
