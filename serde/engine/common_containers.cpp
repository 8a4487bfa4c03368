// The containers of primitives that many records hold, compiled once here (serde/dsl.hpp declares
// them extern so that descriptor files do not each compile them again).
#include "serde/dsl.hpp"

namespace ondrel::serde::detail_dsl {

template class OptionalOf<bool>;
template class OptionalOf<std::uint8_t>;
template class OptionalOf<std::uint16_t>;
template class OptionalOf<std::uint32_t>;
template class OptionalOf<std::uint64_t>;
template class OptionalOf<std::int32_t>;
template class OptionalOf<std::int64_t>;
template class OptionalOf<double>;
template class OptionalOf<std::string>;
template class VectorOf<std::uint8_t>;
template class VectorOf<std::uint32_t>;
template class VectorOf<std::uint64_t>;
template class VectorOf<std::int64_t>;
template class VectorOf<double>;
template class VectorOf<std::string>;
template class MapOf<std::uint32_t, double>;
template class MapOf<std::uint32_t, bool>;
template class MapOf<std::uint32_t, std::uint8_t>;
template class MapOf<std::string, std::string>;

}  // namespace ondrel::serde::detail_dsl

namespace ondrel::serde {

const Codec& f64_list_null_as_nan_codec() {
    static const detail_dsl::VectorOf<double> codec(&f64_null_as_nan_codec);
    return codec;
}

const Codec& optional_usize_codec() {
    static const detail_dsl::OptionalOf<std::uint64_t> codec(&usize_codec);
    return codec;
}

const Codec& usize_list_codec() {
    static const detail_dsl::VectorOf<std::uint64_t> codec(&usize_codec);
    return codec;
}

}  // namespace ondrel::serde
