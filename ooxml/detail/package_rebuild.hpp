#pragma once
// What the document-properties writers share: opening the saved package, reading one part, and
// rebuilding the package entry by entry with some parts replaced or added.
#include "core/result.hpp"
#include "core/zip/archive.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::time {
class Clock;
}

namespace ondrel::ooxml::detail {

struct PackageStepError {
    enum class Kind { Zip, ZipIo };
    Kind kind;
    std::string text;  // the ZIP layer's own text
};

Result<zip::Archive, PackageStepError> open_package_bytes(std::string_view bytes);

// The whole entry; none when the package has no entry of that name.
Result<std::optional<std::string>, PackageStepError> read_part(const zip::Archive& package, std::string_view name);

// Given an entry's name and content, new content for it, or none to keep it.
using EntryEdit = std::function<std::optional<std::string>(std::string_view name, std::string_view content)>;
// Whether `edit` may change the entry of that name; the others are never decompressed.
using EntryFilter = std::function<bool(std::string_view name)>;

struct NewPart {
    std::string_view name;
    std::string_view bytes;
};

// Every entry of the package in its order under its own name; `edit` may replace the contents
// of the entries `editable` names, `appended` comes last. Entries written anew are deflated at
// the default level with the clock's time read once; the rest keep their compressed bytes and
// time, so a stamp on a package of large pictures does not compress them again.
Result<std::string, PackageStepError> rebuild_package(const zip::Archive& package, std::size_t capacity,
                                                      const time::Clock& clock, const EntryFilter& editable,
                                                      const EntryEdit& edit, std::optional<NewPart> appended);

// Rebuilds the package with `bytes` as the part `name`: in its place when the package has it,
// otherwise as the last entry, declared by `override_xml` (before the last "</Types>" of
// "[Content_Types].xml") and `relationship_xml` (in "_rels/.rels") unless those already name it.
struct PartDeclaration {
    std::string_view override_xml;
    std::string_view relationship_xml;
};
Result<std::string, PackageStepError> write_part(const zip::Archive& package, std::size_t capacity,
                                                 const time::Clock& clock, std::string_view name,
                                                 std::string_view bytes, bool is_new, PartDeclaration declaration);

// `text` with `insertion` put before the last occurrence of `marker`; none without the marker.
std::optional<std::string> insert_before_last(std::string_view text, std::string_view marker,
                                              std::string_view insertion);

}  // namespace ondrel::ooxml::detail
