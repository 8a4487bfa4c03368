#pragma once
// The stages of a save that carry a master set over: an applied template merged into the package
// the save starts from, the master set taken out of that origin with the pending Design edit
// applied, and, after the main write, that master set written over the writer's own. Each stage
// logs what it gives up and hands on what it was given.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"
#include "slides/writer/pptx_writer.hpp"
#include "slides/xml_preservation/master_parts.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides::api {

inline constexpr std::string_view save_log_target = "ondrel_slides::api";

// The opened package (or, for a presentation without a file, one written with no slides) with the
// presentation's template merged in; none without a template or when the merge fails.
std::shared_ptr<const std::string> swap_template_origin(const Presentation& presentation, ImageStores& stores,
                                                        SaveSource& source, const time::Clock& clock);

// The origin's master set with the presentation's Design edit applied; none when it is empty or
// cannot be read (logged).
std::optional<MasterOverride> extract_master_override(const Presentation& presentation, std::string_view origin,
                                                      std::string_view path);

// What the override application falls back to when it fails: the unhealed presentation, written
// again with the decorations inside the slides.
struct UnhealedFallback {
    const Presentation* presentation = nullptr;  // none when healing removed nothing
    ImageStores* stores = nullptr;
    SaveSource* source = nullptr;
};

// The package with the master set written over the writer's, its content types completed and
// orphaned masters linked again.
std::string apply_master_override(std::string package, std::shared_ptr<const std::string> origin,
                                  MasterOverride carried, std::string_view path, const UnhealedFallback& fallback,
                                  const time::Clock& clock);

// A Design edit of a presentation without an origin, written into the writer's first theme and
// slide master.
std::string apply_design_edit_to_written(std::string package, const Presentation& presentation,
                                         const time::Clock& clock);

}  // namespace ondrel::slides::api
