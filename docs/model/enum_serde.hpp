#pragma once
// The codec of an enumeration of the word-processor model without data: its names are the texts
// of enum_text.hpp, in declaration order.
#include "docs/model/enum_text.hpp"
#include "serde/dsl.hpp"

#include <string_view>

namespace ondrel::docs {

template <class E>
const serde::Codec& named_enum_codec(std::string_view name) {
    static const auto codec = serde::dsl::unit_enum<E>(name, enum_texts<E>());
    return codec;
}

}  // namespace ondrel::docs
