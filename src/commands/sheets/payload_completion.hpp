#pragma once
// Completing a workbook that the front end sent with parts left out (its named ranges, the rows of
// untouched sheets, every row but the edited ones of a touched sheet) from the copies the cache
// holds for the same path. A completion that cannot be made is never guessed: it fails with a
// fixed text that the front end recognises and answers by sending the whole workbook again. Every
// refusal is decided before anything held is touched, so the cache, the donor and the named-range
// slot stay as they were.
#include "sheets/model/edit_records.hpp"
#include "sheets/model/workbook.hpp"
#include "src/commands/sheets/workbook_cache.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::app::sheets_cache {

inline constexpr std::string_view kNoPathLabel = "(sem path)";

// The path text, or "(sem path)".
std::string_view path_label(const std::optional<std::string>& path);

// The texts the front end matches byte for byte.
std::string autosave_omitted_without_cache_message(std::string_view label);                          // BUG-394, autosave
std::string autosave_patch_without_rows_message(std::string_view label);                             // BUG-462, autosave
std::string patch_row_out_of_range_message(std::string_view aba, std::uint64_t index, std::uint64_t len);  // BUG-462
std::string patch_over_loaded_rows_message(std::string_view aba);                                    // BUG-462
std::string pristine_rows_missing_message(std::string_view label);                                   // ADR-069/BUG-448
std::string names_omitted_without_cache_message(std::string_view label);                             // ADR-069
std::string names_generation_missing_message(std::uint64_t generation, std::string_view path);      // BUG-503
std::string patch_without_rows_message(std::string_view aba, std::string_view label);               // BUG-394
// A row count no sheet can reach would make the row table take all memory.
std::string patch_too_long_message(std::string_view aba, std::uint64_t len, std::uint64_t max);

// (payload sheet index, reference sheet index).
using SheetPair = std::pair<std::size_t, std::size_t>;

// The first payload sheet named `aba`, paired with the reference sheet of its former tab name
// when it has one that the reference holds, else with the reference sheet of the same name.
std::expected<SheetPair, std::string> find_sheet_pair(const std::vector<sheets::Sheet>& payload,
                                                      const std::vector<sheets::Sheet>& reference, std::string_view aba,
                                                      std::string_view label);

// The largest `len` a patch may declare over rows that hold `held` rows.
std::uint64_t max_patch_len(std::size_t held);

// Checks the patch against rows that hold `held` rows (too long, then each index against `len`).
std::expected<void, std::string> check_row_patch(const sheets::AbaParcial& patch, std::size_t held);

// Resizes the rows to `len` and puts each edited row at its index, later entries winning. Shared
// rows are copied on this first write. Nothing changes when the patch is refused.
std::expected<void, std::string> apply_row_patch(sheets::RowList& rows, const sheets::AbaParcial& patch);

// Settles the payload's named ranges before a recalculation: taken from the slot of the declared
// generation, from the cached workbook, or from the names of the open; a full list gets the hidden
// names of the open back and, with a generation, becomes the slot's current list.
std::expected<void, std::string> complete_named_ranges(sheets::Workbook& workbook, const std::optional<std::string>& path,
                                                       bool omitted, std::uint64_t generation, WorkbookCache& cache);

// The payload of a recalculation with rows borrowed from the path's donor. Whatever way the
// recalculation ends, the destructor moves the borrowed rows (as edited) back into the donor and
// returns the donor to its slot, so the donor follows the edits without copying a row.
class LentWorkbook {
public:
    LentWorkbook(sheets::Workbook workbook, WorkbookCache& cache) : workbook(std::move(workbook)), cache_(&cache) {}
    LentWorkbook(LentWorkbook&& other) noexcept;
    LentWorkbook& operator=(LentWorkbook&&) = delete;
    LentWorkbook(const LentWorkbook&) = delete;
    LentWorkbook& operator=(const LentWorkbook&) = delete;
    ~LentWorkbook() { release(); }

    // Returns the rows and the donor now; later calls do nothing.
    void release();

    sheets::Workbook workbook;
    std::optional<sheets::Workbook> base;  // the donor whose rows were lent
    std::string path;
    std::vector<SheetPair> lent;
    // The rows came from a donor an earlier call left, so they carry every earlier edit.
    bool from_held_donor = false;
    // The base was built for this call: a refusal clears its slot rather than keep it.
    bool base_built_here = false;

private:
    WorkbookCache* cache_;
};

// Fills in the rows of the sheets named in `omitted` (their rows left out of the payload): moved
// from the path's donor, or shared from the cached workbook while another call holds the donor.
std::expected<LentWorkbook, std::string> lend_pristine_rows(sheets::Workbook workbook,
                                                            const std::optional<std::string>& path,
                                                            const std::vector<std::string>& omitted,
                                                            WorkbookCache& cache);

// Lays the row patches over the completed payload: rows reverted to the cached workbook's first,
// then the edited rows. Every patch is checked before the first one is applied.
std::expected<void, std::string> apply_row_patches(sheets::Workbook& workbook,
                                                   const std::vector<sheets::AbaParcial>& patches,
                                                   const sheets::Workbook* cached, std::string_view label);

}  // namespace ondrel::app::sheets_cache
