#pragma once
// A slide and the records that hang directly off it: notes, background and transition.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "slides/model/annotations.hpp"
#include "slides/model/shape.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

struct NotesSlide {
    std::vector<Paragraph> text_blocks;
    std::optional<std::string> raw_xml;       // the whole notes part
    std::optional<std::string> raw_rels_xml;  // its relationships part

    bool operator==(const NotesSlide&) const = default;
};

// The slide's own background; without one the slide shows its layout's or master's.
struct SlideBackground {
    struct SolidFill {
        std::string color;  // six hex digits

        bool operator==(const SolidFill&) const = default;
    };
    struct Raw {
        std::string xml;  // the background element verbatim

        bool operator==(const Raw&) const = default;
    };

    std::variant<SolidFill, Raw> value;

    bool operator==(const SlideBackground&) const = default;
};

// The transition effect. Each alternative stands for the effect element of the same name
// (RandomBar for randomBar; Reveal also for pull); Unknown keeps any other element's name.
struct TransitionKind {
    struct None {
        bool operator==(const None&) const = default;
    };
    struct Fade {
        bool operator==(const Fade&) const = default;
    };
    struct Push {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Push&) const = default;
    };
    struct Wipe {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Wipe&) const = default;
    };
    struct Cut {
        bool operator==(const Cut&) const = default;
    };
    struct Cover {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Cover&) const = default;
    };
    struct Reveal {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Reveal&) const = default;
    };
    struct Split {
        bool operator==(const Split&) const = default;
    };
    struct Morph {
        std::optional<std::string> option;

        bool operator==(const Morph&) const = default;
    };
    struct Dissolve {
        bool operator==(const Dissolve&) const = default;
    };
    struct Circle {
        bool operator==(const Circle&) const = default;
    };
    struct Diamond {
        bool operator==(const Diamond&) const = default;
    };
    struct Plus {
        bool operator==(const Plus&) const = default;
    };
    struct Wedge {
        bool operator==(const Wedge&) const = default;
    };
    struct Newsflash {
        bool operator==(const Newsflash&) const = default;
    };
    struct RandomBar {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const RandomBar&) const = default;
    };
    struct Blinds {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Blinds&) const = default;
    };
    struct Checker {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Checker&) const = default;
    };
    struct Comb {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Comb&) const = default;
    };
    struct Strips {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Strips&) const = default;
    };
    struct Zoom {
        std::optional<std::string> direction;  // the dir attribute as written

        bool operator==(const Zoom&) const = default;
    };
    struct Wheel {
        std::optional<std::uint32_t> spokes;

        bool operator==(const Wheel&) const = default;
    };
    struct Flash {
        bool operator==(const Flash&) const = default;
    };
    struct Unknown {
        std::string tag;  // local name of the effect element, possibly empty

        bool operator==(const Unknown&) const = default;
    };

    std::variant<None, Fade, Push, Wipe, Cut, Cover, Reveal, Split, Morph, Dissolve, Circle,
                 Diamond, Plus, Wedge, Newsflash, RandomBar, Blinds, Checker, Comb, Strips, Zoom,
                 Wheel, Flash, Unknown>
        value;

    bool operator==(const TransitionKind&) const = default;
};

enum class TransitionSpeed : std::uint8_t { Slow, Medium, Fast };

struct SlideTransition {
    TransitionKind kind;
    std::optional<std::uint32_t> duration_ms;
    std::optional<TransitionSpeed> speed;
    std::optional<std::string> sound_action_xml;
    std::optional<std::uint32_t> advance_on_time_ms;
    std::optional<bool> through_black;
    std::optional<bool> reset_on_click;

    bool operator==(const SlideTransition&) const = default;
};

struct Slide {
    std::vector<Shape> shapes;
    std::optional<NotesSlide> notes;
    std::optional<std::string> transition_xml;
    std::optional<std::string> timing_xml;
    std::string layout_id;
    std::optional<SlideTransition> transition;
    bool hidden = false;
    std::vector<std::string> ole_objects_xml;
    std::vector<std::string> diagram_frames_xml;
    std::optional<SlideBackground> background;
    bool master_shapes_hidden = false;
    bool master_placeholder_anim_hidden = false;
    std::optional<std::string> ext_lst_xml;
    std::optional<std::string> csld_ext_lst_xml;
    std::optional<std::string> csld_cust_data_xml;
    std::optional<std::string> clr_map_ovr_xml;
    std::optional<std::string> raw_rels_xml;
    std::map<std::string, std::string> root_ns_decls;  // prefix to namespace name
    std::vector<SlideComment> comments;
    std::optional<std::string> comments_part_xml;
    std::optional<std::string> legacy_comments_part_xml;
    std::map<std::uint32_t, OriginShape> origin_shapes;  // by shape id
    std::vector<SlideEffect> effects;
    bool timeline_cleared = false;
    std::vector<OlePreview> ole_previews;
    std::vector<DiagramPreview> diagram_previews;
    std::vector<InkAnnotation> ink;

    bool operator==(const Slide&) const = default;
};

}  // namespace ondrel::slides
