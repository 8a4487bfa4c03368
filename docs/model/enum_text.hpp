#pragma once
// The text that stands for each value of the model's enumerations: in the JSON form and, where
// the name is the standard's, in WordprocessingML. Texts are listed in declaration order, so the
// value's underlying number indexes its text.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "docs/model/block.hpp"
#include "docs/model/document.hpp"
#include "docs/model/formatting.hpp"
#include "docs/model/image.hpp"
#include "docs/model/run.hpp"
#include "docs/model/styles.hpp"

namespace ondrel::docs {

template <class E>
struct EnumTexts;

#define ONDREL_DOCS_ENUM_TEXTS(E, ...)                                                   \
    template <>                                                                          \
    struct EnumTexts<E> {                                                                \
        static constexpr std::string_view texts[] = {__VA_ARGS__};                       \
    }

ONDREL_DOCS_ENUM_TEXTS(ParagraphAlignment, "left", "center", "right", "justify");
ONDREL_DOCS_ENUM_TEXTS(LineRule, "auto", "exact", "atLeast");
ONDREL_DOCS_ENUM_TEXTS(TabAlignment, "start", "center", "end", "decimal", "bar", "clear");
ONDREL_DOCS_ENUM_TEXTS(TabLeader, "none", "dot", "hyphen", "underscore", "heavy", "middle_dot");
ONDREL_DOCS_ENUM_TEXTS(ImageWrap, "inline", "square", "tight", "behind", "front", "topAndBottom");
ONDREL_DOCS_ENUM_TEXTS(AnchorWrap, "square", "tight", "topAndBottom", "behind", "inFront");
ONDREL_DOCS_ENUM_TEXTS(VertAlign, "subscript", "superscript", "baseline");
ONDREL_DOCS_ENUM_TEXTS(RevisionType, "insertion", "deletion");
ONDREL_DOCS_ENUM_TEXTS(FormFieldKind, "text", "checkbox", "dropdown");
ONDREL_DOCS_ENUM_TEXTS(RawXmlKind, "smart_art", "chart", "shape", "complex_field", "ole_object",
                       "anchored_image", "math", "legacy_form_field", "text_box", "smart_tag",
                       "content_control", "unknown");
ONDREL_DOCS_ENUM_TEXTS(ListKind, "bullet", "numbered");
ONDREL_DOCS_ENUM_TEXTS(VMerge, "restart", "continue");
ONDREL_DOCS_ENUM_TEXTS(StyleType, "paragraph", "character", "table", "numbering");
ONDREL_DOCS_ENUM_TEXTS(HeaderFooterKind, "default", "first", "even");
ONDREL_DOCS_ENUM_TEXTS(PageOrientation, "portrait", "landscape");
ONDREL_DOCS_ENUM_TEXTS(SectionStart, "next_page", "continuous", "even_page", "odd_page",
                       "next_column");
ONDREL_DOCS_ENUM_TEXTS(PageBorderOffset, "page", "text");
ONDREL_DOCS_ENUM_TEXTS(LineNumberRestart, "continuous", "new_page", "new_section");
ONDREL_DOCS_ENUM_TEXTS(ProtectionEdit, "read_only", "comments", "tracked_changes", "forms");
ONDREL_DOCS_ENUM_TEXTS(BibType, "book", "article", "website", "other");
// The named kinds only; BorderStyle::Kind::Other has no fixed text.
ONDREL_DOCS_ENUM_TEXTS(BorderStyle::Kind, "nil", "none", "single", "thick", "double", "dotted",
                       "dashed", "dotDash", "dotDotDash", "triple", "thinThickSmallGap",
                       "thickThinSmallGap", "thinThickThinSmallGap", "thinThickMediumGap",
                       "thickThinMediumGap", "thinThickThinMediumGap", "thinThickLargeGap",
                       "thickThinLargeGap", "thinThickThinLargeGap", "wave", "doubleWave",
                       "dashSmallGap", "dashDotStroked", "threeDEmboss", "threeDEngrave",
                       "outset", "inset");
ONDREL_DOCS_ENUM_TEXTS(ShadingPattern::Kind, "clear", "nil");

#undef ONDREL_DOCS_ENUM_TEXTS

// All texts of E, in declaration order.
template <class E>
constexpr std::span<const std::string_view> enum_texts() {
    return EnumTexts<E>::texts;
}

template <class E>
constexpr std::string_view to_text(E value) {
    return EnumTexts<E>::texts[static_cast<std::size_t>(value)];
}

// The value whose text is exactly `text` (case-sensitive), or none.
template <class E>
constexpr std::optional<E> enum_from_text(std::string_view text) {
    const auto& texts = EnumTexts<E>::texts;
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        if (texts[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace ondrel::docs
