#pragma once
// The save passes that finish the pictures of a package:
// - the crop and alternative-text passes, right after the base write: the builder's pictures
//   carry neither, so each cropped picture gets its a:srcRect and each picture its descr and
//   decorative mark, in every story part that references it;
// - the restore of anchored pictures' media (stage 31): a drawing kept as raw XML names its
//   picture by a relationship id the base writer never declared, so the relationship, the
//   picture bytes (from the image store) and the content-type default are added to the part.
// Only story parts a record changed are rewritten, so a part nothing touches keeps its bytes.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/model/block.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::passes {

// Each record crops the first picture of the part that references its id, when that picture's
// a:blip is followed by a self-closing a:srcRect.
std::string apply_image_crops(std::string_view xml, const std::vector<writer::ImageCropEntry>& crops);
Result<std::string, std::string> image_crop_pass(std::string_view package,
                                                 const std::vector<writer::ImageCropEntry>& crops);
Result<std::string, std::string> image_alt_text_pass(std::string_view package,
                                                     const std::vector<writer::ImageAltTextEntry>& alt_texts);

struct AnchoredPicture {
    std::string rel_id;
    RawXmlImageRef image;
};

// The relationships, media entries and content-type defaults that the part's kept drawings need;
// `source_rels` is the opened file's relationships text of the same part, whose media names are
// kept when they fit. The input package when nothing is missing.
Result<std::string, std::string> restore_anchored_image_media(std::string_view package, std::string_view part,
                                                              std::string_view rels_name,
                                                              const std::vector<AnchoredPicture>& pictures,
                                                              std::string_view location,
                                                              const std::optional<std::string>& source_rels);

// The pictures of the raw XML blocks at any depth (table cells included), in document order,
// whose drawing names a relationship id.
std::vector<AnchoredPicture> anchored_pictures(const std::vector<Block>& blocks);
// The pictures that kept drawing XML refers to, for the body: first those of the marker blocks
// (raw XML with an image reference), then those of the top-level paragraphs' and headings' runs
// that keep their drawing's XML (only the media key and content type of the run's picture).
std::vector<AnchoredPicture> preserved_drawing_image_refs(const std::vector<const Block*>& marker_blocks,
                                                          const std::vector<Block>& blocks);

}  // namespace ondrel::docs::passes
