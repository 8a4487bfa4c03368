#include "src/commands/sheets/payload_completion.hpp"

#include "sheets/api/hidden_names.hpp"
#include "sheets/api/memory_estimate.hpp"
#include "sheets/errors.hpp"
#include "sheets/xml_postprocess/sheet_renames.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <unordered_map>

namespace ondrel::app::sheets_cache {
namespace {

constexpr std::uint64_t kBytesPerNamedRange = 88;

std::uint64_t names_in(const sheets::NamedRangeList& list) { return list ? list->size() : 0; }

std::optional<std::size_t> sheet_named(const std::vector<sheets::Sheet>& sheets, std::string_view name) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i].name == name) return i;
    }
    return std::nullopt;
}

// The base lent from: the donor that an earlier call left in the slot, or none while the slot is
// empty (another call holds it) or absent.
struct TakenDonor {
    bool slot_exists = false;
    std::optional<sheets::Workbook> donor;
};

TakenDonor take_donor(WorkbookCache& cache, const std::string& path) {
    return cache.with_inner([&](CacheInner& inner) {
        const std::uint64_t stamp = ++inner.use_counter;
        auto it = inner.donors.find(path);
        if (it == inner.donors.end()) return TakenDonor{};
        it->second.last_use = stamp;
        TakenDonor taken{true, std::move(it->second.donor)};
        it->second.donor.reset();
        return taken;
    });
}

// A base built from the cached workbook: the opening snapshot with the cached rows when both have
// the same sheets, else a copy of the cached workbook. Rows are shared, never copied.
std::optional<sheets::Workbook> build_base(WorkbookCache& cache, const std::string& path) {
    struct Handles {
        WorkbookHandle workbook;
        WorkbookHandle snapshot;
    };
    auto handles = cache.with_inner([&](CacheInner& inner) -> std::optional<Handles> {
        const std::uint64_t stamp = ++inner.use_counter;
        auto it = inner.workbooks.find(path);
        if (it == inner.workbooks.end()) return std::nullopt;
        it->second.last_use = stamp;
        return Handles{it->second.workbook, it->second.opening_snapshot};
    });
    if (!handles) return std::nullopt;
    const sheets::Workbook& cached = *handles->workbook;
    const auto same_sheets = [&](const sheets::Workbook& snapshot) {
        return std::ranges::equal(snapshot.sheets, cached.sheets,
                                  [](const sheets::Sheet& a, const sheets::Sheet& b) { return a.name == b.name; });
    };
    if (!handles->snapshot || !same_sheets(*handles->snapshot)) return cached;
    sheets::Workbook base = *handles->snapshot;
    for (std::size_t i = 0; i < base.sheets.size(); ++i) {
        base.sheets[i].rows = cached.sheets[i].rows;
        base.sheets[i].rows_loaded = cached.sheets[i].rows_loaded;
    }
    return base;
}

// An empty donor slot for the path (it is filled when the lent rows come back), then the donor
// store trimmed to 8 slots and the cache's budget, other paths' least recently used first.
void reserve_donor_slot(WorkbookCache& cache, const std::string& path, std::uint64_t bytes) {
    const std::uint64_t budget = cache.budget();
    cache.with_inner([&](CacheInner& inner) {
        const std::uint64_t stamp = ++inner.use_counter;
        inner.donors.insert_or_assign(path, DonorSlot{std::nullopt, stamp, bytes});
        const auto total = [&] {
            std::uint64_t sum = 0;
            for (const auto& [key, slot] : inner.donors) sum += slot.bytes;
            return sum;
        };
        while (inner.donors.size() > kCacheSlots || total() > budget) {
            auto victim = inner.donors.end();
            for (auto it = inner.donors.begin(); it != inner.donors.end(); ++it) {
                if (it->first == path) continue;
                if (victim == inner.donors.end() || it->second.last_use < victim->second.last_use) victim = it;
            }
            if (victim == inner.donors.end()) return;
            inner.donors.erase(victim);
        }
    });
}

// Every pair first, so that a refusal has moved no row.
std::expected<std::vector<SheetPair>, std::string> pair_all(const std::vector<sheets::Sheet>& payload,
                                                            const std::vector<sheets::Sheet>& reference,
                                                            const std::vector<std::string>& names,
                                                            std::string_view label) {
    std::vector<SheetPair> pairs;
    pairs.reserve(names.size());
    for (const std::string& name : names) {
        auto pair = find_sheet_pair(payload, reference, name, label);
        if (!pair) return std::unexpected(std::move(pair.error()));
        pairs.push_back(*pair);
    }
    return pairs;
}

}  // namespace

std::string_view path_label(const std::optional<std::string>& path) { return path ? std::string_view(*path) : kNoPathLabel; }

std::string autosave_omitted_without_cache_message(std::string_view label) {
    return fmt::format(
        "BUG-394: o autosave veio com `named_ranges`/`column_widths` omitidos, mas não há workbook em cache para `{}` — "
        "gravar assim produziria um `.autosave.xlsx` sem os nomes definidos e sem as larguras de coluna, e é ESSE "
        "arquivo que a recuperação de crash abre. Reenvie a chamada com o payload completo (`namedRangesOmitidos: "
        "false`, `columnWidthsOmitidas: false`).",
        label);
}

std::string autosave_patch_without_rows_message(std::string_view label) {
    return fmt::format(
        "BUG-462: o autosave veio com as linhas EDITADAS de uma ou mais abas como remendo, mas não há grade em cache "
        "para `{}` sobre a qual aplicá-las. Gravar assim produziria um `.autosave.xlsx` com o conteúdo da ABERTURA por "
        "cima da edição, e é esse arquivo que a recuperação de crash abre. Reenvie a chamada com o payload completo "
        "(sem `linhasEditadas`).",
        label);
}

std::string patch_row_out_of_range_message(std::string_view aba, std::uint64_t index, std::uint64_t len) {
    return fmt::format(
        "BUG-462: o remendo da aba `{}` aponta para a linha {}, fora das {} linhas que o próprio payload declara. Uma "
        "das duas afirmações é falsa; gravar escolheria uma delas em silêncio.",
        aba, index, len);
}

std::string patch_over_loaded_rows_message(std::string_view aba) {
    return fmt::format(
        "BUG-462: a aba `{}` chegou afirmando que carrega a grade e ao mesmo tempo mandou `linhasEditadas`. As duas "
        "coisas descrevem a mesma grade e discordam — não há desfecho seguro. Reenvie a chamada com o payload completo "
        "(sem `linhasEditadas`).",
        aba);
}

std::string pristine_rows_missing_message(std::string_view label) {
    return fmt::format(
        "ADR-069/BUG-448: a ida omitiu as linhas de abas pristinas, mas o WorkbookCache não tem as grades de `{}` para "
        "repô-las. Recalcular sem elas marcaria #REF! em fórmula cross-aba e gravaria o erro na célula — o frontend tem "
        "de repetir com o payload completo.",
        label);
}

std::string names_omitted_without_cache_message(std::string_view label) {
    return fmt::format(
        "ADR-069: `named_ranges` vieram omitidos, mas não há workbook em cache para `{}` — recalcular assim marcaria "
        "`#NAME?` em toda fórmula que referencia nome. Reenvie a chamada com o payload completo (`namedRangesOmitidos: "
        "false`).",
        label);
}

std::string names_generation_missing_message(std::uint64_t generation, std::string_view path) {
    return fmt::format(
        "BUG-503: a ida omitiu os `named_ranges` declarando a geração {}, mas o cache de `{}` não tem essa geração — "
        "repor os nomes da abertura marcaria `#NAME?` na célula de um nome recém-criado. Reenvie a chamada com o "
        "payload completo (`namedRangesOmitidos: false`).",
        generation, path);
}

std::string patch_without_rows_message(std::string_view aba, std::string_view label) {
    return fmt::format(
        "BUG-394: a aba `{}` mandou `linhasEditadas` mas a grade dela não foi reposta do cache de `{}` — o remendo "
        "cairia sobre uma aba vazia e o recálculo marcaria #REF! nas fórmulas que a referenciam. Reenvie a chamada com "
        "o payload completo (sem `linhasEditadas`).",
        aba, label);
}

std::string patch_too_long_message(std::string_view aba, std::uint64_t len, std::uint64_t max) {
    return fmt::format("a aba `{}` declara {} linhas; o máximo é {}", aba, len, max);
}

std::expected<SheetPair, std::string> find_sheet_pair(const std::vector<sheets::Sheet>& payload,
                                                      const std::vector<sheets::Sheet>& reference, std::string_view aba,
                                                      std::string_view label) {
    const auto mine = sheet_named(payload, aba);
    if (!mine) return std::unexpected(pristine_rows_missing_message(label));
    if (const auto& former = payload[*mine].source_name) {
        if (auto held = sheet_named(reference, *former)) return SheetPair{*mine, *held};
    }
    if (auto held = sheet_named(reference, aba)) return SheetPair{*mine, *held};
    return std::unexpected(pristine_rows_missing_message(label));
}

std::uint64_t max_patch_len(std::size_t held) { return std::max<std::uint64_t>(sheets::kXlsxMaxRows, held); }

std::expected<void, std::string> check_row_patch(const sheets::AbaParcial& patch, std::size_t held) {
    if (const std::uint64_t max = max_patch_len(held); patch.len > max) {
        return std::unexpected(patch_too_long_message(patch.aba, patch.len, max));
    }
    for (const auto& [index, row] : patch.linhas) {
        if (index >= patch.len) return std::unexpected(patch_row_out_of_range_message(patch.aba, index, patch.len));
    }
    return {};
}

std::expected<void, std::string> apply_row_patch(sheets::RowList& rows, const sheets::AbaParcial& patch) {
    if (auto checked = check_row_patch(patch, rows.size()); !checked) return checked;
    auto& writable = rows.make_mut();
    writable.resize(patch.len);
    for (const auto& [index, row] : patch.linhas) writable[index] = row;
    return {};
}

std::expected<void, std::string> complete_named_ranges(sheets::Workbook& workbook, const std::optional<std::string>& path,
                                                       bool omitted, std::uint64_t generation, WorkbookCache& cache) {
    if (omitted) {
        if (!path) return std::unexpected(names_omitted_without_cache_message(kNoPathLabel));
        if (generation != 0) {
            // Only the list of exactly that generation: the names of the open would turn a name
            // created since into #NAME?.
            auto current = cache.with_inner([&](CacheInner& inner) -> std::optional<sheets::NamedRangeList> {
                const std::uint64_t stamp = ++inner.use_counter;
                auto it = inner.named_ranges.find(*path);
                if (it == inner.named_ranges.end() || it->second.generation != generation) return std::nullopt;
                it->second.last_use = stamp;
                return it->second.current;
            });
            if (!current) return std::unexpected(names_generation_missing_message(generation, *path));
            workbook.named_ranges = std::move(*current);
            return {};
        }
        if (auto cached = cache.get_for_save(*path)) {
            workbook.named_ranges = (*cached)->named_ranges;
            return {};
        }
        if (auto base = cache.named_ranges_base_get(*path)) {
            workbook.named_ranges = std::move(*base);
            return {};
        }
        return std::unexpected(names_omitted_without_cache_message(*path));
    }
    if (!path) return {};

    std::optional<sheets::NamedRangeList> previous = cache.named_ranges_base_get(*path);
    if (!previous) {
        if (auto cached = cache.get_for_save(*path)) previous = (*cached)->named_ranges;
    }
    if (previous) {
        sheets::xml_postprocess::RenameMap renames;
        for (const sheets::Sheet& sheet : workbook.sheets) {
            if (sheet.source_name) sheets::xml_postprocess::record_sheet_rename(renames, *sheet.source_name, sheet.name);
        }
        workbook.named_ranges = sheets::merge_hidden_named_ranges(workbook.named_ranges, *previous, renames);
    }
    if (generation == 0) return {};
    const std::uint64_t budget = cache.budget();
    cache.with_inner([&](CacheInner& inner) {
        const std::uint64_t stamp = ++inner.use_counter;
        sheets::NamedRangeList base;
        if (auto it = inner.named_ranges.find(*path); it != inner.named_ranges.end()) base = it->second.base;
        const std::uint64_t bytes = kBytesPerNamedRange * (names_in(workbook.named_ranges) + names_in(base));
        inner.named_ranges.insert_or_assign(*path,
                                            NamedRangeSlot{workbook.named_ranges, stamp, bytes, generation, base});
        trim_named_ranges(inner.named_ranges, *path, budget);
    });
    return {};
}

LentWorkbook::LentWorkbook(LentWorkbook&& other) noexcept
    : workbook(std::move(other.workbook)),
      base(std::exchange(other.base, std::nullopt)),
      path(std::move(other.path)),
      lent(std::move(other.lent)),
      from_held_donor(other.from_held_donor),
      base_built_here(other.base_built_here),
      cache_(other.cache_) {}

void LentWorkbook::release() {
    if (!base) return;
    sheets::Workbook donor = std::move(*base);
    base.reset();
    for (const auto& [mine, held] : lent) {
        if (mine >= workbook.sheets.size() || held >= donor.sheets.size()) {
            cache_->donor_put_back(path, std::nullopt);
            return;
        }
        donor.sheets[held].rows = std::exchange(workbook.sheets[mine].rows, sheets::RowList());
    }
    lent.clear();
    cache_->donor_put_back(path, std::move(donor));
}

std::expected<LentWorkbook, std::string> lend_pristine_rows(sheets::Workbook workbook,
                                                            const std::optional<std::string>& path,
                                                            const std::vector<std::string>& omitted,
                                                            WorkbookCache& cache) {
    if (omitted.empty()) return LentWorkbook(std::move(workbook), cache);
    if (!path) return std::unexpected(pristine_rows_missing_message(kNoPathLabel));

    TakenDonor taken = take_donor(cache, *path);
    std::optional<sheets::Workbook> base = std::move(taken.donor);
    const bool from_held_donor = base.has_value();
    bool built_here = false;
    if (!base && !taken.slot_exists) {
        base = build_base(cache, *path);
        if (base) {
            reserve_donor_slot(cache, *path, sheets::estimated_workbook_bytes(*base));
            built_here = true;
        }
    }

    if (!base) {
        // Another call holds the donor (or none could be built): the cached rows, shared.
        auto cached = cache.get(*path);
        if (!cached) return std::unexpected(pristine_rows_missing_message(*path));
        auto pairs = pair_all(workbook.sheets, (*cached)->sheets, omitted, *path);
        if (!pairs) return std::unexpected(std::move(pairs.error()));
        for (const auto& [mine, held] : *pairs) {
            workbook.sheets[mine].rows = (*cached)->sheets[held].rows;
            workbook.sheets[mine].rows_loaded = true;
        }
        return LentWorkbook(std::move(workbook), cache);
    }

    auto pairs = pair_all(workbook.sheets, base->sheets, omitted, *path);
    if (!pairs) {
        // Nothing was lent: the donor goes back as it was taken, a donor built for this call goes.
        cache.donor_put_back(*path, built_here ? std::nullopt : std::move(base));
        return std::unexpected(std::move(pairs.error()));
    }
    LentWorkbook lent(std::move(workbook), cache);
    lent.path = *path;
    lent.from_held_donor = from_held_donor;
    lent.base_built_here = built_here;
    for (const auto& [mine, held] : *pairs) {
        sheets::Sheet& sheet = lent.workbook.sheets[mine];
        sheet.rows = std::exchange(base->sheets[held].rows, sheets::RowList());
        sheet.rows_loaded = true;
        lent.lent.emplace_back(mine, held);
    }
    lent.base = std::move(base);
    return lent;
}

std::expected<void, std::string> apply_row_patches(sheets::Workbook& workbook,
                                                   const std::vector<sheets::AbaParcial>& patches,
                                                   const sheets::Workbook* cached, std::string_view label) {
    // The checks run over the row counts each sheet will have when its turn comes, so that a
    // refusal leaves every row where it was (lent rows go back to the donor untouched).
    std::unordered_map<std::size_t, std::size_t> rows_after;
    std::vector<std::optional<std::size_t>> reverted_from(patches.size());
    std::vector<std::size_t> targets(patches.size());
    for (std::size_t p = 0; p < patches.size(); ++p) {
        const sheets::AbaParcial& patch = patches[p];
        const auto target = sheet_named(workbook.sheets, patch.aba);
        if (!target) return std::unexpected(patch_without_rows_message(patch.aba, label));
        targets[p] = *target;
        const auto known = rows_after.find(*target);
        const std::size_t held = known != rows_after.end() ? known->second : workbook.sheets[*target].rows.size();
        if (held == 0 && patch.len > 0) return std::unexpected(patch_without_rows_message(patch.aba, label));
        if (!patch.revertidas.empty()) {
            if (cached == nullptr) return std::unexpected(patch_without_rows_message(patch.aba, label));
            auto pair = find_sheet_pair(workbook.sheets, cached->sheets, patch.aba, label);
            if (!pair) return std::unexpected(std::move(pair.error()));
            reverted_from[p] = pair->second;
        }
        if (auto checked = check_row_patch(patch, held); !checked) return checked;
        rows_after[*target] = patch.len;
    }

    for (std::size_t p = 0; p < patches.size(); ++p) {
        const sheets::AbaParcial& patch = patches[p];
        sheets::Sheet& sheet = workbook.sheets[targets[p]];
        if (reverted_from[p]) {
            const std::vector<sheets::Row>& source = *cached->sheets[*reverted_from[p]].rows;
            std::vector<std::pair<std::uint64_t, sheets::Row>> restored;
            for (std::uint64_t index : patch.revertidas) {
                if (index >= patch.len) continue;
                restored.emplace_back(index, index < source.size() ? source[index] : sheets::Row{});
            }
            auto& rows = sheet.rows.make_mut();
            rows.resize(patch.len);
            for (auto& [index, row] : restored) rows[index] = std::move(row);
        }
        if (auto applied = apply_row_patch(sheet.rows, patch); !applied) return applied;
        sheet.rows_loaded = true;
    }
    return {};
}

}  // namespace ondrel::app::sheets_cache
