#pragma once
// The records of the built-in animation preset catalogue: one JSON line per preset, giving the
// effect, its category, the slide of the reference presentation it was taken from and its
// timing fragment (one p:par). Lines are decoded one at a time as they are walked; a line that
// does not decode is left out.
//
//   for (const AnimationPresetRecord& preset : decode_animation_presets(text)) use(preset.xml);
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "serde/fwd.hpp"
#include "slides/model/animation.hpp"

namespace ondrel::slides {

struct AnimationPresetRecord {
    AnimationKind kind = AnimationKind::Appear;
    AnimationCategory category = AnimationCategory::Entrance;
    std::uint32_t slide = 0;
    std::string xml;

    bool operator==(const AnimationPresetRecord&) const = default;
};

const serde::Codec& serde_codec(const AnimationPresetRecord*);

// One line as a record: an object with the four keys (others ignored, none twice) or an array of
// the four values in order; kind and category by name, or as {"name": null}.
std::optional<AnimationPresetRecord> decode_animation_preset_line(std::string_view line);

// The records of a JSON Lines text in line order, decoded lazily; the text must outlive the range.
class AnimationPresetRange {
public:
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = AnimationPresetRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const AnimationPresetRecord*;
        using reference = const AnimationPresetRecord&;

        iterator() = default;
        explicit iterator(std::string_view rest) : rest_(rest) { advance(); }
        reference operator*() const { return *current_; }
        pointer operator->() const { return &*current_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        bool operator==(const iterator& other) const { return !current_ && !other.current_; }

    private:
        void advance();
        std::string_view rest_;
        bool done_ = false;
        std::optional<AnimationPresetRecord> current_;
    };

    explicit AnimationPresetRange(std::string_view text) : text_(text) {}
    iterator begin() const { return iterator(text_); }
    iterator end() const { return iterator(); }

private:
    std::string_view text_;
};

AnimationPresetRange decode_animation_presets(std::string_view text);

}  // namespace ondrel::slides
