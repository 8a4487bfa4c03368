#pragma once
// Editing a written presentation package at the entry level: one entry read out of package bytes,
// entries replaced or added with every other entry copied with its compressed bytes as they are,
// and the entries of the opened package that the model does not hold put back into a new one.
//
//   auto preserved = extract_pptx_preserved_entries(opened);        // comments authors, customXml...
//   if (preserved && !preserved->empty()) package = reinject_pptx_preserved_entries(package, *preserved, clock);
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "ooxml/relationships.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides {

inline constexpr std::string_view preservation_log_target = "ondrel_slides::xml_preservation";

struct PreservationError {
    enum class Kind { ReadEntries, MergeIo, ZipWriter };
    Kind kind;
    std::string inner;  // the inner error's own text

    // "falha ao ler entries originais: ...", "falha de I/O em zip de merge: ...",
    // "falha de zip writer: ...".
    std::string message() const;
    bool operator==(const PreservationError&) const = default;
};

// The whole entry of that exact name; none when the bytes are no archive, the entry is missing
// or cannot be read.
std::optional<std::string> read_entry_from_bytes(std::string_view package, std::string_view name);

// Every named entry holds the given bytes (in its place, or appended in key order when missing);
// every other entry keeps its compressed bytes.
Result<std::string, PreservationError> apply_part_overrides(std::string_view package,
                                                            const std::map<std::string, std::string>& parts,
                                                            const time::Clock& clock);
// The same, where a part that `raw_source` (a package) holds with the same bytes under the same
// name is copied with the source's compressed bytes.
Result<std::string, PreservationError> apply_part_overrides(std::string_view package,
                                                            const std::map<std::string, std::string>& parts,
                                                            std::string_view raw_source, const time::Clock& clock);
// The same, leaving out the `removed` entries.
Result<std::string, PreservationError> rewrite_package_entries(std::string_view package,
                                                               const std::map<std::string, std::string>& parts,
                                                               std::string_view raw_source,
                                                               const std::set<std::string>& removed,
                                                               const time::Clock& clock);

// A relationship of the opened package that the written one may lack, with everything it reaches.
struct PreservedRoot {
    std::string source_part;  // "" for the package root
    ooxml::Relationship relationship;
};

// What a save may put back from the opened package: its archive, its relationships and content
// types, and the relationships (document properties, thumbnail, presentation
// properties, view and table styles, comment authors, handout master, custom XML, fonts) that the
// writer never makes. Parts that kept relationships point to and the writer left out (OLE
// objects, SmartArt, chart workbooks) are found when putting back.
struct PreservedPptxEntries {
    std::shared_ptr<const std::string> opened;
    zip::Archive archive;
    ooxml::RelationshipMap relationships;
    std::string content_types;
    std::vector<PreservedRoot> roots;

    bool empty() const;
};

Result<PreservedPptxEntries, PreservationError> extract_pptx_preserved_entries(std::shared_ptr<const std::string> opened);

// The written package with the preserved roots linked again (under their old Id when free) and
// every part they reach that it lacks copied raw with its relationships and content type; parts
// that a written relationship points to and the package lacks come over too. Unsafe entry
// names are skipped.
Result<std::string, PreservationError> reinject_pptx_preserved_entries(std::string_view written,
                                                                       const PreservedPptxEntries& preserved,
                                                                       const time::Clock& clock);

}  // namespace ondrel::slides
