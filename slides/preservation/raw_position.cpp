#include "slides/preservation/raw_position.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"

namespace ondrel::slides {
namespace {

struct ValueEdit {
    std::size_t at = 0;
    std::size_t length = 0;
    std::int64_t value = 0;
};

std::optional<std::int64_t> read_i64(std::string_view text) {
    text = text::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Notes an edit for every listed attribute of the tag whose value is not the wanted one.
void note_edits(const xml::Event& tag, std::string_view first_name, std::int64_t first, std::string_view second_name,
                std::int64_t second, std::vector<ValueEdit>& edits) {
    auto cursor = tag.attributes();
    while (auto attribute = cursor.next()) {
        if (!*attribute) continue;
        const std::string_view name = (*attribute)->name;
        if (name != first_name && name != second_name) continue;
        const std::int64_t wanted = name == first_name ? first : second;
        if (read_i64((*attribute)->raw_value) == wanted) continue;
        edits.push_back({(*attribute)->value_offset, (*attribute)->raw_value.size(), wanted});
    }
}

}  // namespace

std::string apply_raw_shape_position(std::string_view xml, const Position& position) {
    xml::Reader reader(xml, xml::ReaderOptions{.validate_utf8 = false});
    bool in_xfrm = false;
    bool off_seen = false;
    bool ext_seen = false;
    std::vector<ValueEdit> edits;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::string(xml);
        const bool tag = event->kind == xml::EventKind::StartTag || event->kind == xml::EventKind::EmptyTag;
        const std::string_view local = event->local_name();
        if (!in_xfrm) {
            if (tag && local == "xfrm") {
                if (event->kind == xml::EventKind::EmptyTag) return std::string(xml);
                in_xfrm = true;
            }
            continue;
        }
        if (event->kind == xml::EventKind::EndTag && local == "xfrm") break;
        if (!tag) continue;
        if (local == "off" && !off_seen) {
            off_seen = true;
            note_edits(*event, "x", position.x_emu, "y", position.y_emu, edits);
        } else if (local == "ext" && !ext_seen) {
            ext_seen = true;
            note_edits(*event, "cx", position.width_emu, "cy", position.height_emu, edits);
        }
    }
    std::sort(edits.begin(), edits.end(), [](const ValueEdit& a, const ValueEdit& b) { return a.at < b.at; });
    std::string out;
    out.reserve(xml.size() + 16);
    std::size_t copied = 0;
    for (const ValueEdit& edit : edits) {
        out.append(xml.substr(copied, edit.at - copied));
        out += std::to_string(edit.value);
        copied = edit.at + edit.length;
    }
    out.append(xml.substr(copied));
    return out;
}

}  // namespace ondrel::slides
