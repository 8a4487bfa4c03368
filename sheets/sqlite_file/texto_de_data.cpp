#include "sheets/sqlite_file/texto_de_data.hpp"

#include <algorithm>

namespace ondrel::sheets::sqlite_file {

namespace {

bool so_digitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int valor_dos_digitos(std::string_view s) {
    int n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::optional<time::CivilDate> data_do_texto(std::string_view s) {
    if (s.size() < 10 || !so_digitos(s.substr(0, 4)) || s[4] != '-' || !so_digitos(s.substr(5, 2)) || s[7] != '-' ||
        !so_digitos(s.substr(8, 2))) {
        return std::nullopt;
    }
    const time::CivilDate d{valor_dos_digitos(s.substr(0, 4)), static_cast<std::uint32_t>(valor_dos_digitos(s.substr(5, 2))),
                            static_cast<std::uint32_t>(valor_dos_digitos(s.substr(8, 2)))};
    if (!time::is_valid_date(d)) return std::nullopt;
    return d;
}

std::optional<HoraDoDia> hora_do_texto(std::string_view s, bool segundo_bissexto) {
    if (s.size() != 8 || !so_digitos(s.substr(0, 2)) || s[2] != ':' || !so_digitos(s.substr(3, 2)) || s[5] != ':' ||
        !so_digitos(s.substr(6, 2))) {
        return std::nullopt;
    }
    const HoraDoDia h{valor_dos_digitos(s.substr(0, 2)), valor_dos_digitos(s.substr(3, 2)), valor_dos_digitos(s.substr(6, 2))};
    if (h.hora > 23 || h.minuto > 59 || h.segundo > (segundo_bissexto ? 60 : 59)) return std::nullopt;
    return h;
}

}  // namespace ondrel::sheets::sqlite_file
