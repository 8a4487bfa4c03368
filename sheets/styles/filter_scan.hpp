#pragma once
// The auto filter handlers of the worksheet pass: the children of a filterColumn (values, custom
// conditions, top 10, dynamic, colour and icon filters) read into the current filter column.
#include "core/xml/reader.hpp"
#include "sheets/model/filter.hpp"

#include <optional>
#include <string_view>

namespace ondrel::sheets::styles {

struct FilterScan {
    std::optional<FilterColumn> column;
    bool in_column = false;
};

// A child of a filterColumn; false when the element is none of them.
bool filter_child(const xml::Event& tag, std::string_view name, FilterScan& f);

}  // namespace ondrel::sheets::styles
