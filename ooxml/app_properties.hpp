#pragma once
// The extended-properties part "docProps/app.xml": every save stamps it with the application's
// name and version and the statistics the editor knows (text counts for the word processor,
// slide counts for the presentation editor, none for the workbook).
//
//   auto saved = ooxml::write_app_properties(package, ooxml::compute_text_statistics(text));
//   if (!saved) log the warning and keep `package`;
//
// An existing part keeps everything it holds apart from the properties given; a package without
// the part gets a new one, with its relationship and content-type override.
#include "core/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::time {
class Clock;
}
namespace ondrel::xml {
class Writer;
}

namespace ondrel::ooxml {

inline constexpr std::string_view kApplicationName = "Ondrel";
inline constexpr std::string_view kApplicationVersion = "0.14.0";

// Absent counts are neither written nor changed.
struct AppProperties {
    std::optional<std::uint64_t> pages;
    std::optional<std::uint64_t> words;
    std::optional<std::uint64_t> characters;
    std::optional<std::uint64_t> characters_with_spaces;
    std::optional<std::uint64_t> lines;
    std::optional<std::uint64_t> paragraphs;
    std::optional<std::uint64_t> slides;
    std::optional<std::uint64_t> notes;
    std::optional<std::uint64_t> hidden_slides;
    std::optional<std::uint64_t> total_time;
    bool operator==(const AppProperties&) const = default;
};

// Application, AppVersion, then the ten counts in the order of AppProperties.
inline constexpr std::size_t kAppPropertyCount = 12;
inline constexpr std::array<std::string_view, kAppPropertyCount> kAppPropertyNames = {
    "Application", "AppVersion", "Pages", "Words", "Characters", "CharactersWithSpaces",
    "Lines", "Paragraphs", "Slides", "Notes", "HiddenSlides", "TotalTime"};

struct AppPropertiesError {
    enum class Kind { PackageOpen, XmlParse, XmlWrite, ZipIo, Zip };
    Kind kind;
    std::string detail;  // the inner error's text

    std::string message() const;
    bool operator==(const AppPropertiesError&) const = default;
};

// Words, Characters, CharactersWithSpaces and Paragraphs of a text with one line per paragraph.
AppProperties compute_text_statistics(std::string_view text);

// The text written for property `index`, or none when its count is absent.
std::optional<std::string> app_property_value(std::size_t index, const AppProperties& props);

void append_missing_app_properties(xml::Writer& out, const std::array<bool, kAppPropertyCount>& seen,
                                   const AppProperties& props);

Result<std::string, AppPropertiesError> rewrite_app_xml(std::string_view part, const AppProperties& props);

// The package with its app.xml written; a copy of the input when the part exists and comes out
// unchanged. The clock gives the entries' modification time when the package is rebuilt.
Result<std::string, AppPropertiesError> write_app_properties(std::string_view package, const AppProperties& props,
                                                             const time::Clock& clock);
Result<std::string, AppPropertiesError> write_app_properties(std::string_view package, const AppProperties& props);

}  // namespace ondrel::ooxml
