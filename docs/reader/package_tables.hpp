#pragma once
// The package indexes the reader builds before it reads a paragraph: the pictures under
// word/media/, the picture and hyperlink relationships of every part of the word folder (ids are
// local to a part, so the body, each header and each footer need their own), the media key under
// which each referenced picture's bytes go to the caller, and the numbering: whether each
// numbering instance is bulleted or numbered, and its levels.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/model/styles.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::reader {

inline constexpr std::string_view kMainPart = "word/document.xml";

struct ImageRel {
    std::string path;       // normalize_media_path of the target
    std::string media_key;  // the key of the bytes in media_bytes

    bool operator==(const ImageRel&) const = default;
};

using ImageRels = std::map<std::string, ImageRel, std::less<>>;
using HyperlinkRels = std::map<std::string, std::string, std::less<>>;
using ListKinds = std::map<std::uint64_t, ListKind>;

struct PackageTables {
    std::map<std::string, std::string, std::less<>> media_by_path;
    std::map<std::string, ImageRels, std::less<>> image_rels_by_part;
    std::map<std::string, HyperlinkRels, std::less<>> hyperlink_rels_by_part;
    ImageRels merged_image_rels;
    std::map<std::string, std::string> media_bytes;
};

// The canonical package path of a media target: "\" read as "/", leading "/" dropped, then
// "word/" in front of it (once; a target already under "word/" keeps one). Nothing else is
// resolved, so a ".." step stays.
std::string normalize_media_path(std::string_view target);
// PNG, JPEG, GIF, WebP, BMP, TIFF or ICO by the leading bytes; vector formats are not pictures
// here.
bool picture_signature(std::string_view bytes);

// Never fails: an archive that cannot be opened gives empty tables, an entry that cannot be read
// or a relationship part that is not UTF-8 is passed over.
PackageTables read_package_tables(std::string_view package);

// The part's table, or the fallback when the part has none of its own.
const ImageRels& image_rels_of(const PackageTables& tables, std::string_view part);
const HyperlinkRels& hyperlink_rels_of(const PackageTables& tables, std::string_view part,
                                       const HyperlinkRels& fallback);

// Bulleted when the format of level 0 (else the first level) is "bullet" in any letter case.
ListKinds list_kinds(const wml::Numbering& numbering);
// Each instance to the levels of its abstract numbering (the later of equal ids wins); instances
// whose abstract numbering is unknown or has no level get no entry.
NumberingTable numbering_levels(const wml::Numbering& numbering);
NumberingLevel read_numbering_level(const wml::NumberingLevel& level);

}  // namespace ondrel::docs::reader
