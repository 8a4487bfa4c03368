#pragma once
// What the open does when a piece of a sheet fails to read: before going on without it, it looks
// whether the package really holds that content. Content present but unreadable ends the open
// (the next save would silently write the file without it); a package or part that cannot even
// be reread to tell counts as present. Only a part absent from the package has nothing to lose.
// The searches are plain text walks over the part's bytes, so they still work on XML that the
// pull reader refuses. Each call reopens the package: sheet workers may call them at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::sheets {

// A start tag (or empty-element tag) whose local name equals the given one.
struct ElementProbe {
    std::string local_name;
};
// Any of these byte texts anywhere in the part (an empty one never matches).
struct NeedleProbe {
    std::vector<std::string> needles;
};
using ContentProbe = std::variant<ElementProbe, NeedleProbe>;

struct UnreadablePart {
    std::string feature;
    std::string part;  // "(pacote .xlsx)" when the package does not reopen
    std::string detail;
    bool operator==(const UnreadablePart&) const = default;
};

struct TagPosition {
    std::size_t open = 0;      // of the "<"
    std::size_t name_end = 0;  // just after the tag's name
    bool operator==(const TagPosition&) const = default;
};

enum class TagPick : std::uint8_t { first, last };

// The first (or last) start tag with that local name; comments, CDATA, declarations, processing
// instructions and end tags are passed over.
std::optional<TagPosition> locate_start_tag(std::string_view xml, std::string_view local_name, TagPick pick);

// The raw text of the first (or last) element with that local name in the worksheet part of the
// sheet at `sheet_position`; none when the package, the part, the tag or its end tag is missing or
// the element is not UTF-8.
std::optional<std::string> extract_element_raw(const std::shared_ptr<const std::string>& package_bytes,
                                               std::size_t sheet_position, std::string_view local_name, TagPick pick);

// A part outside the worksheet that may hold the content too (the shared strings of rich runs).
struct ExtraContentCheck {
    std::string part;
    ContentProbe probe;
};

// A report when the content is in the sheet's part (or the extra part) or the package cannot be
// reread to tell; none when it is not there.
std::optional<UnreadablePart> probe_unreadable_content(const std::shared_ptr<const std::string>& package_bytes,
                                                       std::size_t sheet_position, std::string feature,
                                                       std::string detail, const ContentProbe& sheet_probe,
                                                       const std::optional<ExtraContentCheck>& extra);

// What the open names and looks for after each failed extraction step.
inline constexpr std::string_view kRichTextFeature = "rich text (runs `<r>` de `<si>`/`<is>`)";
inline constexpr std::string_view kArrayFormulaFeature =
    "formulas de matriz/CSE (`<f t=\"array\">`) e tabelas de dados (`<f t=\"dataTable\">`)";
inline constexpr std::string_view kHyperlinkFeature = "hyperlinks (`<hyperlink>` do worksheet)";
inline constexpr std::string_view kSparklineFeature = "sparklines (`<x14:sparklineGroup>` do `<extLst>`)";
inline constexpr std::string_view kScenarioFeature = "cenarios nativos (`<scenarios>` do worksheet)";

}  // namespace ondrel::sheets
