// Any text as the document argument of a command: parsed into a tree and read as the document,
// and read straight from the text. Whatever reads must write a text that reads back and writes
// the very same text again (the first write may normalise: a password is never written, a column
// span of 1 is no span); nothing may crash, overrun or leak.
#include "docs/model/model_serde.hpp"
#include "serde/serde.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ondrel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void written_reads_back(const docs::Document& document) {
    std::string written;
    docs::serialize_document(written, document);
    const auto tree = serde::parse_json(written);
    check(tree.has_value());
    const auto again = docs::deserialize_document(*tree);
    check(again.has_value());
    std::string rewritten;
    docs::serialize_document(rewritten, *again);
    check(rewritten == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto tree = serde::parse_json(text)) {
        if (const auto document = docs::deserialize_document(*tree)) written_reads_back(*document);
    }
    if (const auto document = serde::from_json_text<docs::Document>(text)) written_reads_back(*document);
    return 0;
}
