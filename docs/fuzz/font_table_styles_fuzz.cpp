// Any bytes as the outside text that the font listing, the style cascade and the opening password
// read: a font table with its relationships, the properties of a chain of styles, a protection
// record's attributes and a line of a file being classified. Each ends without fault, and what
// holds for every input is checked: every embedding names one of the four styles, resolved font
// paths are unique, a restored font starts with a font signature, and the cascade holds only ids
// of the list.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docs/api/detect_format.hpp"
#include "docs/fonts/font_table.hpp"
#include "docs/protection/password.hpp"
#include "docs/protection/read_protection.hpp"
#include "docs/styles/style_cascade.hpp"

using namespace ondrel::docs;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const fonts::FontTableEmbed& embed : fonts::parse_font_table(text)) {
        check(embed.style == "regular" || embed.style == "bold" || embed.style == "italic" ||
              embed.style == "bolditalic");
        if (embed.font_key && size >= 32) {
            if (const auto font = fonts::deobfuscate_embedded_font(text.substr(0, 64), *embed.font_key)) {
                check(font->starts_with(std::string_view("\x00\x01\x00\x00", 4)) || font->starts_with("true") ||
                      font->starts_with("OTTO") || font->starts_with("ttcf"));
            }
        }
    }
    const auto parts = fonts::embedded_font_part_paths(text, text);
    check(std::set<std::string>(parts.paths.begin(), parts.paths.end()).size() == parts.paths.size());

    // The input split into a chain of three styles, each based on the next and the last on the first.
    std::vector<StyleDefinition> styles(3);
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const std::size_t from = size * i / 3;
        styles[i].style_id = "S" + std::to_string(i);
        styles[i].based_on = "S" + std::to_string((i + 1) % 3);
        styles[i].para_props_xml = std::string(text.substr(from, size / 3));
        styles[i].run_props_xml = std::string(text.substr(from));
    }
    for (const auto& [id, format] : styles::resolve_style_cascade(styles)) check(id.size() == 2 && id[0] == 'S');

    DocumentProtection protection = protection::protection_from_attributes(text);
    // The first attribute of a name counts: one iteration keeps each input fast.
    protection.raw_attrs = "w:cryptSpinCount=\"1\" " + protection.raw_attrs;
    (void)protection::verify_protection_password(protection, "senha");
    (void)api::is_markdown_line(text);
    return 0;
}
