#pragma once
// The web front end's files as the program carries them: each stored Brotli-compressed under its
// absolute path ("/index.html", "/assets/..."), decompressed only when a page asks for it. The
// table is made at build time by ondrel_embed from the files of ui/web.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::ui {

struct EmbeddedAsset {
    std::string_view path;                 // absolute, e.g. "/index.html"
    std::span<const unsigned char> brotli; // the file, Brotli-compressed
    std::string_view content_type;
};

// Owning handle to the store of the front end's files. The embedded table is static data, so the
// handle is cheap to move; the application context takes it over at start-up.
class AssetStore {
public:
    // The table compiled into this program.
    static AssetStore embedded();
    explicit AssetStore(std::span<const EmbeddedAsset> sorted_by_path) : assets_(sorted_by_path) {}

    // Exact-path lookup; nullptr when the path is not in the table.
    const EmbeddedAsset* find(std::string_view path) const;
    std::span<const EmbeddedAsset> all() const { return assets_; }

    // Script hashes that the content security policy admits besides the files themselves. Our page
    // carries no inline script, so there are none.
    std::span<const std::string_view> csp_script_hashes() const { return {}; }

private:
    std::span<const EmbeddedAsset> assets_;
};

// Decompresses one asset's bytes.
Result<std::string, TextError> decompress(const EmbeddedAsset& asset);

namespace detail {
extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;
}  // namespace detail

}  // namespace ondrel::ui
