#pragma once
// The core-properties part "docProps/core.xml" on save: every save stamps `modified` with the
// current UTC time, `lastModifiedBy` with the author (when there is one) and `revision` with the
// stored count plus one, adding no element the part lacks. The scrub reports seven identifying
// fields and, when asked, empties some of them (removal of personal data); a removed revision
// loses its element, since readers take an empty one for a malformed number.
//
//   auto saved = ooxml::update_core_properties(package, author);   // copy of input when unchanged
//   auto scrub = ooxml::scrub_core_properties(package, {true, true, true});
//
// Elements are recognised by local name, whatever their prefix. Everything not replaced keeps
// its bytes; replaced texts are escaped, with characters XML forbids removed.
#include "core/result.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::time {
class Clock;
}

namespace ondrel::ooxml {

// The package part that holds the core properties.
inline constexpr std::string_view kCorePropertiesPart = "docProps/core.xml";

struct CorePropertiesError {
    enum class Kind { PackageOpen, XmlParse, XmlWrite, ZipIo, Zip };
    Kind kind;
    std::string detail;

    std::string message() const;
    bool operator==(const CorePropertiesError&) const = default;
};

// Unescaped and trimmed texts; a field is absent when its element is missing or blank.
struct CorePropertiesReport {
    std::optional<std::string> creator;
    std::optional<std::string> last_modified_by;
    std::optional<std::string> title;
    std::optional<std::string> subject;
    std::optional<std::string> keywords;
    std::optional<std::string> description;
    std::optional<std::string> revision;
    bool operator==(const CorePropertiesReport&) const = default;
};

struct ScrubSwitches {
    bool remove_authors = false;                   // creator, lastModifiedBy
    bool remove_keywords_and_description = false;  // keywords, description
    bool remove_revision = false;                  // revision
};

struct ScrubOutcome {
    std::string package;
    CorePropertiesReport report;
    bool rewritten = false;  // package is a rebuilt archive, not a copy of the input
};

// 0 creator, 1 lastModifiedBy, 2 title, 3 subject, 4 keywords, 5 description, 6 revision, 7 other.
std::size_t core_property_index(std::string_view local_name);

// The stored revision plus one; "1" when it is not an unsigned 64-bit number ("+" allowed).
std::string next_revision(std::string_view stored);

// "&", "<", ">", the double quote and the apostrophe as entities; control characters XML forbids
// removed; bytes that are not UTF-8 replaced.
std::string escape_core_text(std::string_view text);

Result<std::string, CorePropertiesError> rewrite_core_xml(std::string_view part,
                                                          const std::optional<std::string>& author,
                                                          const time::Clock& clock);
Result<std::string, CorePropertiesError> update_core_properties(std::string_view package,
                                                                const std::optional<std::string>& author,
                                                                const time::Clock& clock);
Result<std::string, CorePropertiesError> update_core_properties(std::string_view package,
                                                                const std::optional<std::string>& author);

Result<CorePropertiesReport, CorePropertiesError> collect_personal_fields(std::string_view part);
Result<std::string, CorePropertiesError> clear_personal_fields(std::string_view part, ScrubSwitches switches);
Result<ScrubOutcome, CorePropertiesError> scrub_core_properties(std::string_view package, ScrubSwitches switches,
                                                                const time::Clock& clock);
Result<ScrubOutcome, CorePropertiesError> scrub_core_properties(std::string_view package, ScrubSwitches switches);

namespace detail {
struct PackageStepError;
CorePropertiesError core_error(const PackageStepError& e);
}  // namespace detail

}  // namespace ondrel::ooxml
