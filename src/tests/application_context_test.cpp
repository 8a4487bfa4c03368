#include "src/config/application_context.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <regex>

namespace ondrel::app::config {
namespace {

ApplicationContext built() {
    auto context = build_application_context(ui::AssetStore::embedded());
    EXPECT_TRUE(context.has_value());
    return std::move(*context);
}

TEST(ApplicationContext, IdentityVersionAndPackage) {
    ApplicationContext c = built();
    EXPECT_EQ(c.configuration.product_name, "Ondrel");
    EXPECT_EQ(c.configuration.main_executable_name, "lumaro");
    EXPECT_EQ(c.configuration.version, "0.14.0");
    EXPECT_EQ(c.package.name, c.configuration.product_name);
    EXPECT_EQ(c.package.version, (SemVer{0, 14, 0, "", ""}));
    EXPECT_EQ(c.package.description, "Ondrel — suíte de escritório desktop offline (Lumaro/Tabrix/Sornel)");
    EXPECT_EQ(c.package.short_name, "ondrel");
    EXPECT_FALSE(c.configuration.identifier.empty());
    EXPECT_EQ(c.configuration.dev_front_end_url, (Url{"http", "localhost", 1420, "/"}));
    EXPECT_EQ(c.configuration.front_end_dir, "../dist");
    EXPECT_TRUE(c.configuration.bundle_active);
    EXPECT_EQ(c.configuration.bundle_icons.size(), 5u);
    EXPECT_EQ(c.configuration.companion_executables,
              (std::vector<std::filesystem::path>{"binaries/tabrix", "binaries/sornel"}));
    EXPECT_TRUE(c.configuration.declared_windows.empty());
    EXPECT_FALSE(c.configuration.global_front_end_interface);
    EXPECT_FALSE(c.configuration.declares_tray_icon);
    EXPECT_NE(c.front_end_assets.find("/index.html"), nullptr);
}

TEST(ApplicationContext, ContentSecurityPolicyHasTenDirectivesInOrder) {
    const std::string csp = built().configuration.content_security_policy;
    const std::vector<std::string> names = {"default-src", "img-src",   "style-src",  "script-src", "font-src",
                                            "connect-src", "frame-src", "media-src", "object-src", "base-uri"};
    std::vector<std::string> seen;
    size_t start = 0;
    for (;;) {
        size_t end = csp.find("; ", start);
        std::string directive = csp.substr(start, end == std::string::npos ? std::string::npos : end - start);
        seen.push_back(directive.substr(0, directive.find(' ')));
        EXPECT_EQ(directive.find("  "), std::string::npos);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    EXPECT_EQ(seen, names);
    EXPECT_TRUE(csp.ends_with("base-uri 'self'"));
    EXPECT_TRUE(csp.starts_with("default-src 'self'; img-src 'self' data: blob: asset: https://"));
    EXPECT_NE(csp.find("; script-src 'self' 'wasm-unsafe-eval'; "), std::string::npos);
    EXPECT_NE(csp.find("; connect-src 'self' ipc: http://"), std::string::npos);
    EXPECT_NE(csp.find("; object-src 'none'; "), std::string::npos);
}

TEST(ApplicationContext, UpdaterSettings) {
    const auto settings = built().configuration.plugin_settings;
    ASSERT_EQ(settings.size(), 1u);
    const serde::Json& u = settings.at("updater");
    std::vector<std::string_view> keys;
    for (const auto& m : u.members()) keys.push_back(m.key());
    EXPECT_EQ(keys, (std::vector<std::string_view>{"active", "endpoints", "pubkey"}));
    EXPECT_EQ(u["active"].get_bool(), true);
    ASSERT_EQ(u["endpoints"].size(), 1u);
    auto endpoint = parse_url(*u["endpoints"].items()[0].get_string());
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->scheme, "https");
    EXPECT_EQ(endpoint->path, "/estavel/latest.json");
    const std::string pubkey(*u["pubkey"].get_string());
    EXPECT_EQ(pubkey.size(), 152u);
    EXPECT_TRUE(std::regex_match(pubkey, std::regex("[A-Za-z0-9+/]+={0,2}")));
}

TEST(ApplicationContext, DefaultWindowIconIsTheFirstImageOfTheIconFile) {
    ApplicationContext c = built();
    ASSERT_EQ(c.default_window_icon.width, 32u);
    ASSERT_EQ(c.default_window_icon.height, 32u);
    ASSERT_EQ(c.default_window_icon.rgba.size(), 4096u);

    std::ifstream in(ONDREL_SOURCE_DIR "/src/icons/docs/icon.ico", std::ios::binary);
    std::vector<unsigned char> ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(ico.size(), 22u);
    auto u32 = [&](size_t at) { return ico[at] | ico[at + 1] << 8 | ico[at + 2] << 16 | uint32_t(ico[at + 3]) << 24; };
    ASSERT_EQ(ico[6], 32);  // first entry: 32 x 32
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, ico.data() + u32(18), u32(14)));
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), c.default_window_icon.rgba.begin(),
                           c.default_window_icon.rgba.end()));
}

TEST(ApplicationContext, ConstantParsers) {
    struct Case {
        std::string_view text;
        bool ok;
    };
    for (auto [text, ok] : std::initializer_list<Case>{{"0.14.0", true},
                                                       {"1.2.3-beta.1+build.5", true},
                                                       {"1.2", false},
                                                       {"1.2.3.4", false},
                                                       {"01.2.3", false},
                                                       {"1.2.x", false},
                                                       {"1.2.3-", false},
                                                       {"", false}}) {
        EXPECT_EQ(parse_semver(text).has_value(), ok) << text;
    }
    auto pre = parse_semver("1.2.3-beta.1+build.5");
    EXPECT_EQ(*pre, (SemVer{1, 2, 3, "beta.1", "build.5"}));
    for (auto [text, ok] : std::initializer_list<Case>{{"http://localhost:1420/", true},
                                                       {"http://localhost:1420", true},
                                                       {"https://h.example/a/b", true},
                                                       {"localhost:1420", false},
                                                       {"http://:1420/", false},
                                                       {"http://localhost:99999/", false},
                                                       {"http://local host/", false}}) {
        EXPECT_EQ(parse_url(text).has_value(), ok) << text;
    }
}

TEST(ApplicationContextDeathTest, ABrokenConstantEndsStartUpWithStatus101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(build_application_context_or_exit(ui::AssetStore::embedded(), {.version = "0.14"}),
                ::testing::ExitedWithCode(101), "o contexto gerado do aplicativo falhou durante a criação");
    EXPECT_EXIT(build_application_context_or_exit(ui::AssetStore::embedded(), {.dev_front_end_url = "localhost"}),
                ::testing::ExitedWithCode(101), "endereço inválido");
}

TEST(ApplicationContext, BuildOnItsOwnThreadGivesTheRecord) {
    ApplicationContext c = build_application_context_or_exit(ui::AssetStore::embedded());
    EXPECT_EQ(c.configuration.version, "0.14.0");
}

}  // namespace
}  // namespace ondrel::app::config
