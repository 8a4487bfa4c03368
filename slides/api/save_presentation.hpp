#pragma once
// Saving a presentation to a file and serialising it for autosave, both through the save core so
// that an autosave copy keeps what the opened file held beyond the model.
//
//   auto warnings = save_pptx("/d/o.pptx", "/d/i.pptx", presentation, db);   // fidelity report
//   auto bytes = serialize_pptx_for_autosave(presentation, "/d/i.pptx");
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fidelity.hpp"
#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"
#include "slides/xml_preservation/font_embedding.hpp"

namespace ondrel::time {
class Clock;
}
namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::slides::api {

// Refuses a target that is not .pptx or .potx before anything is built; embeds the fonts the
// presentation uses when asked (a font whose licence forbids it is left out with a warning);
// writes through a temporary file moved over the target (the old file stays intact on failure);
// on a save under a new name the cached images follow to the new path. Returns the warnings
// gathered by the save.
Result<std::vector<FidelityWarning>, SlidesError> save_pptx(const std::filesystem::path& target,
                                                            const std::optional<std::filesystem::path>& source,
                                                            const Presentation& presentation,
                                                            storage::sqlite::Connection& database,
                                                            const std::optional<EmbedFontsOption>& embed_fonts,
                                                            ImageStores& stores, const FontSource& fonts,
                                                            const time::Clock& clock);
Result<std::vector<FidelityWarning>, SlidesError> save_pptx(const std::filesystem::path& target,
                                                            const std::optional<std::filesystem::path>& source,
                                                            const Presentation& presentation,
                                                            storage::sqlite::Connection& database,
                                                            const std::optional<EmbedFontsOption>& embed_fonts);

// The bytes a save would write, without writing them: no target, no database.
Result<std::string, SlidesError> serialize_pptx_for_autosave(const Presentation& presentation,
                                                             const std::optional<std::filesystem::path>& source,
                                                             ImageStores& stores, const time::Clock& clock);
Result<std::string, SlidesError> serialize_pptx_for_autosave(const Presentation& presentation,
                                                             const std::optional<std::filesystem::path>& source);

}  // namespace ondrel::slides::api
