#pragma once
// Click and mouse-over actions of shapes and text runs.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace ondrel::slides {

// Show actions. The five jumps stand for the "ppaction://hlinkshowjump?jump=..." action texts;
// any other action text is kept unchanged so that a save writes it back.
struct HyperlinkAction {
    struct NextSlide {
        bool operator==(const NextSlide&) const = default;
    };
    struct PreviousSlide {
        bool operator==(const PreviousSlide&) const = default;
    };
    struct FirstSlide {
        bool operator==(const FirstSlide&) const = default;
    };
    struct LastSlide {
        bool operator==(const LastSlide&) const = default;
    };
    struct EndShow {
        bool operator==(const EndShow&) const = default;
    };
    struct Unsupported {
        std::string raw;

        bool operator==(const Unsupported&) const = default;
    };

    std::variant<NextSlide, PreviousSlide, FirstSlide, LastSlide, EndShow, Unsupported> value;

    bool operator==(const HyperlinkAction&) const = default;
};

struct Hyperlink {
    struct Url {
        std::string href;
        std::optional<std::string> tooltip;

        bool operator==(const Url&) const = default;
    };
    struct Slide {
        std::uint32_t slide_index = 0;  // 1-based, the N of the target part slideN.xml
        std::optional<std::string> tooltip;

        bool operator==(const Slide&) const = default;
    };
    struct Action {
        HyperlinkAction action;
        std::optional<std::string> tooltip;

        bool operator==(const Action&) const = default;
    };

    std::variant<Url, Slide, Action> value;

    bool operator==(const Hyperlink&) const = default;
};

}  // namespace ondrel::slides
