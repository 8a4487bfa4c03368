#pragma once
// Whether a file lies inside a folder as the file system resolves both (links followed): the
// application's own data folder holds its private databases, which no workbook or query may open.
#include <filesystem>

namespace ondrel::sheets::sqlite_file {

// Both paths made canonical and compared name by name, so /dados/app holds /dados/app/x.db but
// not /dados/app2/x.db; the folder itself counts as inside. A path that cannot be resolved (it
// does not exist, access is refused) is not inside.
bool dentro_da_pasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo);

}  // namespace ondrel::sheets::sqlite_file
