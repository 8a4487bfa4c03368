#pragma once
// How the edited document properties travel as JSON (core_properties_edit_serde.cpp): the five
// keys in order, each written only when present.
#include "ooxml/core_properties_edit.hpp"
#include "serde/fwd.hpp"

namespace ondrel::ooxml {

const serde::Codec& serde_codec(const CorePropertiesEdit*);

}  // namespace ondrel::ooxml
