// Paragraph ids of a package; see para_ids.hpp.
#include "docs/package/para_ids.hpp"

#include <optional>

#include "core/text/utf8.hpp"

namespace ondrel::docs {
namespace {

std::optional<std::uint32_t> parse_hex32(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void collect_para_ids(std::unordered_set<std::uint32_t>& ids, std::string_view part_bytes) {
    constexpr std::string_view kPattern = "w14:paraId=\"";
    for (std::size_t at = part_bytes.find(kPattern); at != std::string_view::npos; at = part_bytes.find(kPattern, at)) {
        const std::size_t start = at + kPattern.size();
        const std::size_t end = part_bytes.find('"', start);
        if (end == std::string_view::npos) return;
        const std::string_view value = part_bytes.substr(start, end - start);
        if (text::is_valid_utf8(value)) {
            if (const auto id = parse_hex32(value)) ids.insert(*id);
        }
        at = end + 1;
    }
}

}  // namespace ondrel::docs
