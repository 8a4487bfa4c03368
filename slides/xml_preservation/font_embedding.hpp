#pragma once
// Embedding the fonts a presentation uses into its written package: the typefaces of its runs and
// of its theme, each face the font source has, as an uncompressed EOT part ppt/fonts/fontN.fntdata
// listed in the presentation's p:embeddedFontLst. A font whose embedding permission forbids it
// (restricted licence, bitmap only) is refused and listed for the user.
//
//   auto embedded = embed_pptx_fonts(package, {.ligado = true, .so_usados = false}, loader, clock);
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "serde/fwd.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides {

// The save's font option: embed at all, and then only the characters the presentation uses.
struct EmbedFontsOption {
    bool ligado = false;
    bool so_usados = false;
    bool operator==(const EmbedFontsOption&) const = default;
};
const serde::Codec& serde_codec(const EmbedFontsOption*);

// The bytes of an installed font for (typeface, bold, italic), or none.
using FontSource = std::function<std::optional<std::string>(std::string_view typeface, bool bold, bool italic)>;

// The application's installed-font lookup, set once at start-up; empty until then.
void set_system_font_loader(FontSource loader);
const FontSource* system_font_loader();

struct FontEmbedError {
    enum class Kind { Zip, Io };
    Kind kind = Kind::Zip;
    std::string message;
};

struct FontEmbedding {
    std::string package;
    std::vector<std::string> embedded;  // typefaces, in the order found
    std::vector<std::string> refused;   // typefaces whose licence forbids embedding, each once
    std::vector<std::string> missing;   // typefaces the source does not have
};

// The typefaces the package's slides, layouts, masters and notes name (Latin, East Asian and
// complex script), after the first theme's major and minor fonts; theme references ("+mj-lt")
// are not typefaces.
std::vector<std::string> used_typefaces(std::string_view package);

// Without `ligado` the package is returned as it is.
Result<FontEmbedding, FontEmbedError> embed_pptx_fonts(std::string_view package, const EmbedFontsOption& option,
                                                       const FontSource& source, const time::Clock& clock);

}  // namespace ondrel::slides
