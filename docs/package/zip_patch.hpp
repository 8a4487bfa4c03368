#pragma once
// The one way a save stage rewrites a package: read the entry list, let the stage edit it, and
// write a new archive in which every entry the stage left alone is copied raw (its compressed
// bytes, method, CRC-32, sizes and time taken over) and only changed or new entries are
// compressed anew. Entries are inflated only when a stage reads them, so a stage that edits
// word/document.xml never inflates, let alone recompresses, the pictures beside it.
//
//   auto out = docs::patch_zip_entry(package, docs::exact_entry("word/document.xml"),
//                                    [](std::string_view xml) -> std::optional<std::string> {...});
//
// When nothing changed the input comes back as it is. Every entry written anew in one call
// carries one modification time. Reading keeps the ZIP layer's ceilings (per entry and in
// total), so a hostile package fails with the reader's error and the stage keeps its input.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"
#include "core/zip/zip_error.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::docs {

// Stored for formats that are compressed already (png, jpg, jpeg, jfif, gif, webp, by the text
// after the last "." compared without ASCII case), deflated for every other name.
zip::Method compression_for_entry(std::string_view name);

// One entry of the package, whole, by name (byte for byte). The reservation before reading is at
// most 16 MiB whatever the entry declares, and an entry above 1 GiB is refused.
Result<std::string, zip::PackageReadError> read_docx_entry(const zip::Archive& archive,
                                                           std::string_view name);

// The entries of a package in central-directory order, as a stage edits them.
class EntryList {
public:
    std::size_t size() const { return entries_.size(); }
    const std::string& name(std::size_t i) const { return entries_[i].name; }
    std::optional<std::size_t> find(std::string_view name) const;

    // The entry's content, inflated on the first call (later calls give the same bytes or the
    // stage's replacement). Fails with the ZIP reader's error.
    Result<const std::string*, zip::ZipError> content(std::size_t i);
    void replace(std::size_t i, std::string bytes);
    void rename(std::size_t i, std::string name);
    void append(std::string name, std::string bytes);
    // Replaces the entry of that name, or appends it when there is none.
    void upsert(std::string_view name, std::string bytes);
    void remove(std::size_t i);

private:
    friend Result<std::string, zip::ZipError> patch_package(
        std::string_view, const std::function<Result<bool, zip::ZipError>(EntryList&)>&,
        const time::Clock&);

    struct Item {
        std::string name;
        std::optional<std::size_t> source;   // position in the input archive
        std::optional<std::string> original;  // inflated input content, once read
        std::optional<std::string> replacement;
    };
    explicit EntryList(const zip::Archive& archive);
    Result<bool, zip::ZipError> unchanged(Item& item);

    const zip::Archive* archive_;
    std::vector<Item> entries_;
};

// A stage's pass over the entry list: true when it changed something, false to keep the input.
using PackagePass = std::function<Result<bool, zip::ZipError>(EntryList&)>;

// The new package, or the input bytes when the pass reports no change. An entry whose content
// equals the input's (same name, same bytes) is copied raw even when the pass replaced it; a
// renamed entry with its input content is copied raw under its new name.
Result<std::string, zip::ZipError> patch_package(std::string_view package, const PackagePass& pass,
                                                 const time::Clock& clock);
Result<std::string, zip::ZipError> patch_package(std::string_view package, const PackagePass& pass);

// A pass that may fail with a text of its own (the stage's error); a ZIP error of the rewrite
// itself becomes `zip_error_prefix` followed by the error's text.
using TextPackagePass = std::function<Result<bool, std::string>(EntryList&)>;
Result<std::string, std::string> patch_package_text(std::string_view package, const TextPackagePass& pass,
                                                    std::string_view zip_error_prefix);

using EntrySelection = std::function<bool(std::string_view name)>;
// The new text of one entry, or nothing to leave it as it is.
using EntryTransform = std::function<std::optional<std::string>(std::string_view text)>;

EntrySelection exact_entry(std::string name);

// Hands the text of every selected entry, in archive order, to the transform (invalid UTF-8
// replaced by U+FFFD first). A selected entry the package lacks is not added.
Result<std::string, zip::ZipError> patch_zip_entry(std::string_view package,
                                                   const EntrySelection& selection,
                                                   const EntryTransform& transform);

}  // namespace ondrel::docs
