// Writing: walks a codec description and hands each value to the sink. Records write their fields
// in declaration order, leaving out those whose skip rule holds; the entry count (which
// MessagePack puts in the map header) is worked out from the same rules before the first entry.
#include "serde/codec.hpp"
#include "serde/sink.hpp"

namespace ondrel::serde {
namespace {

bool is_empty(const Codec& codec, const void* value) {
    switch (codec.kind) {
        case CodecKind::List: return static_cast<const ListCodec&>(codec).size(value) == 0;
        case CodecKind::Map: return static_cast<const MapCodec&>(codec).size(value) == 0;
        case CodecKind::String: return static_cast<const std::string*>(value)->empty();
        case CodecKind::Json: {
            const auto* json = static_cast<const Json*>(value);
            return json->is_null() || ((json->is_array() || json->is_object()) && json->empty());
        }
        case CodecKind::Optional: {
            // A present optional is written even when what it holds is empty.
            return !static_cast<const OptionalCodec&>(codec).has_value(value);
        }
        case CodecKind::Custom: return static_cast<const CustomCodec&>(codec).is_empty(value);
        case CodecKind::Boxed: {
            // A shared list is empty as the list it points to is.
            const auto& c = static_cast<const BoxedCodec&>(codec);
            const void* inner = c.value(value);
            return inner == nullptr || is_empty(c.inner(), inner);
        }
        default: return false;
    }
}

bool skipped(const RecordCodec& rec, const FieldDesc& f, const void* base) {
    const void* field = field_in(f, base);
    switch (f.skip) {
        case Skip::Never: return false;
        case Skip::IfNone: {
            const Codec& c = f.codec();
            return c.kind == CodecKind::Optional && !static_cast<const OptionalCodec&>(c).has_value(field);
        }
        case Skip::IfEmpty: return is_empty(f.codec(), field);
        case Skip::IfFalse: return !*static_cast<const bool*>(field);
        case Skip::IfDefault: return values_equal(f.codec(), field, field_in(f, rec.default_instance));
    }
    return false;
}

std::size_t count_fields(const RecordCodec& rec, const void* value) {
    std::size_t count = 0;
    for (const FieldDesc& f : rec.fields) {
        if (skipped(rec, f, value)) continue;
        count += f.flatten ? count_fields(static_cast<const RecordCodec&>(f.codec()), field_in(f, value)) : 1;
    }
    return count;
}

void write_fields(Sink& sink, const RecordCodec& rec, const void* value) {
    for (const FieldDesc& f : rec.fields) {
        if (skipped(rec, f, value)) continue;
        if (f.flatten) {
            write_fields(sink, static_cast<const RecordCodec&>(f.codec()), field_in(f, value));
            continue;
        }
        sink.write_key(f.key);
        write_value(sink, f.codec(), field_in(f, value));
    }
}

struct MapWriteContext {
    Sink* sink;
    const Codec* key;
    const Codec* value;
};

void write_map_entry(void* context, const MapCodec::Key& key, const void* value) {
    auto& c = *static_cast<MapWriteContext*>(context);
    if (c.key->kind == CodecKind::UInt) {
        c.sink->write_key_u64(key.u);
    } else if (c.key->kind == CodecKind::Int) {
        c.sink->write_key_i64(key.i);
    } else {
        c.sink->write_key(key.text);
    }
    write_value(*c.sink, *c.value, value);
}

std::size_t load_index(const void* value, std::uint8_t size) {
    switch (size) {
        case 1: return *static_cast<const std::uint8_t*>(value);
        case 2: return *static_cast<const std::uint16_t*>(value);
        case 8: return static_cast<std::size_t>(*static_cast<const std::uint64_t*>(value));
        default: return *static_cast<const std::uint32_t*>(value);
    }
}

void write_enum(Sink& sink, const EnumCodec& e, const void* value) {
    const std::size_t index = e.index(value);
    const VariantDesc& v = e.variants[index];
    const void* content = e.content(value);
    switch (e.repr) {
        case EnumRepr::External:
            if (v.shape == VariantShape::Unit) {
                sink.write_string(v.name);
                return;
            }
            sink.begin_map(1);
            sink.write_key(v.name);
            write_value(sink, v.codec(), content);
            sink.end_map();
            return;
        case EnumRepr::Internal: {
            // A boxed record (a variant that owns its body separately) writes the record it holds.
            const Codec* body = v.shape == VariantShape::Unit ? nullptr : &v.codec();
            while (body != nullptr && body->kind == CodecKind::Boxed) {
                const auto& boxed = static_cast<const BoxedCodec&>(*body);
                content = boxed.value(content);
                body = content != nullptr ? &boxed.inner() : nullptr;
            }
            const RecordCodec* rec = body != nullptr ? &static_cast<const RecordCodec&>(*body) : nullptr;
            sink.begin_map(1 + (rec != nullptr && sink.needs_counts() ? count_fields(*rec, content) : 0));
            sink.write_key(e.tag);
            sink.write_string(v.name);
            if (rec != nullptr) write_fields(sink, *rec, content);
            sink.end_map();
            return;
        }
        case EnumRepr::Adjacent:
            sink.begin_map(v.shape == VariantShape::Unit ? 1 : 2);
            sink.write_key(e.tag);
            sink.write_string(v.name);
            if (v.shape != VariantShape::Unit) {
                sink.write_key(e.content_key);
                write_value(sink, v.codec(), content);
            }
            sink.end_map();
            return;
        case EnumRepr::Untagged:
            if (v.shape == VariantShape::Unit) {
                sink.write_null();
            } else {
                write_value(sink, v.codec(), content);
            }
            return;
    }
}

std::uint64_t load_uint(const void* value, std::uint8_t size) {
    switch (size) {
        case 1: return *static_cast<const std::uint8_t*>(value);
        case 2: return *static_cast<const std::uint16_t*>(value);
        case 4: return *static_cast<const std::uint32_t*>(value);
        default: return *static_cast<const std::uint64_t*>(value);
    }
}

std::int64_t load_int(const void* value, std::uint8_t size) {
    switch (size) {
        case 1: return *static_cast<const std::int8_t*>(value);
        case 2: return *static_cast<const std::int16_t*>(value);
        case 4: return *static_cast<const std::int32_t*>(value);
        default: return *static_cast<const std::int64_t*>(value);
    }
}

void write_char(Sink& sink, char32_t cp) {
    char buffer[4];
    std::size_t n = 0;
    if (cp < 0x80) {
        buffer[n++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        buffer[n++] = static_cast<char>(0xC0 | (cp >> 6));
        buffer[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        buffer[n++] = static_cast<char>(0xE0 | (cp >> 12));
        buffer[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buffer[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        buffer[n++] = static_cast<char>(0xF0 | (cp >> 18));
        buffer[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        buffer[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buffer[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    sink.write_string({buffer, n});
}

}  // namespace

void write_value(Sink& sink, const Codec& codec, const void* value) {
    switch (codec.kind) {
        case CodecKind::Bool: sink.write_bool(*static_cast<const bool*>(value)); return;
        case CodecKind::UInt: sink.write_u64(load_uint(value, static_cast<const IntCodec&>(codec).size)); return;
        case CodecKind::Int: sink.write_i64(load_int(value, static_cast<const IntCodec&>(codec).size)); return;
        case CodecKind::Float:
            if (static_cast<const FloatCodec&>(codec).size == 4) {
                sink.write_f32(*static_cast<const float*>(value));
            } else {
                sink.write_f64(*static_cast<const double*>(value));
            }
            return;
        case CodecKind::Char: write_char(sink, *static_cast<const char32_t*>(value)); return;
        case CodecKind::String: sink.write_string(*static_cast<const std::string*>(value)); return;
        case CodecKind::Json: sink.write_json(*static_cast<const Json*>(value)); return;
        case CodecKind::Optional: {
            const auto& c = static_cast<const OptionalCodec&>(codec);
            if (c.has_value(value)) {
                write_value(sink, c.inner(), c.value(value));
            } else {
                sink.write_null();
            }
            return;
        }
        case CodecKind::Boxed: {
            const auto& c = static_cast<const BoxedCodec&>(codec);
            if (const void* inner = c.value(value)) write_value(sink, c.inner(), inner);
            else sink.write_null();
            return;
        }
        case CodecKind::List: {
            const auto& c = static_cast<const ListCodec&>(codec);
            const std::size_t n = c.size(value);
            const Codec& element = c.element();
            sink.begin_seq(n);
            for (std::size_t i = 0; i < n; ++i) write_value(sink, element, c.at(value, i));
            sink.end_seq();
            return;
        }
        case CodecKind::Map: {
            const auto& c = static_cast<const MapCodec&>(codec);
            MapWriteContext context{&sink, &c.key(), &c.value()};
            sink.begin_map(c.size(value));
            c.for_each(value, write_map_entry, &context);
            sink.end_map();
            return;
        }
        case CodecKind::Tuple: {
            const auto& c = static_cast<const TupleCodec&>(codec);
            sink.begin_seq(2);
            write_value(sink, c.first(), c.get(value, 0));
            write_value(sink, c.second(), c.get(value, 1));
            sink.end_seq();
            return;
        }
        case CodecKind::Record: {
            const auto& rec = static_cast<const RecordCodec&>(codec);
            if (rec.seq_only) {
                sink.begin_seq(rec.fields.size());
                for (const FieldDesc& f : rec.fields) write_value(sink, f.codec(), field_in(f, value));
                sink.end_seq();
                return;
            }
            sink.begin_map(sink.needs_counts() ? count_fields(rec, value) : 0);
            write_fields(sink, rec, value);
            sink.end_map();
            return;
        }
        case CodecKind::UnitEnum: {
            const auto& e = static_cast<const UnitEnumCodec&>(codec);
            sink.write_string(e.names[load_index(value, e.size)]);
            return;
        }
        case CodecKind::Enum: write_enum(sink, static_cast<const EnumCodec&>(codec), value); return;
        case CodecKind::Custom: static_cast<const CustomCodec&>(codec).write(sink, value); return;
    }
}

}  // namespace ondrel::serde
