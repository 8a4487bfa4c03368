#pragma once
// Three small file operations of the diagnostics view and the cache reset: the last lines of the
// application's log files, how many lines they hold, and emptying a folder of its files.
//
// Log files are the entries of the log folder whose names are valid UTF-8 and begin with
// "ondrel.log" (the daily files "ondrel.log.YYYY-MM-DD", so that name order is date order); a
// line ends at "\n", a "\r" just before it is dropped, and text after the last "\n" is a line
// when it is not empty. A file that cannot be read or is not valid UTF-8 contributes nothing.
//
// The log folder is never pruned, so reading it whole could take any amount of memory: the line
// reader starts from the newest file, reads each from its end, and stops once it has the lines
// asked for or has read kLogReadBudget bytes; the counter streams each file in blocks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/result.hpp"

namespace ondrel::app::atualizacao {

inline constexpr std::uint64_t kLogReadBudget = 16ull << 20;

// The last `n` lines of the log files, oldest first (n = 0: as many as the budget allows). A
// missing folder gives none; a folder that cannot be listed is the error.
Result<std::vector<std::string>, std::error_code> ler_linhas_recentes_dos_logs(const std::filesystem::path& folder,
                                                                               std::uint64_t n,
                                                                               std::uint64_t budget = kLogReadBudget);

// The number of lines of all log files, saturating at the largest 64-bit value.
Result<std::uint64_t, std::error_code> contar_linhas_dos_logs(const std::filesystem::path& folder);

// Deletes the regular files and the links lying directly in the folder; folders and their contents
// stay, a failed deletion is skipped. No link is ever followed: a link is removed itself, and a
// link in place of the folder is removed instead of emptying what it points at. Returns how many
// entries were deleted.
Result<std::uint64_t, std::error_code> apagar_arquivos_da_pasta(const std::filesystem::path& folder);

}  // namespace ondrel::app::atualizacao
