// The JSON and MessagePack form of the protection records: one descriptor line per key, in key
// order.
//
// The verifier texts pass through unchanged. The two selection flags of a sheet default to true
// and are always written with `sheet`; the workbook's locks are written only when set. Each action
// flag keeps three states, so a flags record read and written again keeps exactly its keys, and a
// present record with no flag set is written as {}.
#include "serde/dsl.hpp"
#include "sheets/model/page.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const SheetProtectionFlags*) {
    static const auto codec = record<SheetProtectionFlags>("SheetProtectionFlags")
                                  .field("format_cells", &SheetProtectionFlags::format_cells, if_set)
                                  .field("format_columns", &SheetProtectionFlags::format_columns, if_set)
                                  .field("format_rows", &SheetProtectionFlags::format_rows, if_set)
                                  .field("insert_columns", &SheetProtectionFlags::insert_columns, if_set)
                                  .field("insert_rows", &SheetProtectionFlags::insert_rows, if_set)
                                  .field("insert_hyperlinks", &SheetProtectionFlags::insert_hyperlinks, if_set)
                                  .field("delete_columns", &SheetProtectionFlags::delete_columns, if_set)
                                  .field("delete_rows", &SheetProtectionFlags::delete_rows, if_set)
                                  .field("sort", &SheetProtectionFlags::sort, if_set)
                                  .field("auto_filter", &SheetProtectionFlags::auto_filter, if_set)
                                  .field("pivot_tables", &SheetProtectionFlags::pivot_tables, if_set)
                                  .field("objects", &SheetProtectionFlags::objects, if_set)
                                  .field("scenarios", &SheetProtectionFlags::scenarios, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SheetProtection*) {
    static const auto codec =
        record<SheetProtection>("SheetProtection")
            .field("sheet", &SheetProtection::sheet)
            .field("allow_select_locked_cells", &SheetProtection::allow_select_locked_cells, defaulted)
            .field("allow_select_unlocked_cells", &SheetProtection::allow_select_unlocked_cells, defaulted)
            .field("password_hash", &SheetProtection::password_hash, if_set)
            .field("algorithm_name", &SheetProtection::algorithm_name, if_set)
            .field("salt_value", &SheetProtection::salt_value, if_set)
            .field("hash_value", &SheetProtection::hash_value, if_set)
            .field("spin_count", &SheetProtection::spin_count, if_set)
            .field("flags", &SheetProtection::flags, if_set);
    return codec;
}

const serde::Codec& serde_codec(const WorkbookProtection*) {
    static const auto codec = record<WorkbookProtection>("WorkbookProtection")
                                  .field("lock_structure", &WorkbookProtection::lock_structure, if_true)
                                  .field("lock_windows", &WorkbookProtection::lock_windows, if_true)
                                  .field("lock_revision", &WorkbookProtection::lock_revision, if_true)
                                  .field("password_hash", &WorkbookProtection::password_hash, if_set)
                                  .field("algorithm_name", &WorkbookProtection::algorithm_name, if_set)
                                  .field("salt_value", &WorkbookProtection::salt_value, if_set)
                                  .field("hash_value", &WorkbookProtection::hash_value, if_set)
                                  .field("spin_count", &WorkbookProtection::spin_count, if_set);
    return codec;
}

}  // namespace ondrel::sheets
