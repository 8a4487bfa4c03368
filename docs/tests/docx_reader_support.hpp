#pragma once
// A compact text form of model blocks for the reader's tests: one line says what a block list
// holds (kinds, texts, the formatting that was read), so a table of cases states the expected
// reading in a line each.
//   P(style)[text{flags}|...]  H2[...]  L(bullet #3)[0:...;1:...]  T[[cell;cell]/[...]]
//   I(key WxH alt)  S / S* (with section XML)  X(kind){content control blocks}
#include <string>
#include <vector>

#include "docs/model/block.hpp"

namespace ondrel::docs::reader::testing {

std::string describe(const std::vector<Block>& blocks);

}  // namespace ondrel::docs::reader::testing
