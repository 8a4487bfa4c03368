#pragma once
// The placeholder role of a shape: which placeholder of its layout or master it fills.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace ondrel::slides {

struct PlaceholderType {
    struct Title {
        bool operator==(const Title&) const = default;
    };
    struct Body {
        bool operator==(const Body&) const = default;
    };
    struct CtrTitle {
        bool operator==(const CtrTitle&) const = default;
    };
    struct SubTitle {
        bool operator==(const SubTitle&) const = default;
    };
    struct Date {
        bool operator==(const Date&) const = default;
    };
    struct Footer {
        bool operator==(const Footer&) const = default;
    };
    struct SlideNum {
        bool operator==(const SlideNum&) const = default;
    };
    struct Pic {
        bool operator==(const Pic&) const = default;
    };
    struct Chart {
        bool operator==(const Chart&) const = default;
    };
    // Any other placeholder type, kept as written so the writer emits it unchanged.
    struct Other {
        std::string value;

        bool operator==(const Other&) const = default;
    };

    std::variant<Title, Body, CtrTitle, SubTitle, Date, Footer, SlideNum, Pic, Chart, Other> value;

    bool operator==(const PlaceholderType&) const = default;
};

struct Placeholder {
    PlaceholderType ph_type;
    std::optional<std::uint32_t> idx;

    bool operator==(const Placeholder&) const = default;
};

}  // namespace ondrel::slides
