#pragma once
// The records that accompany a slide's shapes: comments, ink, OLE and diagram previews, the
// attributes its shapes had in the source package, and the animation effects of its timing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/animation.hpp"
#include "slides/model/position.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

struct CommentPos {
    std::int64_t x = 0;  // as written in the comments part
    std::int64_t y = 0;

    bool operator==(const CommentPos&) const = default;
};

struct SlideCommentReply {
    std::string id;
    std::string author_id;
    std::string author;
    std::string initials;
    std::string created;  // date-time text as written
    std::string text;

    bool operator==(const SlideCommentReply&) const = default;
};

struct SlideComment {
    std::string id;
    std::string author_id;
    std::string author;
    std::string initials;
    std::string created;  // date-time text as written
    std::string text;
    bool resolved = false;
    std::optional<CommentPos> pos;
    std::vector<SlideCommentReply> replies;
    bool legacy = false;  // from the legacy comments part rather than the modern one

    bool operator==(const SlideComment&) const = default;
};

// The relationship type a slide uses for an ink part when none was recorded.
inline constexpr std::string_view custom_xml_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";

// The relationship type an ink block takes when none was recorded or sent.
inline std::string default_ink_rel_type() { return std::string(custom_xml_relationship_type); }

// One ink (content part) block of a slide.
struct InkAnnotation {
    std::string block_xml;    // the block as written, or the whole alternate-content block
    std::string ink_part_id;  // id of the ink part's bytes in the image cache
    std::string rel_type = default_ink_rel_type();
    std::optional<std::string> fallback_image_id;
    std::optional<std::string> fallback_mime_type;
    std::optional<Position> position;

    bool operator==(const InkAnnotation&) const = default;
};

// The preview picture of an OLE object of a slide.
struct OlePreview {
    std::uint32_t source_id = 0;
    std::string name;
    std::optional<std::string> prog_id;
    Position position;
    std::optional<std::string> image_id;
    std::optional<std::string> mime_type;
    std::optional<std::string> source_format;  // format of the stored preview before conversion
    std::optional<std::uint32_t> before_source_id;  // neighbour fixing the z-order place

    bool operator==(const OlePreview&) const = default;
};

// The drawn form of a diagram (SmartArt) frame of a slide.
struct DiagramPreview {
    std::uint32_t source_id = 0;
    std::string name;
    Position position;
    bool has_drawing = false;
    std::vector<Shape> shapes;
    std::optional<std::uint32_t> before_source_id;

    bool operator==(const DiagramPreview&) const = default;
};

// The source attributes of one shape of the slide part, keyed in the slide by shape id.
struct OriginShape {
    std::string kind;   // local name of the shape element (sp, pic, graphicFrame, ...)
    std::string attrs;  // other attributes of its non-visual properties, ready to write back
    std::optional<std::uint32_t> z;
    std::optional<std::uint32_t> pai;  // id of the enclosing group
    bool decorativo = false;
    std::optional<std::string> ext_lst;

    bool operator==(const OriginShape&) const = default;
};

// One animation effect read from the slide's timing.
struct SlideEffect {
    std::uint32_t spid = 0;  // matches a shape's source_id
    ShapeAnimation animation;
    std::optional<std::uint32_t> ctn_id;
    bool interactive = false;
    std::optional<std::uint32_t> trigger_spid;

    bool operator==(const SlideEffect&) const = default;
};

}  // namespace ondrel::slides
