#include "src/asset_protocol.hpp"

namespace ondrel::app {

namespace {
platform::SchemeResponse plain(uint16_t status, std::string_view text) {
    return {status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::vector<unsigned char>(text.begin(), text.end())};
}
}  // namespace

platform::SchemeResponse serve_asset(const ui::AssetStore& assets, const std::string& content_security_policy,
                                     const platform::SchemeRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") return plain(405, "método não permitido");
    const std::string path = request.path.empty() || request.path == "/" ? "/index.html" : request.path;
    const ui::EmbeddedAsset* asset = assets.find(path);
    if (asset == nullptr) return plain(404, "não encontrado: " + path);
    auto content = ui::decompress(*asset);
    if (!content) return plain(500, content.error().message());
    platform::SchemeResponse response;
    response.headers.emplace_back("Content-Type", std::string(asset->content_type));
    if (path.ends_with(".html")) response.headers.emplace_back("Content-Security-Policy", content_security_policy);
    if (request.method == "GET") response.body.assign(content->begin(), content->end());
    return response;
}

}  // namespace ondrel::app
