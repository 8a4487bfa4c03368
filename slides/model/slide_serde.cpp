// The JSON form of a slide and what hangs off it: notes page, comments and their replies,
// transition and its effect, own background, OLE previews, ink blocks and animation effects.
// Raw fragments kept for the save are written only when the slide has them, so that a slide made
// in the editor travels as little more than its shapes.
#include "serde/dsl.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

// ---- notes and comments ----

const serde::Codec& serde_codec(const NotesSlide*) {
    static const auto codec = record<NotesSlide>("NotesSlide")
                                  .field("text_blocks", &NotesSlide::text_blocks)
                                  .field("raw_xml", &NotesSlide::raw_xml, if_set)
                                  .field("raw_rels_xml", &NotesSlide::raw_rels_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CommentPos*) {
    static const auto codec = record<CommentPos>("CommentPos").field("x", &CommentPos::x).field("y", &CommentPos::y);
    return codec;
}

const serde::Codec& serde_codec(const SlideCommentReply*) {
    using R = SlideCommentReply;
    static const auto codec = record<R>("SlideCommentReply")
                                  .field("id", &R::id)
                                  .field("author_id", &R::author_id)
                                  .field("author", &R::author)
                                  .field("initials", &R::initials, if_not_empty)
                                  .field("created", &R::created, if_not_empty)
                                  .field("text", &R::text);
    return codec;
}

const serde::Codec& serde_codec(const SlideComment*) {
    using C = SlideComment;
    static const auto codec = record<C>("SlideComment")
                                  .field("id", &C::id)
                                  .field("author_id", &C::author_id)
                                  .field("author", &C::author)
                                  .field("initials", &C::initials, if_not_empty)
                                  .field("created", &C::created, if_not_empty)
                                  .field("text", &C::text)
                                  .field("resolved", &C::resolved, if_true)
                                  .field("pos", &C::pos, if_set)
                                  .field("replies", &C::replies, if_not_empty)
                                  .field("legacy", &C::legacy, if_true);
    return codec;
}

// ---- background ----

const serde::Codec& serde_codec(const SlideBackground::SolidFill*) {
    static const auto codec =
        record<SlideBackground::SolidFill>("SlideBackground", "SolidFill").field("color", &SlideBackground::SolidFill::color);
    return codec;
}

const serde::Codec& serde_codec(const SlideBackground::Raw*) {
    static const auto codec = record<SlideBackground::Raw>("SlideBackground", "Raw").field("xml", &SlideBackground::Raw::xml);
    return codec;
}

const serde::Codec& serde_codec(const SlideBackground*) {
    static const auto codec =
        enum_of<SlideBackground>("SlideBackground", internally_tagged("kind")).variant("solid_fill", "SolidFill").variant("raw", "Raw");
    return codec;
}

// ---- transition ----

namespace {

// The effects that carry only the dir attribute share one descriptor shape.
template <class V>
const serde::Codec& transition_direction_codec(std::string_view variant) {
    static const auto codec = record<V>("TransitionKind", variant).field("direction", &V::direction, if_set);
    return codec;
}

}  // namespace

const serde::Codec& serde_codec(const TransitionKind::Push*) { return transition_direction_codec<TransitionKind::Push>("Push"); }
const serde::Codec& serde_codec(const TransitionKind::Wipe*) { return transition_direction_codec<TransitionKind::Wipe>("Wipe"); }
const serde::Codec& serde_codec(const TransitionKind::Cover*) { return transition_direction_codec<TransitionKind::Cover>("Cover"); }
const serde::Codec& serde_codec(const TransitionKind::Reveal*) { return transition_direction_codec<TransitionKind::Reveal>("Reveal"); }
const serde::Codec& serde_codec(const TransitionKind::RandomBar*) {
    return transition_direction_codec<TransitionKind::RandomBar>("RandomBar");
}
const serde::Codec& serde_codec(const TransitionKind::Blinds*) { return transition_direction_codec<TransitionKind::Blinds>("Blinds"); }
const serde::Codec& serde_codec(const TransitionKind::Checker*) {
    return transition_direction_codec<TransitionKind::Checker>("Checker");
}
const serde::Codec& serde_codec(const TransitionKind::Comb*) { return transition_direction_codec<TransitionKind::Comb>("Comb"); }
const serde::Codec& serde_codec(const TransitionKind::Strips*) { return transition_direction_codec<TransitionKind::Strips>("Strips"); }
const serde::Codec& serde_codec(const TransitionKind::Zoom*) { return transition_direction_codec<TransitionKind::Zoom>("Zoom"); }

const serde::Codec& serde_codec(const TransitionKind::Morph*) {
    static const auto codec = record<TransitionKind::Morph>("TransitionKind", "Morph").field("option", &TransitionKind::Morph::option, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TransitionKind::Wheel*) {
    static const auto codec = record<TransitionKind::Wheel>("TransitionKind", "Wheel").field("spokes", &TransitionKind::Wheel::spokes, if_set);
    return codec;
}

const serde::Codec& serde_codec(const TransitionKind::Unknown*) {
    static const auto codec = record<TransitionKind::Unknown>("TransitionKind", "Unknown").field("tag", &TransitionKind::Unknown::tag);
    return codec;
}

const serde::Codec& serde_codec(const TransitionKind*) {
    static const auto codec = enum_of<TransitionKind>("TransitionKind", internally_tagged("kind"))
                                  .variant("none", "None")
                                  .variant("fade", "Fade")
                                  .variant("push", "Push")
                                  .variant("wipe", "Wipe")
                                  .variant("cut", "Cut")
                                  .variant("cover", "Cover")
                                  .variant("reveal", "Reveal")
                                  .variant("split", "Split")
                                  .variant("morph", "Morph")
                                  .variant("dissolve", "Dissolve")
                                  .variant("circle", "Circle")
                                  .variant("diamond", "Diamond")
                                  .variant("plus", "Plus")
                                  .variant("wedge", "Wedge")
                                  .variant("newsflash", "Newsflash")
                                  .variant("random_bar", "RandomBar")
                                  .variant("blinds", "Blinds")
                                  .variant("checker", "Checker")
                                  .variant("comb", "Comb")
                                  .variant("strips", "Strips")
                                  .variant("zoom", "Zoom")
                                  .variant("wheel", "Wheel")
                                  .variant("flash", "Flash")
                                  .variant("unknown", "Unknown");
    return codec;
}

const serde::Codec& serde_codec(const TransitionSpeed*) {
    static const auto codec = unit_enum<TransitionSpeed>("TransitionSpeed", {"slow", "medium", "fast"});
    return codec;
}

const serde::Codec& serde_codec(const SlideTransition*) {
    using T = SlideTransition;
    static const auto codec = record<T>("SlideTransition")
                                  .field("kind", &T::kind)
                                  .field("duration_ms", &T::duration_ms, if_set)
                                  .field("speed", &T::speed, if_set)
                                  .field("sound_action_xml", &T::sound_action_xml, if_set)
                                  .field("advance_on_time_ms", &T::advance_on_time_ms, if_set)
                                  .field("through_black", &T::through_black, if_set)
                                  .field("reset_on_click", &T::reset_on_click, if_set);
    return codec;
}

// ---- previews, ink and effects ----

const serde::Codec& serde_codec(const OlePreview*) {
    using O = OlePreview;
    static const auto codec = record<O>("OlePreview")
                                  .field("source_id", &O::source_id)
                                  .field("name", &O::name, if_not_empty)
                                  .field("prog_id", &O::prog_id, if_set)
                                  .field("position", &O::position)
                                  .field("image_id", &O::image_id, if_set)
                                  .field("mime_type", &O::mime_type, if_set)
                                  .field("source_format", &O::source_format, if_set)
                                  .field("before_source_id", &O::before_source_id, if_set);
    return codec;
}

// The fallback picture's id and type are always written, null when the block has none, so the
// front end can tell a block without fallback from one whose answer lost it.
const serde::Codec& serde_codec(const InkAnnotation*) {
    using I = InkAnnotation;
    static const auto codec = record<I>("InkAnnotation")
                                  .field("block_xml", &I::block_xml)
                                  .field("ink_part_id", &I::ink_part_id)
                                  .field("rel_type", &I::rel_type, defaulted)
                                  .field("fallback_image_id", &I::fallback_image_id, defaulted)
                                  .field("fallback_mime_type", &I::fallback_mime_type, defaulted)
                                  .field("position", &I::position, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SlideEffect*) {
    using E = SlideEffect;
    static const auto codec = record<E>("SlideEffect")
                                  .field("spid", &E::spid)
                                  .field("animation", &E::animation)
                                  .field("ctn_id", &E::ctn_id, if_set)
                                  .field("interactive", &E::interactive, if_true)
                                  .field("trigger_spid", &E::trigger_spid, if_set);
    return codec;
}

// ---- the slide ----

const serde::Codec& serde_codec(const Slide*) {
    using S = Slide;
    static const auto codec = record<S>("Slide")
                                  .field("shapes", &S::shapes)
                                  .field("notes", &S::notes, if_set)
                                  .field("transition_xml", &S::transition_xml, if_set)
                                  .field("timing_xml", &S::timing_xml, if_set)
                                  .field("layout_id", &S::layout_id, if_not_empty)
                                  .field("transition", &S::transition, if_set)
                                  .field("hidden", &S::hidden, if_true)
                                  .field("ole_objects_xml", &S::ole_objects_xml, if_not_empty)
                                  .field("diagram_frames_xml", &S::diagram_frames_xml, if_not_empty)
                                  .field("background", &S::background, if_set)
                                  .field("master_shapes_hidden", &S::master_shapes_hidden, if_true)
                                  .field("master_placeholder_anim_hidden", &S::master_placeholder_anim_hidden, if_true)
                                  .field("ext_lst_xml", &S::ext_lst_xml, if_set)
                                  .field("csld_ext_lst_xml", &S::csld_ext_lst_xml, if_set)
                                  .field("csld_cust_data_xml", &S::csld_cust_data_xml, if_set)
                                  .field("clr_map_ovr_xml", &S::clr_map_ovr_xml, if_set)
                                  .field("raw_rels_xml", &S::raw_rels_xml, if_set)
                                  .field("root_ns_decls", &S::root_ns_decls, if_not_empty)
                                  .field("comments", &S::comments, if_not_empty)
                                  .field("comments_part_xml", &S::comments_part_xml, if_set)
                                  .field("legacy_comments_part_xml", &S::legacy_comments_part_xml, if_set)
                                  .field("origin_shapes", &S::origin_shapes, if_not_empty)
                                  .field("effects", &S::effects, if_not_empty)
                                  .field("timeline_cleared", &S::timeline_cleared, if_true)
                                  .field("ole_previews", &S::ole_previews, if_not_empty)
                                  .field("diagram_previews", &S::diagram_previews, if_not_empty)
                                  .field("ink", &S::ink, if_not_empty);
    return codec;
}

}  // namespace ondrel::slides
