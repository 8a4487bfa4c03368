#include "render/shape/shaping.hpp"

#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "render/text/utf8_walk.hpp"

namespace ondrel::render {

ShapingContext::ShapingContext(ShapingContext&& other) noexcept
    : kerning(other.kerning), buffer_(std::exchange(other.buffer_, nullptr)), plans_(std::move(other.plans_)) {
    other.plans_.clear();
}

ShapingContext& ShapingContext::operator=(ShapingContext&& other) noexcept {
    if (this == &other) return *this;
    release();
    kerning = other.kerning;
    buffer_ = std::exchange(other.buffer_, nullptr);
    plans_ = std::move(other.plans_);
    other.plans_.clear();
    return *this;
}

ShapingContext::~ShapingContext() { release(); }

void ShapingContext::release() {
    for (Plan& plan : plans_) hb_shape_plan_destroy(plan.plan);
    plans_.clear();
    hb_buffer_destroy(buffer_);
    buffer_ = nullptr;
}

void shape_text(const FontFace& face, ShapingContext& context, std::string_view text,
                double size_px, Direction direction, std::vector<ShapedGlyph>& out,
                const TextAround& around) {
    constexpr auto max_length = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (text.empty() || text.size() > max_length) return;
    const double scale = face.units_per_em() == 0 ? 0.0 : size_px / face.units_per_em();

    hb_buffer_t* buffer = context.buffer_ != nullptr ? std::exchange(context.buffer_, nullptr)
                                                     : hb_buffer_create();
    // With text around, the buffer holds the piece as its item and the rest as pre- and
    // post-context; clusters then count from the start of the text around.
    const bool in_context = !around.text.empty() && around.text.size() <= max_length && around.holds(text);
    const std::string_view whole = in_context ? around.text : text;
    const std::size_t item = in_context ? around.offset : 0;
    hb_buffer_add_utf8(buffer, whole.data(), static_cast<int>(whole.size()), static_cast<unsigned int>(item),
                       static_cast<int>(text.size()));
    if (direction != Direction::None) {
        hb_buffer_set_direction(buffer, direction == Direction::Rtl ? HB_DIRECTION_RTL
                                                                    : HB_DIRECTION_LTR);
    }
    hb_buffer_guess_segment_properties(buffer);
    // Shaping depends on the text alone, never on the process's locale.
    hb_buffer_set_language(buffer, HB_LANGUAGE_INVALID);
    hb_script_t script = hb_buffer_get_script(buffer);
    if (script == HB_SCRIPT_UNKNOWN) {
        // "No script" has one form, so that one cached plan serves every such text.
        script = HB_SCRIPT_INVALID;
        hb_buffer_set_script(buffer, script);
    }

    const int buffer_direction = static_cast<int>(hb_buffer_get_direction(buffer));
    const std::optional<std::uint32_t> script_key =
        script == HB_SCRIPT_INVALID ? std::nullopt : std::optional<std::uint32_t>(script);
    // Word processors kern only where a run asks for it; a context may turn pair kerning off.
    const hb_feature_t no_kerning{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    const hb_feature_t* features = context.kerning ? nullptr : &no_kerning;
    const unsigned int feature_count = context.kerning ? 0 : 1;
    hb_shape_plan_t* plan = nullptr;
    for (const auto& entry : context.plans_) {
        if (entry.direction == buffer_direction && entry.script == script_key) {
            plan = entry.plan;
            break;
        }
    }
    if (plan == nullptr) {
        hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
        hb_buffer_get_segment_properties(buffer, &properties);
        plan = hb_shape_plan_create(face.harfbuzz_face(), &properties, features, feature_count, nullptr);
        context.plans_.push_back({buffer_direction, script_key, plan});
    }
    hb_shape_plan_execute(plan, face.harfbuzz_font(), buffer, features, feature_count);

    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(out.size() + count);
    for (unsigned int i = 0; i < count; ++i) {
        out.push_back({positions[i].x_advance * scale, positions[i].x_offset * scale,
                       -positions[i].y_offset * scale, infos[i].codepoint,
                       infos[i].cluster - static_cast<std::uint32_t>(item)});
    }
    hb_buffer_clear_contents(buffer);
    context.buffer_ = buffer;
}

namespace {

// The joining type of the nearest character that is not transparent (a mark), walking away
// from the piece; non-joining when there is none.
UJoiningType neighbour_joining(std::string_view text, std::size_t from, bool backwards) {
    std::size_t i = from;
    while (backwards ? i > 0 : i < text.size()) {
        std::size_t start = i;
        if (backwards) {
            do --start;
            while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
        }
        const CodePoint cp = decode_utf8_at(text, start);
        const auto type = static_cast<UJoiningType>(u_getIntPropertyValue(static_cast<UChar32>(cp.value), UCHAR_JOINING_TYPE));
        if (type != U_JT_TRANSPARENT) return type;
        i = backwards ? start : start + cp.length;
    }
    return U_JT_NON_JOINING;
}

}  // namespace

bool joins_with_around(std::string_view piece, const TextAround& around) {
    if (around.text.empty() || !around.holds(piece)) return false;
    const UJoiningType before = neighbour_joining(around.text, around.offset, true);
    const UJoiningType after = neighbour_joining(around.text, around.offset + piece.size(), false);
    // The character before joins onward when it is dual- or left-joining (or a joiner); the one
    // after joins backward when it is dual- or right-joining (or a joiner).
    const auto joins = [](UJoiningType type, UJoiningType one_side) {
        return type == U_JT_DUAL_JOINING || type == U_JT_JOIN_CAUSING || type == one_side;
    };
    return joins(before, U_JT_LEFT_JOINING) || joins(after, U_JT_RIGHT_JOINING);
}

std::uint32_t utf16_offset(Utf16Cursor& cursor, std::uint64_t byte_offset) {
    if (cursor.ascii) {
        const std::uint64_t capped = std::min<std::uint64_t>(byte_offset, cursor.text.size());
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(capped, std::numeric_limits<std::uint32_t>::max()));
    }
    if (byte_offset < cursor.position) {
        cursor.position = 0;
        cursor.cursor = 0;
        cursor.utf16 = 0;
    }
    while (cursor.cursor < cursor.text.size()) {
        const CodePoint cp = decode_utf8_at(cursor.text, cursor.cursor);
        if (cursor.line_feeds_removed && (cp.value == '\n' || cp.value == '\r')) {
            cursor.cursor += cp.length;
            cursor.utf16 += 1;
            continue;
        }
        if (cursor.position >= byte_offset) break;
        cursor.cursor += cp.length;
        cursor.position += cp.length;
        cursor.utf16 += utf16_length(cp.value);
    }
    return cursor.utf16;
}

std::vector<std::size_t> hyphen_break_offsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    bool seen_other = false;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decode_utf8_at(text, i);
        const std::size_t after = i + cp.length;
        if (cp.value == U'-' || cp.value == 0x00AD) {
            if (seen_other && after != text.size()) offsets.push_back(after);
        } else {
            seen_other = true;
        }
        i = after;
    }
    return offsets;
}

}  // namespace ondrel::render
