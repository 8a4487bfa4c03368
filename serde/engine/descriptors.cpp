// The non-template halves of the descriptor builders of serde/dsl.hpp.
#include "serde/dsl.hpp"
#include "serde/number_text.hpp"

#include <cassert>


namespace ondrel::serde::dsl::internal {
namespace {

void count_fields(RecordCodec& rec) {
    rec.counted = rec.expecting;
    rec.counted += " with ";
    append_u64(rec.counted, rec.fields.size());
    rec.counted += rec.fields.size() == 1 ? " element" : " elements";
}

}  // namespace

void add_field(RecordCodec& rec, std::string_view key, std::size_t offset, CodecRef codec, const Opt& opt,
               bool is_optional) {
    FieldDesc f{};
    f.key = key;
    f.alias = opt.alias;
    f.offset = offset;
    f.codec = codec;
    f.presence = opt.presence != 0 ? static_cast<Presence>(opt.presence - 1)
                                   : (is_optional ? Presence::Optional : Presence::Required);
    f.skip = opt.skip;
    f.flatten = opt.flatten;
    if (f.flatten) rec.has_flatten = true;
    rec.fields.push_back(f);
    count_fields(rec);
}

void add_accessor_field(RecordCodec& rec, std::string_view key, const void* (*get)(const void*),
                        void* (*slot)(void*), CodecRef codec, const Opt& opt, bool is_optional) {
    // A flattened record is read out of buffered entries by offset; accessors serve plain fields.
    assert(!opt.flatten);
    add_field(rec, key, 0, codec, opt, is_optional);
    rec.fields.back().get = get;
    rec.fields.back().slot = slot;
}

void name_record(RecordCodec& rec, std::string_view name) {
    rec.expecting = "struct ";
    rec.expecting += name;
    count_fields(rec);
}

void name_variant_record(RecordCodec& rec, std::string_view enum_name, std::string_view variant) {
    rec.expecting = "struct variant ";
    rec.expecting += enum_name;
    rec.expecting += "::";
    rec.expecting += variant;
    count_fields(rec);
}

void name_tuple_record(RecordCodec& rec) {
    rec.expecting.insert(0, "tuple ");
    rec.seq_only = true;
    count_fields(rec);
}

void name_enum(EnumCodec& e, std::string_view name) {
    e.name = name;
    switch (e.repr) {
        case EnumRepr::External: e.expecting = "enum "; break;
        case EnumRepr::Internal: e.expecting = "internally tagged enum "; break;
        case EnumRepr::Adjacent: e.expecting = "adjacently tagged enum "; break;
        case EnumRepr::Untagged: e.expecting = "untagged enum "; break;
    }
    e.expecting += name;
}

void add_variant(EnumCodec& e, std::string_view name, std::string_view display, bool unit, CodecRef codec) {
    VariantDesc v{};
    v.name = name;
    v.display = display.empty() ? name : display;
    v.codec = codec;
    if (unit) {
        v.shape = VariantShape::Unit;
    } else {
        v.shape = codec().kind == CodecKind::Record ? VariantShape::Record : VariantShape::Newtype;
    }
    e.variants.push_back(v);
    e.names.push_back(name);
}

}  // namespace ondrel::serde::dsl::internal
