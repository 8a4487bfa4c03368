#pragma once
// A whole presentation as a PresentationML package: content types and relationships,
// ppt/presentation.xml, the slides with their relationships, notes and comment parts, the
// authors, the default or template master set, the notes master, media, tags, ink and charts.
//
// Bytes are fetched by content id through the save's lookup; what it cannot find is left out with
// a warning and nothing refers to it. Only the archive writer can fail the save. XML parts are
// deflated; media that is compressed already is stored.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "slides/error.hpp"
#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"
#include "slides/writer/media_parts.hpp"

namespace ondrel::slides {

// Where one save finds bytes by content id: the image stores under the presentation's key (and
// the empty key), then the package the presentation was opened from, whose entries other than
// XML and relationships parts are indexed by content id on the first lookup that needs them.
struct SaveSource {
    std::string path;  // the presentation key; empty for a presentation without a file
    std::shared_ptr<const std::string> opened;
    std::optional<std::map<std::string, std::string>> index;  // content id to entry name
    std::optional<zip::Archive> archive;                      // `opened`, once it has been opened
    // The opened file's path, size and modification time: an index built for the same file by an
    // earlier save is taken again instead of hashing every entry once more.
    std::optional<std::string> index_key = std::nullopt;
    bool index_kept = false;  // `index` came from an earlier save: what it finds is checked
};

// The key of a file's content index: path, size and modification time; none when the file
// cannot be examined.
std::optional<std::string> content_index_key(const std::filesystem::path& path);

std::optional<std::string> lookup_save_bytes(ImageStores& stores, SaveSource& source, std::string_view id);
// The writer's lookup over one save's source; both must outlive it.
SaveBytesLookup save_bytes_lookup(ImageStores& stores, SaveSource& source);

// The layout a slide's relationship points to: its trimmed layout id when it is one of the
// names, else the first name, else slideLayout1.
std::string resolve_slide_layout_name(std::string_view layout_id, const std::vector<std::string>& layout_names);

// A template part's name lies in the master, layout or theme folder (media: the media folder)
// and is safe to store.
bool is_safe_template_name(std::string_view name, bool medium);
// The Default and Override elements the template's media and parts need and the text lacks.
std::string template_content_type_entries(const TemplatePackage& package, std::string_view content_types);

Result<std::string, PptxWriteError> write_pptx(const Presentation& presentation, const SaveBytesLookup& lookup,
                                               const time::Clock& clock);

}  // namespace ondrel::slides
