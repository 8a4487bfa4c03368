#include "ui/assets.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "ondrel_version.hpp"

namespace ondrel::ui {
namespace {

std::string page(const AssetStore& store, std::string_view path) {
    const EmbeddedAsset* asset = store.find(path);
    EXPECT_NE(asset, nullptr) << path;
    if (asset == nullptr) return {};
    auto text = decompress(*asset);
    EXPECT_TRUE(text.has_value()) << (text ? "" : text.error().message());
    return text.value_or("");
}

TEST(EmbeddedAssets, MinimalPageHasOneScriptOneStyleSheetAndNoInlineScript) {
    AssetStore store = AssetStore::embedded();
    std::string index = page(store, "/index.html");
    EXPECT_NE(index.find("Ondrel"), std::string::npos);
    EXPECT_NE(index.find(kVersion), std::string::npos);
    EXPECT_EQ(index.find("@VERSION@"), std::string::npos);

    std::regex script_tag(R"(<script([^>]*)>([\s\S]*?)</script>)");
    int scripts = 0;
    for (std::sregex_iterator it(index.begin(), index.end(), script_tag), end; it != end; ++it, ++scripts) {
        EXPECT_NE((*it)[1].str().find("src=\"/assets/app.js\""), std::string::npos);
        EXPECT_TRUE((*it)[2].str().empty()) << "inline script body";
    }
    EXPECT_EQ(scripts, 1);
    EXPECT_NE(index.find("href=\"/assets/app.css\""), std::string::npos);
    EXPECT_EQ(index.find(" on"), std::string::npos) << "inline event handler attribute";

    // Every file the page names is in the table, with its type.
    EXPECT_EQ(store.find("/assets/app.js")->content_type, "text/javascript; charset=utf-8");
    EXPECT_EQ(store.find("/assets/app.css")->content_type, "text/css; charset=utf-8");
    EXPECT_EQ(store.find("/index.html")->content_type, "text/html; charset=utf-8");
    EXPECT_FALSE(page(store, "/assets/app.js").empty());
}

TEST(EmbeddedAssets, LookupIsExactAndStoredDataIsCompressed) {
    AssetStore store = AssetStore::embedded();
    for (auto path : {"index.html", "/INDEX.html", "/index.html ", "/index", "", "/assets/"}) {
        EXPECT_EQ(store.find(path), nullptr) << path;
    }
    const EmbeddedAsset* index = store.find("/index.html");
    ASSERT_NE(index, nullptr);
    EXPECT_LT(index->brotli.size(), page(store, "/index.html").size());
    EXPECT_TRUE(store.csp_script_hashes().empty());
}

TEST(EmbeddedAssets, CorruptDataIsAnErrorNotAPage) {
    const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37, 0x42};
    EmbeddedAsset broken{"/quebrado.js", std::span(garbage), "text/javascript"};
    auto result = decompress(broken);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().starts_with("asset /quebrado.js corrompido: ")) << result.error().message();
}

}  // namespace
}  // namespace ondrel::ui
