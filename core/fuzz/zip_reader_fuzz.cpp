// Any bytes through the ZIP reader: opening, reading every entry whole, by prefix and as a
// stream, and copying the readable ones raw into a new archive, which must open again and read
// back the same bytes.
#include "core/time/civil.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ondrel;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto zip = zip::Archive::open_view(bytes, {.total_budget = 64u << 20});
    if (!zip) return 0;
    zip::Writer copy(time::UtcTime{});
    std::vector<std::pair<std::string, std::string>> copied;
    const std::size_t count = std::min<std::size_t>(zip->entries().size(), 64);
    for (std::size_t i = 0; i < count; ++i) {
        const zip::Entry& e = zip->entries()[i];
        check(zip->find(e.name) == i);
        auto whole = zip->read_up_to(i, 1u << 20);
        auto prefix = zip->read_up_to(i, 7);
        if (whole && prefix) check(whole->bytes.substr(0, 7) == prefix->bytes);
        if (auto reader = zip->open_entry(i)) {
            char buf[513];
            std::string streamed;
            for (int rounds = 0; rounds < 4096; ++rounds) {
                auto n = reader->read(buf);
                if (!n || *n == 0) break;
                streamed.append(buf, *n);
            }
            if (whole && whole->complete) check(streamed == whole->bytes);
        }
        if (whole && whole->complete && copy.add_raw(*zip, i, "e" + std::to_string(i))) {
            copied.emplace_back("e" + std::to_string(i), whole->bytes);
        }
    }
    auto rebuilt = copy.finish();
    check(rebuilt.has_value());
    auto again = zip::Archive::open_view(*rebuilt);
    check(again.has_value());
    for (const auto& [name, content] : copied) {
        auto read = again->read_up_to(*again->find(name), 1u << 20);
        check(read && read->complete && read->bytes == content);
    }
    return 0;
}
