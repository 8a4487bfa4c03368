// Handlers of the presentations: open, save, themes, layouts, images, media, ink, GIF export,
// presenter screens.
// Each handler is filled here with slots.fill(CommandArea::Slides, "<name>", body); see
// dispatcher.hpp.
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

void register_pptx_commands([[maybe_unused]] CommandSlots& slots) {}

}  // namespace ondrel::app::commands
