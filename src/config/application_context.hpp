#pragma once
// The application's built-in configuration: one record, fixed when the program is built and
// assembled once at start-up. Nothing in it is read from disk or the environment, and nothing is
// written back. Constants that must parse (the development address, the version, the window-label
// patterns of the permission policy) are parsed here, once; a failure is a broken build and ends
// start-up with exit status 101.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "serde/json.hpp"
#include "src/config/permission_policy.hpp"
#include "ui/assets.hpp"

namespace ondrel::app::config {

struct SemVer {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::string pre_release;
    std::string build_metadata;
    bool operator==(const SemVer&) const = default;
};
// Semantic version "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; numbers without leading zeros.
Result<SemVer, TextError> parse_semver(std::string_view text);

// An absolute URL as far as the configuration needs one.
struct Url {
    std::string scheme;
    std::string host;
    std::optional<uint16_t> port;
    std::string path;  // "/" when the address has none
    bool operator==(const Url&) const = default;
};
Result<Url, TextError> parse_url(std::string_view text);

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::span<const unsigned char> rgba;  // width * height * 4 bytes, rows from the top
};

struct ApplicationConfiguration {
    std::string product_name;
    std::string main_executable_name;
    std::string version;
    std::string identifier;
    std::string content_security_policy;
    Url dev_front_end_url;
    std::filesystem::path front_end_dir;
    bool bundle_active = false;
    std::vector<std::filesystem::path> bundle_icons;
    std::vector<std::filesystem::path> companion_executables;
    // Plug-in name to its settings; one entry, "updater": {"active","endpoints","pubkey"}.
    std::map<std::string, serde::Json> plugin_settings;

    // Webview settings that shape behaviour; everything else stays at the host's defaults.
    std::vector<std::string> declared_windows;  // none: the shell opens every window itself
    bool global_front_end_interface = false;
    bool freeze_prototype = false;
    bool asset_protocol_enabled = false;
    bool declares_tray_icon = false;
};

struct PackageDescription {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view short_name;
};

struct ApplicationContext {
    ApplicationConfiguration configuration;
    PackageDescription package;
    RgbaImage default_window_icon;
    PermissionPolicy permission_policy;
    ui::AssetStore front_end_assets;
};

// The texts that the build fixes; tests pass broken ones to see start-up refuse them.
struct BuildConstants {
    std::string_view version = "0.14.0";
    std::string_view dev_front_end_url = "http://localhost:1420/";
};

// Builds the record from the constants, taking over the front-end store. A constant that does not
// parse is reported on standard error (thread, place, parser error) and returned as the error.
Result<ApplicationContext, TextError> build_application_context(ui::AssetStore assets,
                                                                const BuildConstants& constants = {});

// Start-up's way to build it: on a thread of its own with an 8 MiB stack, waited for. A failed
// build writes one fixed line to standard error and ends the process with exit status 101.
ApplicationContext build_application_context_or_exit(ui::AssetStore assets, const BuildConstants& constants = {});

inline constexpr size_t kContextThreadStack = 8 * 1024 * 1024;

}  // namespace ondrel::app::config
