// The JSON and MessagePack form of the records of a worksheet that are not held by another model
// file: one descriptor per record.
#include "serde/dsl.hpp"
#include "sheets/model/sheet.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const SheetVisibility*) {
    static const auto codec = unit_enum<SheetVisibility>("SheetVisibility", wire_names<SheetVisibility>());
    return codec;
}

}  // namespace ondrel::sheets
