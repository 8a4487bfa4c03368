#include "slides/api/animation_presets.hpp"

#include "core/text/utf8.hpp"
#include "serde/dsl.hpp"
#include "serde/json.hpp"
#include "serde/serde.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

const serde::Codec& serde_codec(const AnimationPresetRecord*) {
    static const auto codec = record<AnimationPresetRecord>("AnimationPresetRecord")
                                  .field("kind", &AnimationPresetRecord::kind)
                                  .field("category", &AnimationPresetRecord::category)
                                  .field("slide", &AnimationPresetRecord::slide)
                                  .field("xml", &AnimationPresetRecord::xml);
    return codec;
}

namespace {

// {"name": null} as the name itself; anything else unchanged.
void unwrap_unit_variant(serde::Json& value) {
    if (!value.is_object() || value.size() != 1 || !value.members()[0].value.is_null()) return;
    value = serde::Json(std::string(value.members()[0].key()));
}

}  // namespace

std::optional<AnimationPresetRecord> decode_animation_preset_line(std::string_view line) {
    if (auto direct = serde::from_json_text<AnimationPresetRecord>(line)) return std::move(*direct);
    // The object form of the names: rewrite them and read the value again. Members stay as
    // written, so a key given twice is still refused.
    auto value = serde::parse_json(line, serde::ParseOptions{.keep_text_order = true});
    if (!value) return std::nullopt;
    if (value->is_array()) {
        if (value->size() != 4) return std::nullopt;
        unwrap_unit_variant((*value)[0]);
        unwrap_unit_variant((*value)[1]);
    } else if (value->is_object()) {
        for (serde::JsonMember& member : value->members()) {
            if (member.key() == "kind" || member.key() == "category") unwrap_unit_variant(member.value);
        }
    }
    auto record = serde::from_json<AnimationPresetRecord>(*value);
    if (!record) return std::nullopt;
    return std::move(*record);
}

void AnimationPresetRange::iterator::advance() {
    current_.reset();
    while (!done_) {
        const std::size_t feed = rest_.find('\n');
        std::string_view line = rest_.substr(0, feed);
        if (feed == std::string_view::npos) {
            done_ = true;
            rest_ = {};
        } else {
            rest_.remove_prefix(feed + 1);
            if (rest_.empty()) done_ = true;
        }
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (text::trim(line).empty()) continue;
        if ((current_ = decode_animation_preset_line(line))) return;
    }
}

AnimationPresetRange decode_animation_presets(std::string_view text) { return AnimationPresetRange(text); }

}  // namespace ondrel::slides
