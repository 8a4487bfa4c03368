#include "src/asset_protocol.hpp"

#include <gtest/gtest.h>

namespace ondrel::app {
namespace {

TEST(AssetProtocol, ServesTheEmbeddedPageWithItsPolicy) {
    const ui::AssetStore store = ui::AssetStore::embedded();
    const std::string csp = "default-src 'self'";
    struct Case {
        std::string method, path;
        uint16_t status;
        std::string content_type;
        bool has_csp, has_body;
    };
    const Case cases[] = {
        {"GET", "/", 200, "text/html; charset=utf-8", true, true},
        {"GET", "/index.html", 200, "text/html; charset=utf-8", true, true},
        {"HEAD", "/index.html", 200, "text/html; charset=utf-8", true, false},
        {"GET", "/assets/app.js", 200, "text/javascript; charset=utf-8", false, true},
        {"GET", "/assets/nada.js", 404, "text/plain; charset=utf-8", false, true},
        {"GET", "/Index.html", 404, "text/plain; charset=utf-8", false, true},
        {"POST", "/index.html", 405, "text/plain; charset=utf-8", false, true},
    };
    for (const Case& c : cases) {
        platform::SchemeRequest request;
        request.method = c.method;
        request.path = c.path;
        platform::SchemeResponse r = serve_asset(store, csp, request);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
        auto header = [&](std::string_view name) -> std::string {
            for (const auto& [k, v] : r.headers) {
                if (k == name) return v;
            }
            return "";
        };
        EXPECT_EQ(header("Content-Type"), c.content_type) << c.path;
        EXPECT_EQ(header("Content-Security-Policy"), c.has_csp ? csp : "") << c.path;
        EXPECT_EQ(!r.body.empty(), c.has_body) << c.method << " " << c.path;
    }
}

}  // namespace
}  // namespace ondrel::app
