#pragma once
// The application's asset scheme: serves the embedded front end ("ondrel://localhost/index.html")
// decompressed, with its content type, and every HTML page with the content security policy.
#include "platform/host.hpp"
#include "ui/assets.hpp"

namespace ondrel::app {

inline constexpr const char* kAssetScheme = "ondrel";

platform::SchemeResponse serve_asset(const ui::AssetStore& assets, const std::string& content_security_policy,
                                     const platform::SchemeRequest& request);

}  // namespace ondrel::app
