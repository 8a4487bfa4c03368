#pragma once
// The building blocks (AutoText and Quick Parts) of a package's glossary document: each named
// block's paragraphs with their runs' text and bold, italic and underline. A text scan that never
// fails: bytes that are no package, or a package without a glossary, give no entries.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::reader {

struct GlossaryRun {
    std::string text;  // never empty
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const GlossaryRun&) const = default;
};

struct GlossaryEntry {
    std::string nome;
    std::vector<std::vector<GlossaryRun>> paragrafos;
    bool operator==(const GlossaryEntry&) const = default;
};

// Each element `name` of the text (from '<' to its closing tag, or the self-closing start tag).
std::vector<std::string_view> find_elements(std::string_view xml, std::string_view name);
// The element's w:val (double or single quotes), entities decoded.
std::optional<std::string> val_attribute(std::string_view element);
// The property is present and its w:val is not "0", "off", "none" or "false".
bool toggle_property(std::string_view run_properties, std::string_view name);

std::vector<GlossaryEntry> read_glossary_part(std::string_view package);

}  // namespace ondrel::docs::reader
