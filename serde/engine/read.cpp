// Reading: walks a codec description and asks the source for each value. Everything that is the
// same in every format lives here (which fields are required, defaults, duplicates, the order of
// checks, tagged enumerations); everything that differs (what a value may look like, the words of
// a type error) is the source's.
#include "serde/codec.hpp"
#include "serde/detail/messages.hpp"
#include "serde/source.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace ondrel::serde {

// ---- Source defaults ----

bool Source::fail(std::string message) {
    Source& r = root();
    if (&r != this) return r.fail(std::move(message));
    if (!failed_) {
        failed_ = true;
        error_ = std::move(message);
    }
    return false;
}

void Source::clear_error() {
    Source& r = root();
    r.failed_ = false;
    r.error_.clear();
}

FieldKey Source::describe_buffered_key(BufRef) { return {}; }
void Source::push_value(BufRef) {}
void Source::push_map(std::span<const BufEntry>) {}
void Source::push_seq(std::span<const BufRef>) {}
void Source::pop_view() {}

namespace {

// Seen flags of a record's fields without a heap allocation for ordinary records.
class SeenFields {
public:
    explicit SeenFields(std::size_t n) {
        if (n > kInline) more_.assign(n, false);
    }
    bool test(std::size_t i) const { return more_.empty() ? inline_[i] : static_cast<bool>(more_[i]); }
    void set(std::size_t i) {
        if (more_.empty()) {
            inline_[i] = true;
        } else {
            more_[i] = true;
        }
    }

private:
    static constexpr std::size_t kInline = 64;
    bool inline_[kInline] = {};
    std::vector<bool> more_;
};

// Steps to the next entry of the open map and reads its key (unless the map has ended).
bool next_keyed_entry(Source& src, bool& has, FieldKey& key) {
    return src.next_entry(has) && (!has || src.read_field_key(key));
}

bool positionally_required(const FieldDesc& f) { return f.presence != Presence::Defaulted; }

// The field a key names: by name or alias, or (unless the record merges flattened records) by
// position.
int match_field(const RecordCodec& rec, const FieldKey& key) {
    if (key.form == FieldKey::Form::Index) {
        if (rec.has_flatten || key.index >= rec.fields.size()) return -1;
        return static_cast<int>(key.index);
    }
    for (std::size_t i = 0; i < rec.fields.size(); ++i) {
        const FieldDesc& f = rec.fields[i];
        if (f.flatten) continue;
        if (f.key == key.text || (!f.alias.empty() && f.alias == key.text)) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string_view> field_names(const RecordCodec& rec) {
    std::vector<std::string_view> names;
    for (const FieldDesc& f : rec.fields) {
        if (!f.flatten) names.push_back(f.key);
    }
    return names;
}

bool read_field(Source& src, const FieldDesc& f, void* base) { return read_value(src, f.codec(), field_in(f, base)); }

// A record whose keys stand in its parent's object: it takes, from the entries the parent did not
// know, those whose key is one of its names.
bool read_flattened(Source& src, const FieldDesc& field, std::vector<BufEntry>& collected, void* base) {
    const auto& rec = static_cast<const RecordCodec&>(field.codec());
    void* out = field_in(field, base);
    SeenFields seen(rec.fields.size());
    Source& buffered = src.buffered();
    for (BufEntry& entry : collected) {
        if (entry.taken) continue;
        const FieldKey key = buffered.describe_buffered_key(entry.key);
        if (key.form != FieldKey::Form::Text && key.form != FieldKey::Form::Bytes) continue;
        if (!key.valid_utf8) continue;
        FieldKey by_name = key;
        by_name.form = FieldKey::Form::Text;
        const int i = match_field(rec, by_name);
        if (i < 0) continue;
        entry.taken = true;
        if (seen.test(static_cast<std::size_t>(i))) return src.fail(detail::duplicate_field(rec.fields[i].key));
        seen.set(static_cast<std::size_t>(i));
        buffered.push_value(entry.value);
        const bool ok = read_field(buffered, rec.fields[i], out);
        buffered.pop_view();
        if (!ok) return false;
    }
    for (std::size_t i = 0; i < rec.fields.size(); ++i) {
        const FieldDesc& f = rec.fields[i];
        if (!seen.test(i) && f.presence == Presence::Required) return src.fail(detail::missing_field(f.key));
    }
    return true;
}

bool read_record_map(Source& src, const RecordCodec& rec, void* out) {
    SeenFields seen(rec.fields.size());
    std::vector<BufEntry> collected;
    for (;;) {
        bool has = false;
        FieldKey key;
        if (!next_keyed_entry(src, has, key)) return false;
        if (!has) break;
        if (key.form == FieldKey::Form::Other) return src.reject_key("field identifier");
        const int i = match_field(rec, key);
        if (i < 0) {
            if (rec.deny_unknown_fields) {
                const auto names = field_names(rec);
                return src.fail(detail::unknown_field(key.text, names));
            }
            if (rec.has_flatten) {
                BufEntry entry{};
                if (!src.buffer_key(key, entry.key) || !src.buffer_value(entry.value)) return false;
                collected.push_back(entry);
                continue;
            }
            if (!src.skip()) return false;
            continue;
        }
        const auto index = static_cast<std::size_t>(i);
        if (seen.test(index)) return src.fail(detail::duplicate_field(rec.fields[index].key));
        seen.set(index);
        if (!read_field(src, rec.fields[index], out)) return false;
    }
    src.close_map();
    for (std::size_t i = 0; i < rec.fields.size(); ++i) {
        const FieldDesc& f = rec.fields[i];
        if (f.flatten) {
            if (!read_flattened(src, f, collected, out)) return false;
            continue;
        }
        if (!seen.test(i) && f.presence == Presence::Required) return src.fail(detail::missing_field(f.key));
    }
    return true;
}

bool read_record_seq(Source& src, const RecordCodec& rec, void* out) {
    const std::size_t n = rec.fields.size();
    for (std::size_t i = 0; i < n; ++i) {
        bool has = false;
        if (!src.next_element(has)) return false;
        if (!has) {
            for (std::size_t j = i; j < n; ++j) {
                if (positionally_required(rec.fields[j])) return src.fail(detail::invalid_length(j, rec.counted));
            }
            src.close_seq();
            return true;
        }
        if (!read_field(src, rec.fields[i], out)) return false;
    }
    return src.close_fixed_seq(n);
}

bool read_record(Source& src, const RecordCodec& rec, void* out) {
    if (rec.has_flatten || rec.map_only) {
        // A record that merges another record's keys into its own object has no array form.
        ValueKind kind{};
        if (!src.peek(kind)) return false;
        if (kind != ValueKind::Map) return src.reject_value(rec.expecting);
    }
    if (rec.seq_only) {
        ValueKind kind{};
        if (!src.peek(kind)) return false;
        if (kind != ValueKind::Seq) return src.reject_value(rec.expecting);
    }
    Source::RecordForm form{};
    if (!src.open_record(rec.expecting, form)) return false;
    const bool read = form == Source::RecordForm::Map ? read_record_map(src, rec, out) : read_record_seq(src, rec, out);
    if (!read) return false;
    std::string message;
    if (rec.check != nullptr && !rec.check(out, message)) return src.fail(std::move(message));
    return true;
}

bool read_list(Source& src, const ListCodec& list, void* out) {
    std::size_t count = 0;
    if (!src.open_seq("a sequence", Source::SeqUse::List, count)) return false;
    // A forged count must not reserve more than about 1 MiB before elements actually arrive.
    if (count > 0) list.reserve(out, std::min(count, std::max<std::size_t>(1, (1u << 20) / list.element_size)));
    const Codec& element = list.element();
    for (;;) {
        bool has = false;
        if (!src.next_element(has)) return false;
        if (!has) break;
        if (!read_value(src, element, list.append(out))) return false;
    }
    src.close_seq();
    return true;
}

bool read_map(Source& src, const MapCodec& map, void* out) {
    if (!src.open_map("a map")) return false;
    const Codec& key_codec = map.key();
    const Codec& value_codec = map.value();
    std::string text;
    for (;;) {
        bool has = false;
        if (!src.next_entry(has)) return false;
        if (!has) break;
        MapCodec::Key key;
        if (key_codec.kind == CodecKind::UInt) {
            const auto& k = static_cast<const IntCodec&>(key_codec);
            if (!src.read_map_key_uint(key.u, k.max, k.word)) return false;
        } else if (key_codec.kind == CodecKind::Int) {
            const auto& k = static_cast<const IntCodec&>(key_codec);
            if (!src.read_map_key_int(key.i, k.min, static_cast<std::int64_t>(k.max), k.word)) return false;
        } else {
            if (!src.read_map_key_string(text)) return false;
            key.text = text;
        }
        if (!read_value(src, value_codec, map.slot(out, key))) return false;
    }
    src.close_map();
    return true;
}

bool read_tuple(Source& src, const TupleCodec& tuple, void* out) {
    static constexpr std::string_view kExpecting = "a tuple of size 2";
    std::size_t count = 0;
    if (!src.open_seq(kExpecting, Source::SeqUse::Tuple, count)) return false;
    for (int i = 0; i < 2; ++i) {
        bool has = false;
        if (!src.next_element(has)) return false;
        if (!has) return src.fail(detail::invalid_length(static_cast<std::size_t>(i), kExpecting));
        if (!read_value(src, i == 0 ? tuple.first() : tuple.second(), tuple.get(out, i))) return false;
    }
    return src.close_fixed_seq(2);
}

void store_index(void* out, std::uint8_t size, std::size_t index) {
    switch (size) {
        case 1: *static_cast<std::uint8_t*>(out) = static_cast<std::uint8_t>(index); break;
        case 2: *static_cast<std::uint16_t*>(out) = static_cast<std::uint16_t>(index); break;
        case 8: *static_cast<std::uint64_t*>(out) = index; break;
        default: *static_cast<std::uint32_t*>(out) = static_cast<std::uint32_t>(index); break;
    }
}

bool read_unit_enum(Source& src, const UnitEnumCodec& e, void* out) {
    std::size_t index = 0;
    bool has_content = false;
    if (!src.open_enum(e.names, index, has_content)) return false;
    if (has_content && !src.read_unit_content()) return false;
    if (!src.close_enum(has_content)) return false;
    store_index(out, e.size, index);
    return true;
}

std::string unit_variant_expecting(const EnumCodec& e, const VariantDesc& v) {
    std::string out = "unit variant ";
    out += e.name;
    out += "::";
    out += v.display;
    return out;
}

bool read_external(Source& src, const EnumCodec& e, void* out) {
    std::size_t index = 0;
    bool has_content = false;
    if (!src.open_enum(e.names, index, has_content)) return false;
    const VariantDesc& v = e.variants[index];
    void* content = e.emplace(out, index);
    if (v.shape == VariantShape::Unit) {
        if (has_content && !src.read_unit_content()) return false;
    } else if (!has_content) {
        return src.fail(detail::invalid_type("unit variant", v.shape == VariantShape::Newtype ? "newtype variant" : "struct variant"));
    } else if (!read_value(src, v.codec(), content)) {
        return false;
    }
    return src.close_enum(has_content);
}

// The variant of a tagged enumeration, read from the buffered copy of the rest of its value.
bool read_buffered_variant(Source& buffered, const EnumCodec& e, std::size_t index, void* out) {
    const VariantDesc& v = e.variants[index];
    void* content = e.emplace(out, index);
    if (v.shape == VariantShape::Unit) return buffered.skip();
    return read_value(buffered, v.codec(), content);
}

bool read_internal(Source& src, const EnumCodec& e, void* out) {
    ValueKind kind{};
    if (!src.peek(kind)) return false;
    std::size_t index = 0;
    if (kind == ValueKind::Map) {
        if (!src.open_map(e.expecting)) return false;
        std::vector<BufEntry> rest;
        bool have_tag = false;
        for (;;) {
            bool has = false;
            if (!src.next_entry(has)) return false;
            if (!has) break;
            FieldKey key;
            if (!src.read_field_key(key)) return false;
            const bool is_tag = (key.form == FieldKey::Form::Text || key.form == FieldKey::Form::Bytes) && key.text == e.tag;
            if (is_tag) {
                if (have_tag) return src.fail(detail::duplicate_field(e.tag));
                if (!src.read_variant_id(e.names, index)) return false;
                have_tag = true;
                continue;
            }
            BufEntry entry{};
            if (!src.buffer_key(key, entry.key) || !src.buffer_value(entry.value)) return false;
            rest.push_back(entry);
        }
        src.close_map();
        if (!have_tag) return src.fail(detail::missing_field(e.tag));
        Source& buffered = src.buffered();
        buffered.push_map(rest);
        const bool ok = read_buffered_variant(buffered, e, index, out);
        buffered.pop_view();
        return ok;
    }
    if (kind == ValueKind::Seq) {
        std::size_t count = 0;
        if (!src.open_seq(e.expecting, Source::SeqUse::Record, count)) return false;
        bool has = false;
        if (!src.next_element(has)) return false;
        if (!has) return src.fail(detail::missing_field(e.tag));
        if (!src.read_variant_id(e.names, index)) return false;
        std::vector<BufRef> rest;
        for (;;) {
            if (!src.next_element(has)) return false;
            if (!has) break;
            BufRef item = nullptr;
            if (!src.buffer_value(item)) return false;
            rest.push_back(item);
        }
        src.close_seq();
        // A variant without data takes no elements after its tag.
        if (e.variants[index].shape == VariantShape::Unit && !rest.empty()) {
            return src.fail(detail::invalid_length(rest.size(), detail::elements_in_sequence(0)));
        }
        Source& buffered = src.buffered();
        buffered.push_seq(rest);
        const bool ok = read_buffered_variant(buffered, e, index, out);
        buffered.pop_view();
        return ok;
    }
    return src.reject_value(e.expecting);
}

// The content of an adjacently tagged value once its variant is known.
bool read_adjacent_content(Source& src, const EnumCodec& e, std::size_t index, void* out) {
    const VariantDesc& v = e.variants[index];
    void* content = e.emplace(out, index);
    if (v.shape == VariantShape::Unit) return src.read_null(unit_variant_expecting(e, v));
    return read_value(src, v.codec(), content);
}

bool read_adjacent_map(Source& src, const EnumCodec& e, void* out) {
    if (!src.open_map(e.expecting)) return false;
    bool have_tag = false;
    bool have_content = false;
    BufRef held = nullptr;
    std::size_t index = 0;
    for (;;) {
        bool has = false;
        FieldKey key;
        if (!next_keyed_entry(src, has, key)) return false;
        if (!has) break;
        if (key.form == FieldKey::Form::Other) {
            std::string expected = "\"";
            expected += e.tag;
            expected += "\", \"";
            expected += e.content_key;
            expected += "\", or other ignored fields";
            return src.reject_key(expected);
        }
        const bool named = key.form != FieldKey::Form::Index;
        const bool is_tag = named ? key.text == e.tag : key.index == 0;
        const bool is_content = named ? key.text == e.content_key : key.index == 1;
        if (is_tag) {
            if (have_tag) return src.fail(detail::duplicate_field(e.tag));
            if (!src.read_tag_value(e.names, index)) return false;
            have_tag = true;
            if (held != nullptr) {
                Source& buffered = src.buffered();
                buffered.push_value(held);
                const bool ok = read_adjacent_content(buffered, e, index, out);
                buffered.pop_view();
                if (!ok) return false;
                have_content = true;
            }
        } else if (is_content) {
            if (have_content || held != nullptr) return src.fail(detail::duplicate_field(e.content_key));
            if (!have_tag) {
                if (!src.buffer_value(held)) return false;
                continue;
            }
            if (!read_adjacent_content(src, e, index, out)) return false;
            have_content = true;
        } else if (!src.skip()) {
            return false;
        }
    }
    src.close_map();
    if (!have_tag) return src.fail(detail::missing_field(e.tag));
    if (!have_content) {
        if (e.variants[index].shape != VariantShape::Unit) return src.fail(detail::missing_field(e.content_key));
        e.emplace(out, index);
    }
    return true;
}

bool read_adjacent(Source& src, const EnumCodec& e, void* out) {
    ValueKind kind{};
    if (!src.peek(kind)) return false;
    if (kind == ValueKind::Map) return read_adjacent_map(src, e, out);
    if (kind != ValueKind::Seq && kind != ValueKind::Bytes) return src.reject_value(e.expecting);
    std::size_t count = 0;
    if (!src.open_seq(e.expecting, Source::SeqUse::Record, count)) return false;
    std::size_t index = 0;
    bool has = false;
    if (!src.next_element(has)) return false;
    if (!has) return src.fail(detail::invalid_length(0, e.expecting));
    if (!src.read_variant_id(e.names, index)) return false;
    if (!src.next_element(has)) return false;
    if (!has) return src.fail(detail::invalid_length(1, e.expecting));
    if (!read_adjacent_content(src, e, index, out)) return false;
    return src.close_fixed_seq(2);
}

bool read_untagged(Source& src, const EnumCodec& e, void* out) {
    BufRef value = nullptr;
    if (!src.buffer_value(value)) return false;
    Source& buffered = src.buffered();
    for (std::size_t i = 0; i < e.variants.size(); ++i) {
        const VariantDesc& v = e.variants[i];
        buffered.push_value(value);
        void* content = e.emplace(out, i);
        const bool ok = v.shape == VariantShape::Unit ? buffered.read_null("unit") : read_value(buffered, v.codec(), content);
        buffered.pop_view();
        if (ok) return true;
        src.clear_error();
    }
    return src.fail("data did not match any variant of untagged enum " + e.name);
}

bool read_enum(Source& src, const EnumCodec& e, void* out) {
    switch (e.repr) {
        case EnumRepr::External: return read_external(src, e, out);
        case EnumRepr::Internal: return read_internal(src, e, out);
        case EnumRepr::Adjacent: return read_adjacent(src, e, out);
        case EnumRepr::Untagged: return read_untagged(src, e, out);
    }
    return false;
}

void store_uint(void* out, std::uint8_t size, std::uint64_t v) {
    switch (size) {
        case 1: *static_cast<std::uint8_t*>(out) = static_cast<std::uint8_t>(v); break;
        case 2: *static_cast<std::uint16_t*>(out) = static_cast<std::uint16_t>(v); break;
        case 4: *static_cast<std::uint32_t*>(out) = static_cast<std::uint32_t>(v); break;
        default: *static_cast<std::uint64_t*>(out) = v; break;
    }
}

void store_int(void* out, std::uint8_t size, std::int64_t v) {
    switch (size) {
        case 1: *static_cast<std::int8_t*>(out) = static_cast<std::int8_t>(v); break;
        case 2: *static_cast<std::int16_t*>(out) = static_cast<std::int16_t>(v); break;
        case 4: *static_cast<std::int32_t*>(out) = static_cast<std::int32_t>(v); break;
        default: *static_cast<std::int64_t*>(out) = v; break;
    }
}

bool read_char(Source& src, void* out) {
    std::string text;
    if (!src.read_string(text, "a character")) return false;
    // Exactly one code point: the lead byte tells its length.
    const auto lead = text.empty() ? 0u : static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.empty() || text.size() != length) {
        return src.fail(detail::invalid_value(detail::found_string(text), "a character"));
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    *static_cast<char32_t*>(out) = cp;
    return true;
}

}  // namespace

bool read_value(Source& src, const Codec& codec, void* out) {
    switch (codec.kind) {
        case CodecKind::Bool: return src.read_bool(*static_cast<bool*>(out));
        case CodecKind::UInt: {
            const auto& c = static_cast<const IntCodec&>(codec);
            std::uint64_t v = 0;
            if (!src.read_uint(v, c.max, c.word)) return false;
            store_uint(out, c.size, v);
            return true;
        }
        case CodecKind::Int: {
            const auto& c = static_cast<const IntCodec&>(codec);
            std::int64_t v = 0;
            if (!src.read_int(v, c.min, static_cast<std::int64_t>(c.max), c.word)) return false;
            store_int(out, c.size, v);
            return true;
        }
        case CodecKind::Float: {
            const auto& c = static_cast<const FloatCodec&>(codec);
            double v = 0;
            bool was_null = false;
            if (c.null_is_nan && !src.take_null(was_null)) return false;
            if (was_null) {
                v = std::numeric_limits<double>::quiet_NaN();
            } else if (!src.read_float(v, c.word)) {
                return false;
            }
            if (c.size == 4) {
                *static_cast<float*>(out) = static_cast<float>(v);
            } else {
                *static_cast<double*>(out) = v;
            }
            return true;
        }
        case CodecKind::Char: return read_char(src, out);
        case CodecKind::String: return src.read_string(*static_cast<std::string*>(out), "a string");
        case CodecKind::Json: return src.read_json(*static_cast<Json*>(out));
        case CodecKind::Optional: {
            const auto& c = static_cast<const OptionalCodec&>(codec);
            bool was_null = false;
            if (!src.take_null(was_null)) return false;
            if (was_null) {
                c.reset(out);
                return true;
            }
            return read_value(src, c.inner(), c.emplace(out));
        }
        case CodecKind::Boxed: {
            const auto& c = static_cast<const BoxedCodec&>(codec);
            return read_value(src, c.inner(), c.emplace(out));
        }
        case CodecKind::List: return read_list(src, static_cast<const ListCodec&>(codec), out);
        case CodecKind::Map: return read_map(src, static_cast<const MapCodec&>(codec), out);
        case CodecKind::Tuple: return read_tuple(src, static_cast<const TupleCodec&>(codec), out);
        case CodecKind::Record: return read_record(src, static_cast<const RecordCodec&>(codec), out);
        case CodecKind::UnitEnum: return read_unit_enum(src, static_cast<const UnitEnumCodec&>(codec), out);
        case CodecKind::Enum: return read_enum(src, static_cast<const EnumCodec&>(codec), out);
        case CodecKind::Custom: return static_cast<const CustomCodec&>(codec).read(src, out);
    }
    return false;
}

}  // namespace ondrel::serde
