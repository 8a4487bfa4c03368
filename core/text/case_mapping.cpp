#include "core/text/case_mapping.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

namespace ondrel::text {
namespace {

using MapFn = void (*)(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*,
                          UErrorCode&);

// ICU takes 32-bit lengths: larger texts go through in pieces cut at code-point boundaries.
constexpr std::size_t kPiece = std::size_t{1} << 30;

std::string map_case(std::string_view utf8, MapFn map) {
    std::string out;
    out.reserve(utf8.size());
    icu::StringByteSink<std::string> sink(&out);
    while (!utf8.empty()) {
        std::size_t length = utf8.size();
        if (length > kPiece) {
            length = kPiece;
            while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
        }
        const std::size_t mark = out.size();
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale id selects the root rules: no Turkish or Lithuanian special cases.
        map("", 0, icu::StringPiece(utf8.data(), static_cast<int32_t>(length)), sink, nullptr,
            status);
        if (U_FAILURE(status)) {  // only an allocation failure inside ICU
            out.resize(mark);
            out.append(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string to_lower(std::string_view utf8) { return map_case(utf8, &icu::CaseMap::utf8ToLower); }
std::string to_upper(std::string_view utf8) { return map_case(utf8, &icu::CaseMap::utf8ToUpper); }

}  // namespace ondrel::text
