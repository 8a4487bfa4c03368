#include "core/net/https_client.hpp"

#include <gtest/gtest.h>

namespace ondrel::net {
namespace {

TEST(HttpsClientText, ReasonPhrasesOfTheStatusesTheServicesAnswer) {
    const std::pair<std::uint16_t, std::string_view> cases[] = {
        {200, "OK"}, {201, "Created"}, {204, "No Content"}, {400, "Bad Request"}, {401, "Unauthorized"},
        {403, "Forbidden"}, {404, "Not Found"}, {413, "Payload Too Large"}, {429, "Too Many Requests"},
        {500, "Internal Server Error"}, {503, "Service Unavailable"}, {299, ""}, {999, ""}, {0, ""},
    };
    for (const auto& [status, phrase] : cases) {
        EXPECT_EQ(reason_phrase(status), phrase) << status;
    }
}

TEST(HttpsClientText, OriginKeepsSchemeHostAndPortOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https://r2.example.com/bucket/foto.jpg?X-Amz-Signature=segredo", "https://r2.example.com"},
        {"https://conta.example.com:8443/conta#x", "https://conta.example.com:8443"},
        {"https://user:senha@host.example/caminho", "https://host.example"},
        {"https://host.example", "https://host.example"},
        {"https://host.example?token=1", "https://host.example"},
        {"sem esquema", ""},
    };
    for (const auto& [url, origin] : cases) {
        EXPECT_EQ(origin_of(url), origin) << url;
    }
}

}  // namespace
}  // namespace ondrel::net
