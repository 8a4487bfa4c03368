// The JSON and MessagePack form of what-if data tables and of links to other workbooks with the
// cell values cached for them: one descriptor line per key, in key order.
//
// A link's texts are written only when not empty, and an absent one reads as empty: the file
// format has no difference between the two.
#include "serde/dsl.hpp"
#include "sheets/model/data_source.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const DataTable*) {
    static const auto codec = record<DataTable>("DataTable")
                                  .field("sheet", &DataTable::sheet)
                                  .field("range", &DataTable::range)
                                  .field("dt2d", &DataTable::dt2d, if_true)
                                  .field("dtr", &DataTable::dtr, if_true)
                                  .field("r1", &DataTable::r1)
                                  .field("r2", &DataTable::r2, if_set)
                                  .field("del1", &DataTable::del1, if_true)
                                  .field("del2", &DataTable::del2, if_true);
    return codec;
}

const serde::Codec& serde_codec(const ExternalCachedCell*) {
    static const auto codec = record<ExternalCachedCell>("ExternalCachedCell")
                                  .field("row", &ExternalCachedCell::row)
                                  .field("col", &ExternalCachedCell::col)
                                  .field("value", &ExternalCachedCell::value);
    return codec;
}

const serde::Codec& serde_codec(const ExternalSheetCache*) {
    static const auto codec = record<ExternalSheetCache>("ExternalSheetCache")
                                  .field("name", &ExternalSheetCache::name)
                                  .field("cells", &ExternalSheetCache::cells, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const ExternalLink*) {
    static const auto codec = record<ExternalLink>("ExternalLink")
                                  .field("index", &ExternalLink::index)
                                  .field("target", &ExternalLink::target, if_not_empty)
                                  .field("path", &ExternalLink::path, if_not_empty)
                                  .field("file_name", &ExternalLink::file_name, if_not_empty)
                                  .field("sheets", &ExternalLink::sheets, if_not_empty);
    return codec;
}

}  // namespace ondrel::sheets
