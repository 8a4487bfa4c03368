// The JSON and MessagePack form of the size and hidden runs of a window: every key always written.
// A run's size that is not finite is written as null and reads back as NaN.
#include "serde/dsl.hpp"
#include "sheets/api/cell_window.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const SizeRange*) {
    static const auto codec = record<SizeRange>("SizeRange")
                                  .field("first", &SizeRange::first)
                                  .field("last", &SizeRange::last)
                                  .field("size", &SizeRange::size, null_as_nan);
    return codec;
}

const serde::Codec& serde_codec(const HiddenRange*) {
    static const auto codec = record<HiddenRange>("HiddenRange")
                                  .field("first", &HiddenRange::first)
                                  .field("last", &HiddenRange::last);
    return codec;
}

}  // namespace ondrel::sheets
