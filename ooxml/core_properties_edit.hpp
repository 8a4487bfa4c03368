#pragma once
// The descriptive document properties that a save writes into docProps/core.xml. Shared by the
// three editors (the workbook carries one as `core_properties`).
#include <optional>
#include <string>

namespace ondrel::ooxml {

struct CorePropertiesEdit {
    std::optional<std::string> title;
    std::optional<std::string> creator;
    std::optional<std::string> subject;
    std::optional<std::string> keywords;
    std::optional<std::string> description;
    bool operator==(const CorePropertiesEdit&) const = default;
};

}  // namespace ondrel::ooxml
