#pragma once
// Tables (list objects), legacy notes, threaded comments and their persons.
#include "serde/fwd.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets {

using Bytes = std::vector<std::uint8_t>;

struct TableStyleInfo {
    std::optional<std::string> name;
    bool show_row_stripes = false;
    bool show_column_stripes = false;
    bool show_first_column = false;
    bool show_last_column = false;
    bool operator==(const TableStyleInfo&) const = default;
};

struct SheetsTable {
    std::string name;
    std::string display_name;  // the reference name when not empty, else `name`
    std::string range;         // A1 range of the whole table, header and totals rows included
    std::vector<std::string> columns;
    std::optional<TableStyleInfo> style;
    bool has_header_row = true;
    bool has_totals_row = false;
    // In memory only: the table part and its relationships part as read. An empty `raw_xml`
    // means the table was made in the application and the save path writes a new part.
    Bytes raw_xml;
    Bytes raw_rels_xml;
    bool operator==(const SheetsTable&) const = default;
};

struct CellComment {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::string text;
    std::string author;
    // In memory only: the raw inner markup of the note's text when it carries run formatting.
    std::optional<std::string> rich_text_xml;
    bool operator==(const CellComment&) const = default;
};

struct ThreadedComment {
    std::string id;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::optional<std::string> parent_id;  // absent on the first message of a thread
    std::string person_id;
    std::string author;
    std::optional<std::string> date;
    std::string text;
    bool done = false;
    bool deleted = false;
    bool operator==(const ThreadedComment&) const = default;
};

struct Person {
    std::string id;
    std::string display_name;
    std::optional<std::string> user_id;
    std::optional<std::string> provider_id;
    bool operator==(const Person&) const = default;
};

// How tables, notes, threaded comments and persons travel as JSON and MessagePack
// (table_comment_serde.cpp).
const serde::Codec& serde_codec(const TableStyleInfo*);
const serde::Codec& serde_codec(const SheetsTable*);
const serde::Codec& serde_codec(const CellComment*);
const serde::Codec& serde_codec(const ThreadedComment*);
const serde::Codec& serde_codec(const Person*);

}  // namespace ondrel::sheets
