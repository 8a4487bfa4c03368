#pragma once
// Records with every field set, built by the JSON tests of their own families and shared with the
// whole-workbook round trip, which nests them all in one workbook.
#include "sheets/model/chart.hpp"
#include "sheets/model/conditional_format.hpp"
#include "sheets/model/data_source.hpp"
#include "sheets/model/filter.hpp"
#include "sheets/model/format.hpp"
#include "sheets/model/page.hpp"
#include "sheets/model/pivot.hpp"

namespace ondrel::sheets::testing_serde {

CfFormat every_cf_format_field();           // conditional_format_serde_test.cpp
FilterColumn every_column_field();          // filter_serde_test.cpp
DataValidation every_validation_field();    // filter_serde_test.cpp
SheetProtectionFlags every_flag();          // protection_serde_test.cpp
PageSetup every_setting();                  // page_setup_serde_test.cpp
SheetsChart every_chart_field();            // chart_serde_test.cpp
SheetDrawingObject every_drawing_field();   // chart_serde_test.cpp
PivotRefreshLayout every_refresh_layout_field();  // pivot_serde_test.cpp
PivotModel every_model_field();             // pivot_serde_test.cpp
PivotLayoutSnapshot every_layout_field();   // pivot_serde_test.cpp
ExternalLink every_link_field();            // data_source_serde_test.cpp
CellFormat every_format_field();            // format_serde_test.cpp
CellBorders every_border_field();           // format_serde_test.cpp

}  // namespace ondrel::sheets::testing_serde
