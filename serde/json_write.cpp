// Tree to JSON text: compact, canonical (sorted keys) and indented.
#include "serde/detail/text_out.hpp"
#include "serde/detail/utf8_error.hpp"
#include "serde/json.hpp"
#include "serde/json_builder.hpp"
#include "serde/number_text.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ondrel::serde {
namespace detail {

// 0: copied as is; 'u': \u00xx; '8': the start of a multi-byte character, checked; any other: a
// backslash and that letter.
constexpr std::array<char, 256> make_escape_table() {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = 'u';
    for (int c = 0x80; c < 0x100; ++c) table[static_cast<std::size_t>(c)] = '8';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}
constexpr std::array<char, 256> kEscape = make_escape_table();

// Whether any of 8 bytes needs an escape ('"', '\\' or a control character) or a check (a byte
// of a multi-byte character).
bool needs_escape(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
    return (has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\')) | below_space | (w & kHigh)) != 0;
}

void write_json_string(TextOut& out, std::string_view text) {
    // Worst case: every byte becomes six.
    char* p = out.room(text.size() * 6 + 2);
    *p++ = '"';
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        const char* run = s;
        while (end - s >= 8) {
            std::uint64_t w;
            std::memcpy(&w, s, 8);
            if (needs_escape(w)) break;
            s += 8;
        }
        while (s < end && kEscape[static_cast<unsigned char>(*s)] == 0) ++s;
        std::memcpy(p, run, static_cast<std::size_t>(s - run));
        p += s - run;
        if (s == end) break;
        const auto c = static_cast<unsigned char>(*s);
        const char e = kEscape[c];
        if (e == '8') {
            // Text read from a database or a file may hold bytes that are not UTF-8; a JSON
            // reader may refuse the whole line for them, so each becomes U+FFFD.
            const std::size_t length = utf8_sequence_length(std::string_view(s, static_cast<std::size_t>(end - s)));
            if (length == 0) {
                std::memcpy(p, "\xEF\xBF\xBD", 3);
                p += 3;
                ++s;
            } else {
                std::memcpy(p, s, length);
                p += length;
                s += length;
            }
            continue;
        }
        ++s;
        *p++ = '\\';
        if (e == 'u') {
            static constexpr char kHex[] = "0123456789abcdef";
            *p++ = 'u';
            *p++ = '0';
            *p++ = '0';
            *p++ = kHex[c >> 4];
            *p++ = kHex[c & 0xF];
        } else {
            *p++ = e;
        }
    }
    *p++ = '"';
    out.commit(p);
}

void write_json_f64(TextOut& out, double value) {
    if (!std::isfinite(value)) {
        out.put("null");
        return;
    }
    out.commit(write_f64(out.room(kNumberTextMax), value));
}

void write_json_f32(TextOut& out, float value) {
    if (!std::isfinite(value)) {
        out.put("null");
        return;
    }
    out.commit(write_f32(out.room(kNumberTextMax), value));
}

void write_json_u64(TextOut& out, std::uint64_t value) { out.commit(write_u64(out.room(kNumberTextMax), value)); }

void write_json_i64(TextOut& out, std::int64_t value) { out.commit(write_i64(out.room(kNumberTextMax), value)); }

namespace {

enum class Layout { Compact, Canonical, Pretty };

void newline_and_indent(TextOut& out, int depth) {
    char* p = out.room(1 + static_cast<std::size_t>(depth) * 2);
    *p++ = '\n';
    std::memset(p, ' ', static_cast<std::size_t>(depth) * 2);
    out.commit(p + depth * 2);
}

void write_value(TextOut& out, const Json& value, Layout layout, int depth) {
    switch (value.kind()) {
        case JsonKind::Null: out.put("null"); return;
        case JsonKind::Bool: out.put(value.as_bool() ? "true" : "false"); return;
        case JsonKind::UInt: write_json_u64(out, value.as_u64()); return;
        case JsonKind::NegInt: write_json_i64(out, value.as_i64()); return;
        case JsonKind::Float: write_json_f64(out, value.as_f64()); return;
        case JsonKind::String: write_json_string(out, value.as_string()); return;
        case JsonKind::Array: {
            if (const auto bytes = value.stored_bytes()) {
                // Straight from the bytes, without building a node for each.
                out.put('[');
                for (std::size_t i = 0; i < bytes->size(); ++i) {
                    if (i > 0) out.put(',');
                    if (layout == Layout::Pretty) newline_and_indent(out, depth + 1);
                    write_json_u64(out, (*bytes)[i]);
                }
                if (layout == Layout::Pretty && !bytes->empty()) newline_and_indent(out, depth);
                out.put(']');
                return;
            }
            const auto items = value.items();
            out.put('[');
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i > 0) out.put(',');
                if (layout == Layout::Pretty) newline_and_indent(out, depth + 1);
                write_value(out, items[i], layout, depth + 1);
            }
            if (layout == Layout::Pretty && !items.empty()) newline_and_indent(out, depth);
            out.put(']');
            return;
        }
        case JsonKind::Object: {
            const auto write_member = [&](std::size_t i, const JsonMember& m) {
                if (i > 0) out.put(',');
                if (layout == Layout::Pretty) newline_and_indent(out, depth + 1);
                write_json_string(out, m.key());
                out.put(layout == Layout::Pretty ? std::string_view(": ") : std::string_view(":"));
                write_value(out, m.value, layout, depth + 1);
            };
            const auto members = value.members();
            out.put('{');
            if (layout == Layout::Canonical && !value.keys_sorted()) {
                const auto sorted = JsonBuilder::canonical_members(members);
                for (std::size_t i = 0; i < sorted.size(); ++i) write_member(i, *sorted[i]);
            } else {
                for (std::size_t i = 0; i < members.size(); ++i) write_member(i, members[i]);
            }
            if (layout == Layout::Pretty && !members.empty()) newline_and_indent(out, depth);
            out.put('}');
            return;
        }
    }
}

}  // namespace

void write_json_tree(TextOut& out, const Json& value, bool canonical) {
    write_value(out, value, canonical ? Layout::Canonical : Layout::Compact, 0);
}

void write_json_tree_pretty(TextOut& out, const Json& value, int depth) { write_value(out, value, Layout::Pretty, depth); }

}  // namespace detail

void write_json(std::string& out, const Json& value) {
    detail::TextOut text(out);
    detail::write_value(text, value, detail::Layout::Compact, 0);
}

void write_json_canonical(std::string& out, const Json& value) {
    detail::TextOut text(out);
    detail::write_value(text, value, detail::Layout::Canonical, 0);
}

std::string to_json_text(const Json& value) {
    std::string out;
    write_json(out, value);
    return out;
}

std::string to_json_text_pretty(const Json& value) {
    std::string out;
    {
        detail::TextOut text(out);
        detail::write_value(text, value, detail::Layout::Pretty, 0);
    }
    return out;
}

}  // namespace ondrel::serde
