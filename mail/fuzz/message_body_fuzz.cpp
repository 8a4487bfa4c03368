// Any bytes as one received message: the body walker, the address lists, the delivery-report
// reader and the threading headers must answer, never crash or over-read, and always hand back
// valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/utf8.hpp"
#include "mail/mime/message_parser.hpp"

using namespace ondrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const auto body = mail::parse_message_body(raw);
    if (body.text && !text::is_valid_utf8(*body.text)) std::abort();
    if (body.html && !text::is_valid_utf8(*body.html)) std::abort();
    (void)mail::parsed_message_body_json(body);
    (void)mail::read_thread_headers(raw);
    return 0;
}
