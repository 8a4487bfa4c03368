// The JSON and MessagePack form of tables, notes, threaded comments and the persons who write
// them: one descriptor line per key, in key order.
//
// A table's part and relationships as read stay in the back end, so a table read from JSON has
// them empty and the save path writes a new part. `has_header_row` defaults to true and is always
// written, so that the reader's default never decides what a written table means; the four style
// flags are always written too.
// A note's formatted markup stays in the back end. The author of a note or a message is always
// written, possibly empty; the date of a message is text carried unchanged.
#include "serde/dsl.hpp"
#include "sheets/model/table_comment.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const TableStyleInfo*) {
    static const auto codec = record<TableStyleInfo>("TableStyleInfo")
                                  .field("name", &TableStyleInfo::name, if_set)
                                  .field("show_row_stripes", &TableStyleInfo::show_row_stripes, defaulted)
                                  .field("show_column_stripes", &TableStyleInfo::show_column_stripes, defaulted)
                                  .field("show_first_column", &TableStyleInfo::show_first_column, defaulted)
                                  .field("show_last_column", &TableStyleInfo::show_last_column, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const SheetsTable*) {
    static const auto codec = record<SheetsTable>("SheetsTable")
                                  .field("name", &SheetsTable::name, if_not_empty)
                                  .field("display_name", &SheetsTable::display_name, if_not_empty)
                                  .field("range", &SheetsTable::range, if_not_empty)
                                  .field("columns", &SheetsTable::columns, if_not_empty)
                                  .field("style", &SheetsTable::style, if_set)
                                  .field("has_header_row", &SheetsTable::has_header_row, defaulted)
                                  .field("has_totals_row", &SheetsTable::has_totals_row, if_true);
    return codec;
}

const serde::Codec& serde_codec(const CellComment*) {
    static const auto codec = record<CellComment>("CellComment")
                                  .field("row", &CellComment::row)
                                  .field("col", &CellComment::col)
                                  .field("text", &CellComment::text)
                                  .field("author", &CellComment::author, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ThreadedComment*) {
    static const auto codec = record<ThreadedComment>("ThreadedComment")
                                  .field("id", &ThreadedComment::id)
                                  .field("row", &ThreadedComment::row)
                                  .field("col", &ThreadedComment::col)
                                  .field("parent_id", &ThreadedComment::parent_id, if_set)
                                  .field("person_id", &ThreadedComment::person_id)
                                  .field("author", &ThreadedComment::author, defaulted)
                                  .field("date", &ThreadedComment::date, if_set)
                                  .field("text", &ThreadedComment::text)
                                  .field("done", &ThreadedComment::done, if_true)
                                  .field("deleted", &ThreadedComment::deleted, if_true);
    return codec;
}

const serde::Codec& serde_codec(const Person*) {
    static const auto codec = record<Person>("Person")
                                  .field("id", &Person::id)
                                  .field("display_name", &Person::display_name)
                                  .field("user_id", &Person::user_id, if_set)
                                  .field("provider_id", &Person::provider_id, if_set);
    return codec;
}

}  // namespace ondrel::sheets
