// The JSON and MessagePack form of notes, threaded comments and the persons who write them: one
// descriptor line per key, in key order.
//
// A note's formatted markup stays in the back end. The author of a note or a message is always
// written, possibly empty; the date of a message is text carried unchanged.
#include "serde/dsl.hpp"
#include "sheets/model/table_comment.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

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
