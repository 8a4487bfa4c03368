#pragma once
// Healing stamped decorations: a slide read from a package holds the decorations of its layout
// and master as its first shapes, and a save that carries the masters and layouts over must not
// write them into the slide a second time. Healing finds those leading copies (also when an
// earlier save flattened them and they no longer compare equal to the layout's, through a probe
// that writes the decorations alone and reads them back) and removes them.
//
//   Presentation healed = heal_stamped_presentation(presentation, "/d/deck.pptx");
#include <memory>
#include <optional>
#include <string>

#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"
#include "slides/writer/pptx_writer.hpp"
#include "slides/xml_preservation/master_parts.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides::api {

// The presentation without the copies of its layouts' decorations, or none when nothing is
// removed (or the origin's inheritance cannot be read, logged).
std::optional<Presentation> heal_stamped_decorations(const Presentation& presentation,
                                                     std::shared_ptr<const std::string> origin,
                                                     const MasterOverride& carried, ImageStores& stores,
                                                     SaveSource& source, const time::Clock& clock);

// What a save would write of the presentation's slides, for the editors that build a package
// themselves: healed against the file it came from (and an applied template), else a copy.
Presentation heal_stamped_presentation(const Presentation& presentation, const std::optional<std::string>& source_path,
                                       ImageStores& stores, const time::Clock& clock);
Presentation heal_stamped_presentation(const Presentation& presentation, const std::optional<std::string>& source_path);

}  // namespace ondrel::slides::api
