#pragma once
// The package linter of the save tests: what strict readers refuse, checked on every package the
// save pipeline gives. Parts are well-formed; every relationship reference resolves, ids are
// unique per relationships part and internal targets exist (the builder's own check); every
// part has a content type (an Override or a Default for its extension); paragraph ids are unique
// per part; the children of w:pPr, w:sectPr and numbering levels stand in schema order.
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::testing {

// Every fault found, one line each; empty for a clean package.
std::vector<std::string> lint_package(std::string_view package);

}  // namespace ondrel::docs::testing
