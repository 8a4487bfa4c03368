#include "render/presets/operand_builders.hpp"

#include <string>

#include "core/text/utf8.hpp"
#include "render/geometry/decimal_number.hpp"

namespace ondrel::render {

GeomValue value_from_text(std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    if (const auto number = parse_decimal_number(trimmed)) return *number;
    return std::string(trimmed);
}

GeomPoint point_from_texts(std::string_view x, std::string_view y) {
    return {value_from_text(x), value_from_text(y)};
}

PathCommand arc_from_texts(std::string_view wr, std::string_view hr, std::string_view st_ang,
                           std::string_view sw_ang) {
    return path_command::ArcTo{value_from_text(wr), value_from_text(hr), value_from_text(st_ang),
                               value_from_text(sw_ang)};
}

namespace {

path_command::MoveTo cloud_move(double x, double y) { return {{x, y}}; }
path_command::ArcTo cloud_arc(double wr, double hr, double st, double sw) { return {wr, hr, st, sw}; }

}  // namespace

std::vector<PathCommand> cloud_outline_commands() {
    return {
        cloud_move(3900, 14370),
        cloud_arc(6753, 9190, -11429249, 7426832),
        cloud_arc(5333, 7267, -8646143, 5396714),
        cloud_arc(4365, 5945, -8748475, 5983381),
        cloud_arc(4857, 6595, -7859164, 7034504),
        cloud_arc(5333, 7273, -4722533, 6541615),
        cloud_arc(6775, 9220, -2776035, 7816140),
        cloud_arc(5785, 7867, 37501, 6842000),
        cloud_arc(6752, 9215, 1347096, 6910353),
        cloud_arc(7720, 10543, 3974558, 4542661),
        cloud_arc(4360, 5918, -16496525, 8804134),
        cloud_arc(4345, 5945, -14809710, 9151131),
        path_command::Close{},
    };
}

std::vector<PathCommand> cloud_inner_arcs_commands() {
    return {
        cloud_move(4693, 26177),  cloud_arc(4345, 5945, 5204520, 1585770),
        cloud_move(6928, 34899),  cloud_arc(4360, 5918, 4416628, 686848),
        cloud_move(16478, 39090), cloud_arc(6752, 9215, 8257449, 844866),
        cloud_move(28827, 34751), cloud_arc(6752, 9215, 387196, 959901),
        cloud_move(34129, 22954), cloud_arc(5785, 7867, -4217541, 4255042),
        cloud_move(41798, 15354), cloud_arc(5333, 7273, 1819082, 1665090),
        cloud_move(38324, 5426),  cloud_arc(4857, 6595, -824660, 891534),
        cloud_move(29078, 3952),  cloud_arc(4857, 6595, -8950887, 1091722),
        cloud_move(22141, 4720),  cloud_arc(4365, 5945, -9809656, 1061181),
        cloud_move(14000, 5192),  cloud_arc(6753, 9190, -4002417, 739161),
        cloud_move(4127, 15789),  cloud_arc(6753, 9190, 9459261, 711490),
    };
}

}  // namespace ondrel::render
