#pragma once
// The fixed-width date and time texts a database stores and the sheet shows: "AAAA-MM-DD" and
// "HH:MM:SS", digits only, checked against the calendar.
#include "core/time/civil.hpp"

#include <optional>
#include <string_view>

namespace ondrel::sheets::sqlite_file {

struct HoraDoDia {
    int hora = 0;
    int minuto = 0;
    int segundo = 0;
};

// The date in the first ten bytes of the text, when they are "AAAA-MM-DD" and a real date.
std::optional<time::CivilDate> data_do_texto(std::string_view texto);
// The time of day in a text of exactly "HH:MM:SS"; `segundo_bissexto` accepts a 60th second.
std::optional<HoraDoDia> hora_do_texto(std::string_view texto, bool segundo_bissexto = false);

}  // namespace ondrel::sheets::sqlite_file
