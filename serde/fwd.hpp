#pragma once
// What a model header needs to declare its codec: `const serde::Codec& serde_codec(const T*);`
// beside the type, defined in the type's *_serde.cpp with the builders of serde/dsl.hpp.
namespace ondrel::serde {
class Codec;
class Json;
}  // namespace ondrel::serde
