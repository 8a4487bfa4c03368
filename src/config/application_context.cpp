#include "src/config/application_context.hpp"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ondrel_build_settings.hpp"

namespace ondrel::app::config {

namespace detail {
extern const unsigned char kDefaultWindowIconRgba[4096];
}

namespace {

constexpr std::string_view kPackageDescription = "Ondrel — suíte de escritório desktop offline (Lumaro/Tabrix/Sornel)";
// The origins of the host's local-file asset protocol and of its IPC channel.
constexpr std::string_view kAssetOrigin = "https://asset.localhost";
constexpr std::string_view kIpcOrigin = "http://ipc.localhost";

std::string content_security_policy() {
    const std::string avatar_origin = std::string("https://") + build::kAvatarHost;
    const std::pair<std::string_view, std::vector<std::string>> directives[] = {
        {"default-src", {"'self'"}},
        {"img-src", {"'self'", "data:", "blob:", "asset:", std::string(kAssetOrigin), avatar_origin}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
        {"font-src", {"'self'", "data:"}},
        {"connect-src", {"'self'", "ipc:", std::string(kIpcOrigin)}},
        {"frame-src", {"'self'", "blob:"}},
        {"media-src", {"'self'", "blob:"}},
        {"object-src", {"'none'"}},
        {"base-uri", {"'self'"}},
    };
    std::string policy;
    for (const auto& [name, sources] : directives) {
        if (!policy.empty()) policy += "; ";
        policy += name;
        for (const auto& source : sources) policy += " " + source;
    }
    return policy;
}

bool is_ascii_alnum_or(char c, std::string_view extra) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.find(c) != std::string_view::npos;
}

Result<uint64_t, TextError> parse_version_number(std::string_view digits, std::string_view whole) {
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return fail("versão inválida \"" + std::string(whole) + "\": número esperado");
    }
    if (digits.size() > 1 && digits.front() == '0') {
        return fail("versão inválida \"" + std::string(whole) + "\": zero à esquerda");
    }
    return value;
}

bool valid_identifiers(std::string_view dotted) {
    if (dotted.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t dot = dotted.find('.', start);
        std::string_view part = dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start);
        if (part.empty()) return false;
        for (char c : part) {
            if (!is_ascii_alnum_or(c, "-")) return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

Result<SemVer, TextError> parse_semver(std::string_view text) {
    SemVer v;
    std::string_view rest = text;
    if (size_t plus = rest.find('+'); plus != std::string_view::npos) {
        v.build_metadata = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(v.build_metadata)) return fail("versão inválida \"" + std::string(text) + "\": metadados");
        rest = rest.substr(0, plus);
    }
    if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
        v.pre_release = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(v.pre_release)) return fail("versão inválida \"" + std::string(text) + "\": pré-lançamento");
        rest = rest.substr(0, dash);
    }
    uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        size_t dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) {
            return fail("versão inválida \"" + std::string(text) + "\": esperado MAIOR.MENOR.CORREÇÃO");
        }
        auto n = parse_version_number(rest.substr(0, dot), text);
        if (!n) return std::unexpected(n.error());
        *parts[i] = *n;
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
    }
    return v;
}

Result<Url, TextError> parse_url(std::string_view text) {
    auto bad = [&](std::string_view why) { return fail("endereço inválido \"" + std::string(text) + "\": " + std::string(why)); };
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return bad("sem esquema");
    Url url;
    for (char c : text.substr(0, colon)) {
        if (!is_ascii_alnum_or(c, "+-.")) return bad("esquema inválido");
        url.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    std::string_view rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) return bad("sem autoridade");
    rest.remove_prefix(2);
    size_t path_at = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_at);
    url.path = path_at == std::string_view::npos ? "/" : std::string(rest.substr(path_at));
    if (url.path.front() != '/') url.path.insert(url.path.begin(), '/');
    if (size_t port_at = authority.rfind(':'); port_at != std::string_view::npos) {
        std::string_view digits = authority.substr(port_at + 1);
        uint16_t port = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return bad("porta inválida");
        url.port = port;
        authority = authority.substr(0, port_at);
    }
    if (authority.empty()) return bad("host vazio");
    for (char c : authority) {
        if (!is_ascii_alnum_or(c, "-._~")) return bad("host inválido");
    }
    url.host = std::string(authority);
    return url;
}

Result<ApplicationContext, TextError> build_application_context(ui::AssetStore assets, const BuildConstants& constants) {
    // A constant that does not parse is a broken build: say where, then hand the failure back.
    auto report = [](const TextError& e) {
        std::fprintf(stderr, "thread 'contexto-gerado' falhou em src/config/application_context.cpp: %s\n",
                     e.message().c_str());
        return std::unexpected(e);
    };

    ApplicationConfiguration c;
    c.product_name = "Ondrel";
    c.main_executable_name = "lumaro";
    c.version = std::string(constants.version);
    c.identifier = build::kIdentifier;
    c.content_security_policy = content_security_policy();
    auto dev_url = parse_url(constants.dev_front_end_url);
    if (!dev_url) return report(dev_url.error());
    c.dev_front_end_url = std::move(*dev_url);
    c.front_end_dir = "../dist";
    c.bundle_active = true;
    c.bundle_icons = {"icons/docs/32x32.png", "icons/docs/128x128.png", "icons/docs/128x128@2x.png",
                      "icons/docs/icon.icns", "icons/docs/icon.ico"};
    c.companion_executables = {"binaries/tabrix", "binaries/sornel"};
    // Keys in lexicographic order, as the object keeps them.
    serde::Json updater = serde::Json::object();
    updater.set("active", true);
    updater.set("endpoints", serde::Json::array({std::string("https://") + build::kUpdateHost + "/estavel/latest.json"}));
    updater.set("pubkey", build::kUpdatePublicKey);
    c.plugin_settings.emplace("updater", std::move(updater));

    PackageDescription package;
    package.name = "Ondrel";
    auto version = parse_semver(constants.version);
    if (!version) return report(version.error());
    package.version = std::move(*version);
    package.authors = build::kAuthors;
    package.description = kPackageDescription;
    package.short_name = "ondrel";

    auto policy = build_permission_policy();
    if (!policy) return report(policy.error());

    return ApplicationContext{
        .configuration = std::move(c),
        .package = std::move(package),
        .default_window_icon = RgbaImage{32, 32, std::span(detail::kDefaultWindowIconRgba)},
        .permission_policy = std::move(*policy),
        .front_end_assets = std::move(assets),
    };
}

namespace {

struct BuildJob {
    ui::AssetStore assets;
    const BuildConstants* constants;
    std::optional<Result<ApplicationContext, TextError>> result;
};

void* build_thread_entry(void* arg) {
    auto* job = static_cast<BuildJob*>(arg);
    job->result.emplace(build_application_context(std::move(job->assets), *job->constants));
    return nullptr;
}

}  // namespace

ApplicationContext build_application_context_or_exit(ui::AssetStore assets, const BuildConstants& constants) {
    BuildJob job{std::move(assets), &constants, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextThreadStack);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &build_thread_entry, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
        std::abort();
    }
    pthread_join(thread, nullptr);
    if (!job.result || !*job.result) {
        std::fputs("o contexto gerado do aplicativo falhou durante a criação\n", stderr);
        std::exit(101);
    }
    return std::move(**job.result);
}

}  // namespace ondrel::app::config
