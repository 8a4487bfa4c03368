// Any bytes through the PDF reader: opening (with no password and with one), listing the pages,
// and converting every page's content into runs, rules and images (fonts, CMaps, images and forms
// included); the bytes are also read as a CMap program. Errors are fine; crashes, hangs and
// unbounded memory are not.
#include "docs/pdf/tipos.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace pdf = ondrel::docs::pdf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)pdf::parse_cmap(bytes);
    for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("senha")}) {
        auto file = pdf::read_xref_and_trailer(bytes, password, pdf::Clock::now() + std::chrono::seconds(10));
        if (!file) continue;
        auto pages = pdf::collect_pages(*file);
        if (!pages) continue;
        for (const auto& page : *pages) (void)pdf::build_page_content(*file, page);
        (void)pdf::declared_page_count(*file);
    }
    return 0;
}
