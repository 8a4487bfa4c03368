// Any bytes through the legacy .doc text import: the compound-file reader (header, DIFAT, FAT,
// directory, mini stream), the file information block, the CLX walk and the piece table, with
// the printable-runs fallback. Errors are fine; crashes, hangs and unbounded memory are not.
#include "docs/legacy_doc/legacy_doc.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)ondrel::docs::legacy_doc::import_legacy_doc_text(bytes);
    return 0;
}
