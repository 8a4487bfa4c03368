#pragma once
// Attribute access for the spreadsheet readers, under the one rule of read_attr
// (sheets/xml_entities.hpp): names compared by their local part (a namespace prefix is ignored),
// the first occurrence of a name counting, values decoded with entities and character references
// resolved. The raw forms below serve the loops that decode values themselves.
#include "core/xml/reader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

// The raw (escaped) value of the first well-formed attribute with that local name.
std::optional<std::string_view> raw_attr(const xml::Event& tag, std::string_view local);

// Raw value decoded by unescape_xml: none when it is not valid UTF-8.
std::optional<std::string> decode_attr_value(std::string_view raw);

// One pass over the attributes for the elements met by the thousand (cells, rows, cell formats):
// calls visit(qualified name, raw value) for each well-formed attribute, in order, until it
// returns false. Malformed
// attributes are passed over as xml::AttributeCursor passes them; this walk is that cursor's,
// inlined, because a worksheet's cells make it the hottest loop of the formatting read.
template <class Visit>
void visit_qualified_raw_attrs(const xml::Event& tag, Visit visit) {
    const std::string_view area = tag.body;
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t pos = 0;
    const std::size_t n = area.size();
    for (;;) {
        while (pos < n && space(area[pos])) ++pos;
        if (pos >= n) return;
        const std::size_t name_start = pos;
        while (pos < n && !space(area[pos]) && area[pos] != '=') ++pos;
        if (pos == name_start) {
            ++pos;
            continue;
        }
        const std::string_view name = area.substr(name_start, pos - name_start);
        std::size_t i = pos;
        while (i < n && space(area[i])) ++i;
        if (i >= n || area[i] != '=') {
            pos = i;
            continue;
        }
        ++i;
        while (i < n && space(area[i])) ++i;
        const char quote = i < n ? area[i] : '\0';
        if (quote != '"' && quote != '\'') {
            while (i < n && !space(area[i])) ++i;
            pos = i;
            continue;
        }
        // Values here are a few bytes long: a plain loop beats a call to memchr for each one.
        std::size_t close = i + 1;
        while (close < n && area[close] != quote) ++close;
        if (close >= n) return;
        pos = close + 1;
        if (!visit(name, area.substr(i + 1, close - i - 1))) return;
    }
}

// The same walk with each name cut to its local part; visit returns nothing and sees every
// attribute.
template <class Visit>
void visit_raw_attrs(const xml::Event& tag, Visit visit) {
    visit_qualified_raw_attrs(tag, [&](std::string_view name, std::string_view value) {
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        visit(name, value);
        return true;
    });
}

// Entry i is the raw value of the first attribute whose local name is names[i].
template <std::size_t N>
std::array<std::optional<std::string_view>, N> raw_attrs(const xml::Event& tag,
                                                         const std::array<std::string_view, N>& names) {
    std::array<std::optional<std::string_view>, N> out;
    visit_raw_attrs(tag, [&](std::string_view name, std::string_view value) {
        for (std::size_t k = 0; k < N; ++k) {
            if (names[k] == name && !out[k]) out[k] = value;
        }
    });
    return out;
}

// read_attr: a value that is not UTF-8 reads as the empty text.
std::optional<std::string> attr_text(const xml::Event& tag, std::string_view local);

// attr_text read as a whole number or a float (decimal.hpp); none when absent or unparsable.
std::optional<std::uint32_t> attr_u32(const xml::Event& tag, std::string_view local);
std::optional<double> attr_f64(const xml::Event& tag, std::string_view local);

}  // namespace ondrel::sheets::detail
