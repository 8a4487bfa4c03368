#include "ui/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace ondrel::ui {

AssetStore AssetStore::embedded() {
    return AssetStore(std::span(detail::kEmbeddedAssets, detail::kEmbeddedAssetCount));
}

const EmbeddedAsset* AssetStore::find(std::string_view path) const {
    auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                               [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
    if (it == assets_.end() || it->path != path) return nullptr;
    return &*it;
}

Result<std::string, TextError> decompress(const EmbeddedAsset& asset) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return fail("asset " + std::string(asset.path) + ": sem memória para o descompressor");

    std::string out;
    size_t available_in = asset.brotli.size();
    const uint8_t* next_in = asset.brotli.data();
    char buffer[16384];
    for (;;) {
        size_t available_out = sizeof buffer;
        auto* next_out = reinterpret_cast<uint8_t*>(buffer);
        BrotliDecoderResult r =
            BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(buffer, sizeof buffer - available_out);
        if (r == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        const char* why = r == BROTLI_DECODER_RESULT_ERROR
                              ? BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get()))
                              : "dados truncados";
        return fail("asset " + std::string(asset.path) + " corrompido: " + why);
    }
}

}  // namespace ondrel::ui
