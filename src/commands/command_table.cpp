#include "src/commands/command_table.hpp"

#include <cstring>

namespace ondrel::app::commands {
namespace {

// first[n] .. first[n + 1] are the rows whose names are n bytes long.
struct LengthIndex {
    std::array<uint16_t, kLongestCommand + 2> first{};
};

LengthIndex build_index() {
    LengthIndex index;
    std::size_t row = 0;
    for (std::size_t n = 0; n <= kLongestCommand + 1; ++n) {
        while (row < kCommandRows.size() && kCommandRows[row].name.size() < n) ++row;
        index.first[n] = static_cast<uint16_t>(row);
    }
    return index;
}

}  // namespace

std::optional<std::size_t> find_command(std::string_view name) {
    static const LengthIndex index = build_index();
    const std::size_t n = name.size();
    if (n < kShortestCommand || n > kLongestCommand) return std::nullopt;
    for (std::size_t row = index.first[n]; row < index.first[n + 1]; ++row) {
        if (std::memcmp(kCommandRows[row].name.data(), name.data(), n) == 0) return row;
    }
    return std::nullopt;
}

}  // namespace ondrel::app::commands
