#pragma once
// The codecs of the presentation model's records and enums (found by argument-dependent lookup;
// serde/serde.hpp reads and writes any of them). Records are objects with their keys in
// declaration order; the tagged enums carry their tag key first.
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "serde/error.hpp"
#include "serde/fwd.hpp"
#include "serde/json.hpp"

#include "slides/model/animation.hpp"
#include "slides/model/annotations.hpp"
#include "slides/model/command_records.hpp"
#include "slides/model/fill.hpp"
#include "slides/model/hyperlink.hpp"
#include "slides/model/master.hpp"
#include "slides/model/placeholder.hpp"
#include "slides/model/position.hpp"
#include "slides/model/presentation.hpp"
#include "slides/model/shape.hpp"
#include "slides/model/slide.hpp"
#include "slides/model/text.hpp"

namespace ondrel::slides {

const serde::Codec& serde_codec(const InheritedBox*);
const serde::Codec& serde_codec(const Position*);
const serde::Codec& serde_codec(const PlaceholderType::Other*);  // the kind's name, a bare string
const serde::Codec& serde_codec(const PlaceholderType*);
const serde::Codec& serde_codec(const Placeholder*);

const serde::Codec& serde_codec(const HyperlinkAction*);
const serde::Codec& serde_codec(const HyperlinkAction::Unsupported*);
const serde::Codec& serde_codec(const Hyperlink*);
const serde::Codec& serde_codec(const Hyperlink::Url*);
const serde::Codec& serde_codec(const Hyperlink::Slide*);
const serde::Codec& serde_codec(const Hyperlink::Action*);

const serde::Codec& serde_codec(const BulletStyle*);
const serde::Codec& serde_codec(const BulletStyle::Char*);
const serde::Codec& serde_codec(const BulletStyle::AutoNum*);
const serde::Codec& serde_codec(const SpacingValue*);
const serde::Codec& serde_codec(const SpacingValue::Percent*);
const serde::Codec& serde_codec(const SpacingValue::Points*);
const serde::Codec& serde_codec(const TextField*);
const serde::Codec& serde_codec(const Run*);
const serde::Codec& serde_codec(const Paragraph*);
const serde::Codec& serde_codec(const TextAnchor*);
const serde::Codec& serde_codec(const TextWrap*);
const serde::Codec& serde_codec(const AutofitKind*);
const serde::Codec& serde_codec(const AutofitKind::NormalAutofit*);
const serde::Codec& serde_codec(const TextBodyProperties*);
const serde::Codec& serde_codec(const TextInsets*);

const serde::Codec& serde_codec(const FillRectFrac*);
const serde::Codec& serde_codec(const GradientStop*);
const serde::Codec& serde_codec(const GradientPathShape*);
const serde::Codec& serde_codec(const RectAlignment*);
const serde::Codec& serde_codec(const BlipMode*);
const serde::Codec& serde_codec(const BlipMode::Stretch*);
const serde::Codec& serde_codec(const BlipMode::Tile*);
const serde::Codec& serde_codec(const Fill*);
const serde::Codec& serde_codec(const Fill::Solid*);
const serde::Codec& serde_codec(const Fill::Gradient*);
const serde::Codec& serde_codec(const Fill::Blip*);
const serde::Codec& serde_codec(const Fill::Pattern*);

const serde::Codec& serde_codec(const AnimationKind*);
const serde::Codec& serde_codec(const AnimationCategory*);
const serde::Codec& serde_codec(const AnimationTrigger*);
const serde::Codec& serde_codec(const MotionPath*);
const serde::Codec& serde_codec(const ShapeAnimation*);

const serde::Codec& serde_codec(const GeometricKind*);
const serde::Codec& serde_codec(const SlideChartType*);
const serde::Codec& serde_codec(const MediaKind*);
const serde::Codec& serde_codec(const TextShapeRaw*);
const serde::Codec& serde_codec(const LineEnd*);
const serde::Codec& serde_codec(const ConnectionEnd*);
const serde::Codec& serde_codec(const MediaOptions*);
const serde::Codec& serde_codec(const BlipFillExtras*);
const serde::Codec& serde_codec(const TableColumn*);
const serde::Codec& serde_codec(const TableCell*);
const serde::Codec& serde_codec(const TableRow*);
const serde::Codec& serde_codec(const ChartSeries*);
const serde::Codec& serde_codec(const ChartSidecar*);
const serde::Codec& serde_codec(const Shape::Text*);
const serde::Codec& serde_codec(const Shape::Image*);
const serde::Codec& serde_codec(const Shape::Table*);
const serde::Codec& serde_codec(const Shape::Chart*);
const serde::Codec& serde_codec(const Shape::Geometric*);
const serde::Codec& serde_codec(const Shape::Group*);
const serde::Codec& serde_codec(const Shape::Connector*);
const serde::Codec& serde_codec(const Shape::CustomGeometry*);
// Lists of shapes read from a command argument take only names as tags; a group's children, read
// inside the group's object, also take a kind's position (0 for text). Groups nest at most
// max_group_depth levels on reading, as in a package.
const serde::Codec& serde_codec(const Shape*);

const serde::Codec& serde_codec(const DiagramPreview*);
const serde::Codec& serde_codec(const OriginShape*);

const serde::Codec& serde_codec(const NotesSlide*);
const serde::Codec& serde_codec(const CommentPos*);
const serde::Codec& serde_codec(const SlideCommentReply*);
const serde::Codec& serde_codec(const SlideComment*);
const serde::Codec& serde_codec(const SlideBackground*);
const serde::Codec& serde_codec(const SlideBackground::SolidFill*);
const serde::Codec& serde_codec(const SlideBackground::Raw*);
const serde::Codec& serde_codec(const TransitionKind*);
const serde::Codec& serde_codec(const TransitionKind::Push*);
const serde::Codec& serde_codec(const TransitionKind::Wipe*);
const serde::Codec& serde_codec(const TransitionKind::Cover*);
const serde::Codec& serde_codec(const TransitionKind::Reveal*);
const serde::Codec& serde_codec(const TransitionKind::Morph*);
const serde::Codec& serde_codec(const TransitionKind::RandomBar*);
const serde::Codec& serde_codec(const TransitionKind::Blinds*);
const serde::Codec& serde_codec(const TransitionKind::Checker*);
const serde::Codec& serde_codec(const TransitionKind::Comb*);
const serde::Codec& serde_codec(const TransitionKind::Strips*);
const serde::Codec& serde_codec(const TransitionKind::Zoom*);
const serde::Codec& serde_codec(const TransitionKind::Wheel*);
const serde::Codec& serde_codec(const TransitionKind::Unknown*);
const serde::Codec& serde_codec(const TransitionSpeed*);
const serde::Codec& serde_codec(const SlideTransition*);
const serde::Codec& serde_codec(const OlePreview*);
// The fallback picture's id and MIME type are written as null when unset; a missing rel_type
// reads as the custom XML relationship type.
const serde::Codec& serde_codec(const InkAnnotation*);
const serde::Codec& serde_codec(const SlideEffect*);
const serde::Codec& serde_codec(const Slide*);

const serde::Codec& serde_codec(const ColorSchemeEntry*);
const serde::Codec& serde_codec(const ColorMapEntry*);
const serde::Codec& serde_codec(const LayoutMeta*);
const serde::Codec& serde_codec(const SlideLayout*);
const serde::Codec& serde_codec(const SlideMasterInfo*);
const serde::Codec& serde_codec(const MasterThemeEdit*);
const serde::Codec& serde_codec(const TemplatePackage*);
const serde::Codec& serde_codec(const AvailableLayout*);
const serde::Codec& serde_codec(const PresentationSection*);
const serde::Codec& serde_codec(const CustomShow*);
const serde::Codec& serde_codec(const FooterSettings*);
const serde::Codec& serde_codec(const EmbeddedFontRel*);
const serde::Codec& serde_codec(const ShowProps*);
const serde::Codec& serde_codec(const Presentation*);

const serde::Codec& serde_codec(const Caixa*);
const serde::Codec& serde_codec(const TemplatePart*);
const serde::Codec& serde_codec(const TemplateEdit*);
const serde::Codec& serde_codec(const TemplateEdit::Move*);
const serde::Codec& serde_codec(const TemplateEdit::Delete*);
const serde::Codec& serde_codec(const TemplateEdit::InsertRect*);
const serde::Codec& serde_codec(const TemplateEdit::InsertText*);
const serde::Codec& serde_codec(const TemplateEdit::InsertImage*);
const serde::Codec& serde_codec(const TemplateEdit::Background*);
const serde::Codec& serde_codec(const Crop*);
const serde::Codec& serde_codec(const ShapePlacement*);
const serde::Codec& serde_codec(const SlideArrangement*);
const serde::Codec& serde_codec(const InsertedImageResult*);
const serde::Codec& serde_codec(const InsertedMediaResult*);
const serde::Codec& serde_codec(const MediaInsertExtras*);
const serde::Codec& serde_codec(const MonitorKey*);

// The presentation as a command answers it (the buffer sized once from the deck's content) and
// as a command argument is read back.
std::string serialize_presentation(const Presentation& presentation);
std::expected<Presentation, serde::Error> deserialize_presentation(const serde::Json& value);

// A list of text pairs (a theme edit's colours), each an array of exactly two strings.
std::expected<std::vector<std::pair<std::string, std::string>>, serde::Error> deserialize_text_pair_list(
    const serde::Json& value);

// An f64 that a deck needs as a number (fill rectangles, gradient stops, tile scales, motion-path
// points): a value that is not finite is written as 0.0 rather than null, so that what was opened
// can always be saved again; reading is the plain f64 one.
const serde::Codec& finite_f64_codec();

}  // namespace ondrel::slides
