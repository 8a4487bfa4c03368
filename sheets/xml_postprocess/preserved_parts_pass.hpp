#pragma once
// Putting back, into the package the writer library produced, what the opened file held that the
// model does not: the kept parts (a kept theme replaces the library's own), their content types,
// and their relationships merged into the written relationships parts. Kept maps are visited in
// key order, so two saves of one workbook give the same bytes.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

std::expected<void, PostProcessError> inject_preserved_parts(writer::PackageEntries& entries, const Workbook& workbook);

struct RenamedRelationship {
    std::string from;
    std::string to;
    bool operator==(const RenamedRelationship&) const = default;
};

// Merges relationship elements into one relationships part (made when missing): an element whose
// Target the part already links is skipped; one whose Id is taken gets rIdPreserved{n}. Gives the
// ids so renumbered.
std::vector<RenamedRelationship> merge_preserved_rels(writer::PackageEntries& entries, std::string_view rels_part,
                                                      std::span<const std::string> elements);

}  // namespace ondrel::sheets::xml_postprocess
