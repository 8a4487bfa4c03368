// The JSON and MessagePack form of shape boxes and placeholder references.
#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const InheritedBox*) {
    static const auto codec = record<InheritedBox>("InheritedBox")
                                  .field("x_emu", &InheritedBox::x_emu)
                                  .field("y_emu", &InheritedBox::y_emu)
                                  .field("width_emu", &InheritedBox::width_emu)
                                  .field("height_emu", &InheritedBox::height_emu);
    return codec;
}

const serde::Codec& serde_codec(const Position*) {
    static const auto codec = record<Position>("Position")
                                  .field("x_emu", &Position::x_emu)
                                  .field("y_emu", &Position::y_emu)
                                  .field("width_emu", &Position::width_emu)
                                  .field("height_emu", &Position::height_emu)
                                  .field("rot_60k", &Position::rot_60k, defaulted | skip_if_default)
                                  .field("flip_h", &Position::flip_h, if_true)
                                  .field("flip_v", &Position::flip_v, if_true)
                                  .field("inherited_box", &Position::inherited_box, if_set);
    return codec;
}

namespace {

// The content of the "other" placeholder kind is the kind's name, a bare string.
class OtherPlaceholderCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        return serde::read_value(source, serde::string_codec(), &static_cast<PlaceholderType::Other*>(out)->value);
    }
    void write(serde::Sink& sink, const void* value) const override {
        sink.write_string(static_cast<const PlaceholderType::Other*>(value)->value);
    }
};

}  // namespace

const serde::Codec& serde_codec(const PlaceholderType::Other*) {
    static const OtherPlaceholderCodec codec;
    return codec;
}

const serde::Codec& serde_codec(const PlaceholderType*) {
    static const auto codec = enum_of<PlaceholderType>("PlaceholderType", adjacently_tagged("kind", "value"))
                                  .variant("title", "Title")
                                  .variant("body", "Body")
                                  .variant("ctr_title", "CtrTitle")
                                  .variant("sub_title", "SubTitle")
                                  .variant("date", "Date")
                                  .variant("footer", "Footer")
                                  .variant("slide_num", "SlideNum")
                                  .variant("pic", "Pic")
                                  .variant("chart", "Chart")
                                  .variant("other", "Other");
    return codec;
}

const serde::Codec& serde_codec(const Placeholder*) {
    static const auto codec = record<Placeholder>("Placeholder")
                                  .field("ph_type", &Placeholder::ph_type)
                                  .field("idx", &Placeholder::idx, if_set);
    return codec;
}

// ---- hyperlinks and show actions ----

const serde::Codec& serde_codec(const HyperlinkAction::Unsupported*) {
    static const auto codec = record<HyperlinkAction::Unsupported>("HyperlinkAction", "Unsupported")
                                  .field("raw", &HyperlinkAction::Unsupported::raw);
    return codec;
}

const serde::Codec& serde_codec(const HyperlinkAction*) {
    static const auto codec = enum_of<HyperlinkAction>("HyperlinkAction", internally_tagged("kind"))
                                  .variant("next_slide", "NextSlide")
                                  .variant("previous_slide", "PreviousSlide")
                                  .variant("first_slide", "FirstSlide")
                                  .variant("last_slide", "LastSlide")
                                  .variant("end_show", "EndShow")
                                  .variant("unsupported", "Unsupported");
    return codec;
}

const serde::Codec& serde_codec(const Hyperlink::Url*) {
    static const auto codec = record<Hyperlink::Url>("Hyperlink", "Url")
                                  .field("href", &Hyperlink::Url::href)
                                  .field("tooltip", &Hyperlink::Url::tooltip, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Hyperlink::Slide*) {
    static const auto codec = record<Hyperlink::Slide>("Hyperlink", "Slide")
                                  .field("slide_index", &Hyperlink::Slide::slide_index)
                                  .field("tooltip", &Hyperlink::Slide::tooltip, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Hyperlink::Action*) {
    static const auto codec = record<Hyperlink::Action>("Hyperlink", "Action")
                                  .field("action", &Hyperlink::Action::action)
                                  .field("tooltip", &Hyperlink::Action::tooltip, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Hyperlink*) {
    static const auto codec = enum_of<Hyperlink>("Hyperlink", internally_tagged("kind"))
                                  .variant("url", "Url")
                                  .variant("slide", "Slide")
                                  .variant("action", "Action");
    return codec;
}

}  // namespace ondrel::slides
