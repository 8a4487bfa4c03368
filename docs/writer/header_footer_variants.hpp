#pragma once
// First-page and even-page headers and footers in the saved package. The base writer emits only
// the default header and footer, so two save stages bring the variants in:
// - "24 section_props", last call (write_header_footer_variant_refs): the body-level section
//   gets a reference, a relationship and a content type for every first or even part the model's
//   last section names (and for the parts an earlier save wrote); a variant that shares the
//   default's part while the model gives it other content is separated into a copy of the part
//   as opened;
// - "32b hf_variants" (write_header_footer_variants): the variant content the pipeline rendered
//   replaces the part its own reference uses, or becomes a new part, with fresh paragraph ids and
//   its pictures under names that collide with nothing in the package.
// Both edit the package as text and copy every entry they do not touch raw.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/model/document.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::writer {

inline constexpr std::string_view kHeaderRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view kFooterRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr std::string_view kHeaderContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr std::string_view kFooterContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";

struct VariantReference {
    std::string slot;  // "first" or "even"
    bool is_header = false;
    std::string target;  // relative to word/ (header2.xml); a recorded one arrives as a package path
    bool operator==(const VariantReference&) const = default;
};

// The document text with a reference of that kind and slot in the body-level section: an existing
// one (whatever its r:id) is kept, else the new element becomes the section's first child.
std::string ensure_sect_pr_reference(std::string_view document_xml, bool is_header, std::string_view slot,
                                     std::string_view rid);

Result<std::string, std::string> apply_variant_references(std::string_view package,
                                                          std::vector<VariantReference> references,
                                                          const Document& document,
                                                          const caches::PreservedEntries* preserved);
// `recorded`: the variant parts earlier saves wrote and that the preserved entries still hold
// with the same bytes.
Result<std::string, std::string> write_header_footer_variant_refs(std::string_view package, const Document& document,
                                                                  const caches::PreservedEntries* preserved,
                                                                  const std::vector<VariantReference>& recorded);

struct VariantPartSource {
    std::string part_xml;
    std::vector<std::pair<std::string, std::string>> media;  // rendered path, bytes
    std::optional<std::string> part_rels;
    std::string slot;
    bool is_header = false;
    bool equals_default = false;
};

struct WrittenVariantPart {
    std::string part_path;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> media;  // name in the package, bytes
    std::optional<std::string> part_rels;
    std::string slot;
    bool is_header = false;
};

// A name no entry of `list` has: stem + "_hf" + n + "." + extension ("bin" without a ".").
std::string free_media_name(const EntryList& list, std::string_view name);

Result<bool, std::string> build_variant_parts(const std::vector<VariantPartSource>& sources, EntryList& list,
                                              std::vector<WrittenVariantPart>& written);

struct VariantPartsOutcome {
    std::string package;
    std::vector<WrittenVariantPart> written;
};
Result<VariantPartsOutcome, std::string> write_header_footer_variants(std::string_view package,
                                                                      const std::vector<VariantPartSource>& sources);

}  // namespace ondrel::docs::writer
