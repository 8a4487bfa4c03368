#pragma once
// The orderings that the word-processor component sorts by. All of them are stable (equal keys
// keep their input order), sort in place with scratch space of at most the list's length, compare
// floating-point keys in IEEE 754 total order (so no NaN makes an order fail or depend on chance)
// and text keys byte by byte on their UTF-8 form, a prefix first.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "docs/model/document.hpp"
#include "docs/model/styles.hpp"

namespace ondrel::docs {

// Byte-by-byte comparison of two UTF-8 texts; a shorter text that is a prefix of a longer one
// comes first.
std::strong_ordering compare_text(std::string_view a, std::string_view b);

// IEEE 754 total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::strong_ordering compare_total(double a, double b);

// A relationship id split into its text before the trailing decimal digits and the number those
// digits form ("rId12" is ("rId", 12)). No trailing digits, or digits that do not fit in 64 bits,
// give the number 0; an element without an Id passes the empty text.
struct RelationshipIdKey {
    std::string_view text;
    std::uint64_t number = 0;
};
RelationshipIdKey relationship_id_key(std::string_view id);

// Text part ascending by bytes, then the number ascending: rId2 before rId10.
std::strong_ordering compare_relationship_ids(std::string_view a, std::string_view b);

// Stable in-place sort by a strict weak "less"; lists of fewer than two elements stay as they are.
template <class T, class Less>
void stable_order(std::vector<T>& list, Less less) {
    if (list.size() < 2) return;
    std::stable_sort(list.begin(), list.end(), less);
}

// Relationship parts of the word/ folder: the one belonging to exactly "word/document.xml" goes
// last (its relationships then win when the tables are merged in this order); the others keep
// their order. `part_name` gives the name of the part an element belongs to.
template <class T, class PartName>
void order_relationship_parts(std::vector<T>& parts, PartName part_name) {
    stable_order(parts, [&](const T& a, const T& b) {
        return part_name(a) != "word/document.xml" && part_name(b) == "word/document.xml";
    });
}

// Numbering instances (w:numId and its levels), by id ascending.
void order_numbering(std::vector<std::pair<std::uint64_t, std::vector<NumberingLevel>>>& list);

// Custom XML entries, by path in byte order.
void order_custom_xml_entries(std::vector<CustomXmlEntry>& entries);

// Content-control records: position largest first; for equal positions, raw index largest first.
template <class T, class Position, class RawIndex>
void order_content_control_records(std::vector<T>& records, Position position,
                                   RawIndex raw_index) {
    stable_order(records, [&](const T& a, const T& b) {
        if (position(a) != position(b)) return position(a) > position(b);
        return raw_index(a) > raw_index(b);
    });
}

// Relationship elements of a relationships part, by their Id (see compare_relationship_ids).
template <class T, class Id>
void order_relationship_elements(std::vector<T>& elements, Id id) {
    stable_order(elements, [&](const T& a, const T& b) {
        return compare_relationship_ids(id(a), id(b)) < 0;
    });
}

// Children of a property element, by the place of their name in a pass's order table.
template <class T, class Place>
void order_property_children(std::vector<T>& children, Place place) {
    stable_order(children, [&](const T& a, const T& b) { return place(a) < place(b); });
}

// Formatting-change anchors of one paragraph, by run_index ascending; absent counts as 0.
void order_format_change_anchors(std::vector<FormatChangeAnchor>& anchors);

// Plain coordinate lists, ascending in total order.
void order_coordinates(std::vector<double>& coordinates);

// Positioned items by one coordinate ascending (total order).
template <class T, class Coordinate>
void order_by_coordinate(std::vector<T>& items, Coordinate coordinate) {
    stable_order(items, [&](const T& a, const T& b) {
        return compare_total(coordinate(a), coordinate(b)) < 0;
    });
}

// Items on one line: vertical coordinate first, horizontal second (both total order).
template <class T, class Y, class X>
void order_line_items(std::vector<T>& items, Y y, X x) {
    stable_order(items, [&](const T& a, const T& b) {
        const auto by_y = compare_total(y(a), y(b));
        if (by_y != 0) return by_y < 0;
        return compare_total(x(a), x(b)) < 0;
    });
}

// Records keyed by text, ascending by bytes.
template <class T, class Text>
void order_by_text(std::vector<T>& items, Text text) {
    stable_order(items, [&](const T& a, const T& b) { return compare_text(text(a), text(b)) < 0; });
}

// Grammar findings with two positions: the first ascending, then the second descending.
template <class T, class First, class Second>
void order_findings(std::vector<T>& findings, First first, Second second) {
    stable_order(findings, [&](const T& a, const T& b) {
        if (first(a) != first(b)) return first(a) < first(b);
        return second(a) > second(b);
    });
}

}  // namespace ondrel::docs
