#include "sheets/sqlite_file/pasta_do_app.hpp"

#include <system_error>

namespace ondrel::sheets::sqlite_file {

bool dentro_da_pasta(const std::filesystem::path& pasta, const std::filesystem::path& arquivo) {
    std::error_code ec;
    const std::filesystem::path canonica_da_pasta = std::filesystem::canonical(pasta, ec);
    if (ec) return false;
    const std::filesystem::path canonico_do_arquivo = std::filesystem::canonical(arquivo, ec);
    if (ec) return false;
    auto parte_do_arquivo = canonico_do_arquivo.begin();
    for (const std::filesystem::path& parte : canonica_da_pasta) {
        // A canonical folder never ends in a separator, but a root's empty last name is skipped.
        if (parte.empty()) continue;
        if (parte_do_arquivo == canonico_do_arquivo.end() || *parte_do_arquivo != parte) return false;
        ++parte_do_arquivo;
    }
    return true;
}

}  // namespace ondrel::sheets::sqlite_file
