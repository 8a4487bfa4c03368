// Equality of two values as their codec describes them, for the rule "left out when equal to the
// default": walking the description keeps model types free of operator== requirements.
#include "serde/codec.hpp"
#include "serde/json.hpp"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::serde {
namespace {


struct MapItems {
    const Codec* key;
    std::vector<std::pair<MapCodec::Key, const void*>> items;
};

void collect(void* context, const MapCodec::Key& key, const void* value) {
    static_cast<MapItems*>(context)->items.emplace_back(key, value);
}

bool keys_equal(const MapCodec::Key& a, const MapCodec::Key& b) { return a.u == b.u && a.i == b.i && a.text == b.text; }

}  // namespace

bool values_equal(const Codec& codec, const void* a, const void* b) {
    switch (codec.kind) {
        case CodecKind::Bool: return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
        case CodecKind::UInt:
        case CodecKind::Int:
        case CodecKind::UnitEnum: {
            const std::size_t size = codec.kind == CodecKind::UnitEnum ? static_cast<const UnitEnumCodec&>(codec).size
                                                                        : static_cast<const IntCodec&>(codec).size;
            return std::memcmp(a, b, size) == 0;
        }
        case CodecKind::Float:
            if (static_cast<const FloatCodec&>(codec).size == 4) {
                return *static_cast<const float*>(a) == *static_cast<const float*>(b);
            }
            return *static_cast<const double*>(a) == *static_cast<const double*>(b);
        case CodecKind::Char: return *static_cast<const char32_t*>(a) == *static_cast<const char32_t*>(b);
        case CodecKind::String: return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
        case CodecKind::Json: return *static_cast<const Json*>(a) == *static_cast<const Json*>(b);
        case CodecKind::Optional: {
            const auto& c = static_cast<const OptionalCodec&>(codec);
            if (c.has_value(a) != c.has_value(b)) return false;
            return !c.has_value(a) || values_equal(c.inner(), c.value(a), c.value(b));
        }
        case CodecKind::Boxed: {
            const auto& c = static_cast<const BoxedCodec&>(codec);
            const void* x = c.value(a);
            const void* y = c.value(b);
            if (x == nullptr || y == nullptr) return x == y;
            return values_equal(c.inner(), x, y);
        }
        case CodecKind::List: {
            const auto& c = static_cast<const ListCodec&>(codec);
            const std::size_t n = c.size(a);
            if (n != c.size(b)) return false;
            for (std::size_t i = 0; i < n; ++i) {
                if (!values_equal(c.element(), c.at(a, i), c.at(b, i))) return false;
            }
            return true;
        }
        case CodecKind::Map: {
            const auto& c = static_cast<const MapCodec&>(codec);
            MapItems x{&c.key(), {}};
            MapItems y{&c.key(), {}};
            c.for_each(a, collect, &x);
            c.for_each(b, collect, &y);
            if (x.items.size() != y.items.size()) return false;
            for (std::size_t i = 0; i < x.items.size(); ++i) {
                if (!keys_equal(x.items[i].first, y.items[i].first)) return false;
                if (!values_equal(c.value(), x.items[i].second, y.items[i].second)) return false;
            }
            return true;
        }
        case CodecKind::Tuple: {
            const auto& c = static_cast<const TupleCodec&>(codec);
            return values_equal(c.first(), c.get(a, 0), c.get(b, 0)) && values_equal(c.second(), c.get(a, 1), c.get(b, 1));
        }
        case CodecKind::Record: {
            for (const FieldDesc& f : static_cast<const RecordCodec&>(codec).fields) {
                if (!values_equal(f.codec(), field_in(f, a), field_in(f, b))) return false;
            }
            return true;
        }
        case CodecKind::Enum: {
            const auto& e = static_cast<const EnumCodec&>(codec);
            const std::size_t index = e.index(a);
            if (index != e.index(b)) return false;
            const VariantDesc& v = e.variants[index];
            return v.shape == VariantShape::Unit || values_equal(v.codec(), e.content(a), e.content(b));
        }
        case CodecKind::Custom:
            // A hand-written codec has no structure to compare; never left out as a default.
            return false;
    }
    return false;
}

}  // namespace ondrel::serde
