// Orderings of the word-processor component: the key comparisons behind the sorts in
// orderings.hpp.
#include "docs/orderings.hpp"

#include <cstring>
#include <limits>

namespace ondrel::docs {

std::strong_ordering compare_text(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned char, which is the byte order of UTF-8.
    if (common > 0) {
        const int c = std::memcmp(a.data(), b.data(), common);
        if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.size() <=> b.size();
}

std::strong_ordering compare_total(double a, double b) { return std::strong_order(a, b); }

RelationshipIdKey relationship_id_key(std::string_view id) {
    std::size_t digits_start = id.size();
    while (digits_start > 0 && id[digits_start - 1] >= '0' && id[digits_start - 1] <= '9') {
        --digits_start;
    }
    RelationshipIdKey key{id.substr(0, digits_start), 0};
    std::uint64_t number = 0;
    for (const char c : id.substr(digits_start)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return key;
        number = number * 10 + digit;
    }
    key.number = number;
    return key;
}

std::strong_ordering compare_relationship_ids(std::string_view a, std::string_view b) {
    const RelationshipIdKey ka = relationship_id_key(a);
    const RelationshipIdKey kb = relationship_id_key(b);
    if (const auto by_text = compare_text(ka.text, kb.text); by_text != 0) return by_text;
    return ka.number <=> kb.number;
}

void order_numbering(std::vector<std::pair<std::uint64_t, std::vector<NumberingLevel>>>& list) {
    stable_order(list, [](const auto& a, const auto& b) { return a.first < b.first; });
}

void order_custom_xml_entries(std::vector<CustomXmlEntry>& entries) {
    order_by_text(entries, [](const CustomXmlEntry& e) -> std::string_view { return e.path; });
}

void order_format_change_anchors(std::vector<FormatChangeAnchor>& anchors) {
    stable_order(anchors, [](const FormatChangeAnchor& a, const FormatChangeAnchor& b) {
        return a.run_index.value_or(0) < b.run_index.value_or(0);
    });
}

void order_coordinates(std::vector<double>& coordinates) {
    order_by_coordinate(coordinates, [](double c) { return c; });
}

}  // namespace ondrel::docs
