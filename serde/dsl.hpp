#pragma once
// The descriptor language: how a model type declares, once, the way it travels as JSON and as
// MessagePack. One line per row of the type's key table:
//
//     // sheets/model/sheet.hpp
//     struct Sheet { std::string name; std::uint64_t max_col = 0; std::vector<MergeRange> merges; ... };
//     const serde::Codec& serde_codec(const Sheet*);          // found by argument-dependent lookup
//
//     // sheets/model/sheet_serde.cpp
//     #include "serde/dsl.hpp"
//     using namespace ondrel::serde::dsl;
//     const serde::Codec& serde_codec(const Sheet*) {
//         static const auto codec = record<Sheet>("Sheet")
//             .field("name", &Sheet::name)
//             .field("max_col", &Sheet::max_col, usize)
//             .field("merges", &Sheet::merges, defaulted | skip_if_empty)
//             .field("zoom", &Sheet::zoom, defaulted | skip_if_none);
//         return codec;
//     }
//
//     // anywhere (serde/serde.hpp)
//     std::string text = serde::to_json(sheet);
//     auto sheet = serde::from_json<Sheet>(args["sheet"]);  // std::expected<Sheet, serde::Error>
//
// Field options, combined with |:
//   required (the default, except for std::optional fields, which are `optional`: an absent key is
//   none but a short array must still reach them), defaulted (absent key or short array: the
//   field keeps the value of a default-constructed record), skip_if_none / skip_if_empty /
//   skip_if_false / skip_if_default (left out on writing; otherwise always written, none as null),
//   flatten (the field's record has its keys in this record's object), alias("k") (a second key
//   accepted on reading), with(&codec), usize (another codec for the field) or null_as_nan (an f64
//   that reads null as NaN, since a non-finite float is written as null; each_null_as_nan for a list
//   of them); optional_usize and each_usize are usize for an optional and a list of u64. A field
//   whose type has no codec of its own names its hand-written one in place of the options:
//   .field("format", &Cell::format, &format_codec, defaulted).
// A record whose JSON form is a bare array ends its descriptor with .tuple_struct().
//
// A member kept behind accessors (in a side record that most values never allocate) is declared
// with accessor<&T::getter, &T::getter_mut>("key", options): `getter` returns a const reference,
// `getter_mut` a writable one and is called only when the key is present.
//
// A bound that no single field can express is a check on the whole record, run once its fields
// are read: record<T>("T")...check<&within_bounds>(), a failure being the check's message.
//
// Enumerations: unit_enum<E>("Name", {"a", "b"}) (or a span of names) for enum classes whose
// values are 0, 1, ...;
// enum_of<V>("Name", internally_tagged("type")).variant("cell_is").variant("min", "Min")... for
// std::variant types (or types derived from one, or records holding one as `value`), one
// variant() per alternative in order. An alternative of type std::monostate (or an empty struct
// that declares no codec) is a variant without data; a record alternative is a struct variant
// (its descriptor names itself with record<T>("Enum", "Variant")); any other type is the
// variant's content.
//
// Everything here is thin: the builders fill the runtime descriptions of serde/codec.hpp, and the
// engine that walks them is compiled once in serde/.
#include "serde/codec.hpp"
#include "serde/fwd.hpp"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::serde {

// ---- which codec a C++ type has ----

template <class T>
struct CodecOf {
    // Model types declare `const serde::Codec& serde_codec(const T*)` beside themselves.
    static const Codec& get() { return serde_codec(static_cast<const T*>(nullptr)); }
};

template <class T>
const Codec& codec_of() {
    return CodecOf<T>::get();
}

template <>
struct CodecOf<bool> {
    static const Codec& get() { return bool_codec(); }
};
template <>
struct CodecOf<std::string> {
    static const Codec& get() { return string_codec(); }
};
template <>
struct CodecOf<char32_t> {
    static const Codec& get() { return char_codec(); }
};
template <>
struct CodecOf<Json> {
    static const Codec& get() { return json_codec(); }
};
template <>
struct CodecOf<double> {
    static const Codec& get() { return f64_codec(); }
};
template <>
struct CodecOf<float> {
    static const Codec& get() { return f32_codec(); }
};

namespace detail_dsl {

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

template <class T>
const Codec& integer_codec() {
    if constexpr (std::is_unsigned_v<T>) {
        if constexpr (sizeof(T) == 1) return u8_codec();
        else if constexpr (sizeof(T) == 2) return u16_codec();
        else if constexpr (sizeof(T) == 4) return u32_codec();
        else return u64_codec();
    } else {
        if constexpr (sizeof(T) == 1) return i8_codec();
        else if constexpr (sizeof(T) == 2) return i16_codec();
        else if constexpr (sizeof(T) == 4) return i32_codec();
        else return i64_codec();
    }
}

template <class T>
class OptionalOf final : public OptionalCodec {
public:
    OptionalOf() : OptionalCodec(&CodecOf<T>::get) {}
    // The value through another codec of the same type.
    explicit OptionalOf(CodecRef inner) : OptionalCodec(inner) {}
    bool has_value(const void* o) const override { return static_cast<const std::optional<T>*>(o)->has_value(); }
    const void* value(const void* o) const override { return &**static_cast<const std::optional<T>*>(o); }
    void* emplace(void* o) const override { return &static_cast<std::optional<T>*>(o)->emplace(); }
    void reset(void* o) const override { static_cast<std::optional<T>*>(o)->reset(); }
};

template <class T>
class VectorOf final : public ListCodec {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no addressable elements");
    using V = std::vector<T>;

public:
    VectorOf() : ListCodec(&CodecOf<T>::get, sizeof(T)) {}
    // Elements through another codec of the same type.
    explicit VectorOf(CodecRef element) : ListCodec(element, sizeof(T)) {}
    std::size_t size(const void* l) const override { return static_cast<const V*>(l)->size(); }
    const void* at(const void* l, std::size_t i) const override { return &(*static_cast<const V*>(l))[i]; }
    void* append(void* l) const override { return &static_cast<V*>(l)->emplace_back(); }
    void reserve(void* l, std::size_t n) const override { static_cast<V*>(l)->reserve(n); }
};

template <class K, class V>
class MapOf final : public MapCodec {
    using M = std::map<K, V>;

public:
    MapOf() : MapCodec(&CodecOf<K>::get, &CodecOf<V>::get) {}
    std::size_t size(const void* m) const override { return static_cast<const M*>(m)->size(); }
    void for_each(const void* m, Visit visit, void* context) const override {
        for (const auto& [k, v] : *static_cast<const M*>(m)) {
            Key key;
            if constexpr (std::is_same_v<K, std::string>) {
                key.text = k;
            } else if constexpr (std::is_unsigned_v<K>) {
                key.u = k;
            } else {
                key.i = k;
            }
            visit(context, key, &v);
        }
    }
    void* slot(void* m, const Key& key) const override {
        V* value = nullptr;
        if constexpr (std::is_same_v<K, std::string>) {
            value = &(*static_cast<M*>(m))[std::string(key.text)];
        } else if constexpr (std::is_unsigned_v<K>) {
            value = &(*static_cast<M*>(m))[static_cast<K>(key.u)];
        } else {
            value = &(*static_cast<M*>(m))[static_cast<K>(key.i)];
        }
        *value = V{};
        return value;
    }
};

// Hash maps keyed by number (index maps of rows and columns): written in ascending key order, so
// that the same map always gives the same bytes.
template <class K, class V>
class HashMapOf final : public MapCodec {
    static_assert(std::is_unsigned_v<K>, "hash maps travel with unsigned keys");
    using M = std::unordered_map<K, V>;

public:
    HashMapOf() : MapCodec(&CodecOf<K>::get, &CodecOf<V>::get) {}
    std::size_t size(const void* m) const override { return static_cast<const M*>(m)->size(); }
    void for_each(const void* m, Visit visit, void* context) const override {
        const M& map = *static_cast<const M*>(m);
        std::vector<const typename M::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map) entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (const auto* entry : entries) {
            Key key;
            key.u = entry->first;
            visit(context, key, &entry->second);
        }
    }
    void* slot(void* m, const Key& key) const override {
        V& value = (*static_cast<M*>(m))[static_cast<K>(key.u)];
        value = V{};
        return &value;
    }
};

template <class A, class B>
class PairOf final : public TupleCodec {
    using P = std::pair<A, B>;

public:
    PairOf() : TupleCodec(&CodecOf<A>::get, &CodecOf<B>::get) {}
    // The two elements through other codecs of the same types.
    PairOf(CodecRef first, CodecRef second) : TupleCodec(first, second) {}
    using TupleCodec::get;
    const void* get(const void* p, int index) const override {
        const P& pair = *static_cast<const P*>(p);
        return index == 0 ? static_cast<const void*>(&pair.first) : static_cast<const void*>(&pair.second);
    }
};

template <class Ptr, class T>
class PointerTo final : public BoxedCodec {
public:
    PointerTo() : BoxedCodec(&CodecOf<std::remove_const_t<T>>::get) {}
    const void* value(const void* p) const override { return static_cast<const Ptr*>(p)->get(); }
    void* emplace(void* p) const override {
        if constexpr (std::is_same_v<Ptr, std::unique_ptr<T>>) {
            auto& ptr = *static_cast<Ptr*>(p);
            ptr = std::make_unique<T>();
            return ptr.get();
        } else {
            auto fresh = std::make_shared<std::remove_const_t<T>>();
            *static_cast<Ptr*>(p) = fresh;
            return fresh.get();
        }
    }
};

}  // namespace detail_dsl

template <detail_dsl::Integer T>
struct CodecOf<T> {
    static const Codec& get() { return detail_dsl::integer_codec<T>(); }
};
template <class T>
struct CodecOf<std::optional<T>> {
    static const Codec& get() {
        static const detail_dsl::OptionalOf<T> codec;
        return codec;
    }
};
template <class T>
struct CodecOf<std::vector<T>> {
    static const Codec& get() {
        static const detail_dsl::VectorOf<T> codec;
        return codec;
    }
};
template <class K, class V>
struct CodecOf<std::map<K, V>> {
    static const Codec& get() {
        static const detail_dsl::MapOf<K, V> codec;
        return codec;
    }
};
template <class K, class V>
struct CodecOf<std::unordered_map<K, V>> {
    static const Codec& get() {
        static const detail_dsl::HashMapOf<K, V> codec;
        return codec;
    }
};
template <class A, class B>
struct CodecOf<std::pair<A, B>> {
    static const Codec& get() {
        static const detail_dsl::PairOf<A, B> codec;
        return codec;
    }
};
template <class T>
struct CodecOf<std::unique_ptr<T>> {
    static const Codec& get() {
        static const detail_dsl::PointerTo<std::unique_ptr<T>, T> codec;
        return codec;
    }
};
template <class T>
struct CodecOf<std::shared_ptr<T>> {
    static const Codec& get() {
        static const detail_dsl::PointerTo<std::shared_ptr<T>, T> codec;
        return codec;
    }
};

// The containers of primitives that many records hold are compiled once, in the engine.
namespace detail_dsl {
extern template class OptionalOf<bool>;
extern template class OptionalOf<std::uint8_t>;
extern template class OptionalOf<std::uint16_t>;
extern template class OptionalOf<std::uint32_t>;
extern template class OptionalOf<std::uint64_t>;
extern template class OptionalOf<std::int32_t>;
extern template class OptionalOf<std::int64_t>;
extern template class OptionalOf<double>;
extern template class OptionalOf<std::string>;
extern template class VectorOf<std::uint8_t>;
extern template class VectorOf<std::uint32_t>;
extern template class VectorOf<std::uint64_t>;
extern template class VectorOf<std::int64_t>;
extern template class VectorOf<double>;
extern template class VectorOf<std::string>;
extern template class MapOf<std::uint32_t, double>;
extern template class MapOf<std::uint32_t, bool>;
extern template class MapOf<std::uint32_t, std::uint8_t>;
extern template class MapOf<std::string, std::string>;
}  // namespace detail_dsl

// A std::vector<double> whose elements read null back as NaN, as the f64 of null_as_nan.
const Codec& f64_list_null_as_nan_codec();
// A std::optional<std::uint64_t> and a std::vector<std::uint64_t> whose numbers are sizes or
// indexes ("usize" in messages).
const Codec& optional_usize_codec();
const Codec& usize_list_codec();

// ---- the descriptor builders ----

namespace dsl {

// Field options; combine with |.
struct Opt {
    std::uint8_t presence = 0;  // 0: by the field's type; else 1 + Presence
    Skip skip = Skip::Never;
    bool flatten = false;
    CodecRef codec = nullptr;
    std::string_view alias;

    friend constexpr Opt operator|(Opt a, const Opt& b) {
        if (b.presence != 0) a.presence = b.presence;
        if (b.skip != Skip::Never) a.skip = b.skip;
        a.flatten = a.flatten || b.flatten;
        if (b.codec != nullptr) a.codec = b.codec;
        if (!b.alias.empty()) a.alias = b.alias;
        return a;
    }
};

namespace internal {
constexpr Opt with_presence(Presence p) {
    Opt o;
    o.presence = static_cast<std::uint8_t>(1 + static_cast<int>(p));
    return o;
}
constexpr Opt with_skip(Skip s) {
    Opt o;
    o.skip = s;
    return o;
}
}  // namespace internal

inline constexpr Opt required = internal::with_presence(Presence::Required);
inline constexpr Opt optional = internal::with_presence(Presence::Optional);
inline constexpr Opt defaulted = internal::with_presence(Presence::Defaulted);
inline constexpr Opt skip_if_none = internal::with_skip(Skip::IfNone);
inline constexpr Opt skip_if_empty = internal::with_skip(Skip::IfEmpty);
inline constexpr Opt skip_if_false = internal::with_skip(Skip::IfFalse);
inline constexpr Opt skip_if_default = internal::with_skip(Skip::IfDefault);
constexpr Opt with(CodecRef codec) {
    Opt o;
    o.codec = codec;
    return o;
}
constexpr Opt alias(std::string_view key) {
    Opt o;
    o.alias = key;
    return o;
}
inline constexpr Opt flatten = [] {
    Opt o;
    o.flatten = true;
    return o;
}();
inline constexpr Opt usize = with(&usize_codec);
inline constexpr Opt optional_usize = with(&optional_usize_codec);
inline constexpr Opt each_usize = with(&usize_list_codec);
// The combinations most model records use: a flag that is false when absent and written only when
// true, an optional value that is none when absent and written only when set, and a list, map or
// text that is empty when absent and written only when it holds something.
inline constexpr Opt if_true = defaulted | skip_if_false;
inline constexpr Opt if_set = defaulted | skip_if_none;
inline constexpr Opt if_not_empty = defaulted | skip_if_empty;
// A required f64 that reads null back as NaN: what the writer made of a non-finite value.
inline constexpr Opt null_as_nan = with(&f64_null_as_nan_codec);
// The same for every element of a list of f64.
inline constexpr Opt each_null_as_nan = with(&f64_list_null_as_nan_codec);

namespace internal {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

// Fills the non-template parts of a field (kept out of the template so that each descriptor line
// compiles to a call).
void add_field(RecordCodec& rec, std::string_view key, std::size_t offset, CodecRef codec, const Opt& opt,
               bool is_optional);
void add_accessor_field(RecordCodec& rec, std::string_view key, const void* (*get)(const void*),
                        void* (*slot)(void*), CodecRef codec, const Opt& opt, bool is_optional);
void name_record(RecordCodec& rec, std::string_view name);
void name_variant_record(RecordCodec& rec, std::string_view enum_name, std::string_view variant);
void name_tuple_record(RecordCodec& rec);
void name_enum(EnumCodec& e, std::string_view name);
void add_variant(EnumCodec& e, std::string_view name, std::string_view display, bool unit, CodecRef codec);

template <class... A>
std::variant<A...>& as_variant(std::variant<A...>& v);
// A record that holds its variant in a member `value` travels as that variant.
template <class T>
    requires requires(T& t) { as_variant(t.value); }
auto as_variant(T& t) -> decltype(as_variant(t.value));

}  // namespace internal

template <class T>
class RecordDef final : public RecordCodec {
public:
    // "struct Name"
    explicit RecordDef(std::string_view name) {
        default_instance = &instance();
        internal::name_record(*this, name);
    }
    // "struct variant Enum::Variant": a record that is one variant of an enumeration.
    RecordDef(std::string_view enum_name, std::string_view variant) {
        default_instance = &instance();
        internal::name_variant_record(*this, enum_name, variant);
    }

    // Out of line: a descriptor of many fields then compiles to a row of calls.
    template <class F>
    [[gnu::noinline]] RecordDef&& field(std::string_view key, F T::*member, Opt opt = {}) && {
        internal::add_field(*this, key, offset_of(member), opt.codec != nullptr ? opt.codec : &CodecOf<F>::get, opt,
                            internal::is_optional<F>);
        return std::move(*this);
    }
    // A field whose type travels only by a hand-written codec (it has no codec of its own).
    template <class F>
    [[gnu::noinline]] RecordDef&& field(std::string_view key, F T::*member, CodecRef codec, Opt opt = {}) && {
        opt.codec = codec;
        internal::add_field(*this, key, offset_of(member), codec, opt, internal::is_optional<F>);
        return std::move(*this);
    }
    // A member behind accessors: Get is `const F& (T::*)() const`, Mut is `F& (T::*)()`.
    template <auto Get, auto Mut>
    [[gnu::noinline]] RecordDef&& accessor(std::string_view key, Opt opt = {}) && {
        using F = std::remove_cvref_t<decltype((std::declval<const T&>().*Get)())>;
        static_assert(std::is_same_v<F&, decltype((std::declval<T&>().*Mut)())>, "the accessors disagree on the type");
        internal::add_accessor_field(*this, key, &get_field<Get>, &mut_field<Mut>,
                                     opt.codec != nullptr ? opt.codec : &CodecOf<F>::get, opt,
                                     internal::is_optional<F>);
        return std::move(*this);
    }
    // Keys that name no field fail with "unknown field".
    RecordDef&& deny_unknown_fields() && {
        RecordCodec::deny_unknown_fields = true;
        return std::move(*this);
    }
    // Check is `bool (*)(const T&, std::string& message)`: run on the record once its fields are
    // read; false fails the read with the message.
    template <auto Check>
    RecordDef&& check() && {
        RecordCodec::check = [](const void* record, std::string& message) {
            return Check(*static_cast<const T*>(record), message);
        };
        return std::move(*this);
    }
    // A tuple struct ("tuple struct Name"): written as the array of every field in order, read
    // only from an array; an object fails as a value of the wrong type.
    RecordDef&& tuple_struct() && {
        internal::name_tuple_record(*this);
        return std::move(*this);
    }
    // Only the object form is read; an array fails as a value of the wrong type.
    RecordDef&& no_array_form() && {
        map_only = true;
        return std::move(*this);
    }

private:
    static const T& instance() {
        static const T value{};
        return value;
    }
    template <class F>
    static std::size_t offset_of(F T::*member) {
        const T& d = instance();
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&(d.*member)) - reinterpret_cast<const char*>(&d));
    }
    template <auto Get>
    static const void* get_field(const void* record) {
        return &(static_cast<const T*>(record)->*Get)();
    }
    template <auto Mut>
    static void* mut_field(void* record) {
        return &(static_cast<T*>(record)->*Mut)();
    }
};

template <class T>
RecordDef<T> record(std::string_view name) {
    return RecordDef<T>(name);
}
template <class T>
RecordDef<T> record(std::string_view enum_name, std::string_view variant) {
    return RecordDef<T>(enum_name, variant);
}

template <class E>
class UnitEnumDef final : public UnitEnumCodec {
    static_assert(std::is_enum_v<E>);

public:
    UnitEnumDef(std::string_view enum_name, std::span<const std::string_view> variant_names) {
        name = enum_name;
        names.assign(variant_names.begin(), variant_names.end());
        size = sizeof(E);
    }
};

template <class E>
UnitEnumDef<E> unit_enum(std::string_view name, std::initializer_list<std::string_view> names) {
    return UnitEnumDef<E>(name, std::span<const std::string_view>(names.begin(), names.size()));
}
template <class E>
UnitEnumDef<E> unit_enum(std::string_view name, std::span<const std::string_view> names) {
    return UnitEnumDef<E>(name, names);
}

struct Repr {
    EnumRepr repr;
    std::string_view tag;
    std::string_view content;
};
constexpr Repr externally_tagged() { return {EnumRepr::External, {}, {}}; }
constexpr Repr internally_tagged(std::string_view tag) { return {EnumRepr::Internal, tag, {}}; }
constexpr Repr adjacently_tagged(std::string_view tag, std::string_view content) {
    return {EnumRepr::Adjacent, tag, content};
}
constexpr Repr untagged() { return {EnumRepr::Untagged, {}, {}}; }

template <class V>
class EnumDef final : public EnumCodec {
    using Base = std::remove_reference_t<decltype(internal::as_variant(std::declval<V&>()))>;
    static constexpr std::size_t kCount = std::variant_size_v<Base>;

public:
    EnumDef(std::string_view enum_name, Repr r) {
        repr = r.repr;
        tag = r.tag;
        content_key = r.content;
        internal::name_enum(*this, enum_name);
    }

    // The next alternative, in order: its name on the wire and, for messages about variants without
    // data, its name in the model ("Empty" in "unit variant CellValue::Empty"); `content` replaces
    // the codec of the alternative's type.
    EnumDef&& variant(std::string_view name, std::string_view display = {}, CodecRef content = nullptr) && {
        add(name, display, content, std::make_index_sequence<kCount>{});
        return std::move(*this);
    }

    std::size_t index(const void* v) const override { return base(v).index(); }
    const void* content(const void* v) const override {
        return std::visit([](const auto& alternative) -> const void* { return &alternative; }, base(v));
    }
    void* emplace(void* v, std::size_t i) const override { return emplace_at(base(v), i, std::make_index_sequence<kCount>{}); }

private:
    static const Base& base(const void* v) {
        if constexpr (std::is_base_of_v<Base, V>) return *static_cast<const V*>(v);
        else return static_cast<const V*>(v)->value;
    }
    static Base& base(void* v) {
        if constexpr (std::is_base_of_v<Base, V>) return *static_cast<V*>(v);
        else return static_cast<V*>(v)->value;
    }

    template <std::size_t... I>
    static void* emplace_at(Base& b, std::size_t i, std::index_sequence<I...>) {
        void* out = nullptr;
        ((i == I ? (out = &b.template emplace<I>(), 0) : 0), ...);
        return out;
    }

    template <std::size_t... I>
    void add(std::string_view name, std::string_view display, CodecRef content, std::index_sequence<I...>) {
        const std::size_t i = variants.size();
        ((i == I ? (add_alternative<I>(name, display, content), 0) : 0), ...);
    }

    template <std::size_t I>
    void add_alternative(std::string_view name, std::string_view display, CodecRef content) {
        using A = std::variant_alternative_t<I, Base>;
        // An empty struct without a descriptor of its own is a variant without data too, so that a
        // model may name its data-less alternatives (the variant's own type keeps them apart).
        constexpr bool unit = std::is_same_v<A, std::monostate> ||
                              (std::is_empty_v<A> && !requires { serde_codec(static_cast<const A*>(nullptr)); });
        if constexpr (unit) {
            internal::add_variant(*this, name, display, true, content);
        } else {
            internal::add_variant(*this, name, display, false, content != nullptr ? content : &CodecOf<A>::get);
        }
    }
};

template <class V>
EnumDef<V> enum_of(std::string_view name, Repr repr) {
    return EnumDef<V>(name, repr);
}

}  // namespace dsl

}  // namespace ondrel::serde
