#pragma once
// The suite's built-in themes: the catalogue (each theme with its colour variants, read from JSON
// once), and a new presentation built on one of them: its theme, master and eleven layouts
// written as a package, read back into the model, and one title slide.
//
//   auto presentation = build_themed_presentation("ondrel-padrao", std::nullopt, "pt-BR");
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "serde/fwd.hpp"
#include "slides/error.hpp"
#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides {

inline constexpr std::string_view default_builtin_theme_id = "ondrel-padrao";

struct VariantSpec {
    std::string id;
    bool dark = false;
    std::map<std::string, std::string> colors;  // colour slot (dk1, accent1, ...) to RGB hex

    bool operator==(const VariantSpec&) const = default;
};

struct ThemeSpec {
    std::string id;
    std::string name;  // written as "Ondrel <name>"
    std::vector<VariantSpec> variants;

    bool operator==(const ThemeSpec&) const = default;
};

const serde::Codec& serde_codec(const VariantSpec*);
const serde::Codec& serde_codec(const ThemeSpec*);

// The catalogue, decoded on first use.
std::span<const ThemeSpec> builtin_theme_catalogue();
const ThemeSpec* find_builtin_theme(std::string_view theme_id);

// The theme part of a variant: named "Ondrel <name>", its colour scheme "Ondrel <name> <variant>".
std::string builtin_theme_xml(const ThemeSpec& theme, const VariantSpec& variant);
// The master set of the theme's package (master, layouts on the page's column scheme, theme),
// part name to text; the language tag is the language of the placeholders' empty paragraphs.
std::map<std::string, std::string> builtin_theme_parts(const ThemeSpec& theme, const VariantSpec& variant,
                                                       std::int64_t slide_width, std::int64_t slide_height,
                                                       std::string_view language);

// A new presentation on a built-in theme (variant 0 when none is asked for): the package read
// back into the model with its images cached under the empty presentation key, the master set
// kept as the template package, and one slide on slideLayout1 with its placeholders.
Result<Presentation, SlidesError> build_themed_presentation(std::string_view theme_id, std::optional<std::uint32_t> variant,
                                                            std::string_view language, ImageStores& stores,
                                                            const time::Clock& clock);
Result<Presentation, SlidesError> build_themed_presentation(std::string_view theme_id, std::optional<std::uint32_t> variant,
                                                            std::string_view language);

}  // namespace ondrel::slides
