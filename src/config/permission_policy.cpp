#include "src/config/permission_policy.hpp"

#include <algorithm>
#include <array>
#include <system_error>

namespace ondrel::app::config {
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Glob patterns

Result<GlobPattern, TextError> GlobPattern::compile(std::string_view pattern) {
    if (pattern.empty()) return fail("padrão vazio na política de permissões");
    GlobPattern g;
    g.text_ = std::string(pattern);
    g.leading_star_ = pattern.front() == '*';
    g.trailing_star_ = pattern.back() == '*';
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t star = pattern.find('*', start);
        std::string_view piece = pattern.substr(start, star == std::string_view::npos ? std::string_view::npos : star - start);
        if (!piece.empty()) g.literals_.emplace_back(piece);
        if (star == std::string_view::npos) break;
        start = star + 1;
    }
    return g;
}

bool GlobPattern::matches(std::string_view text) const {
    if (literals_.empty()) return leading_star_ || text.empty();  // "*" or "**": anything
    // Without stars the pattern is one literal matched whole.
    if (!leading_star_ && !trailing_star_ && literals_.size() == 1) return text == literals_.front();
    size_t pos = 0;
    size_t first = 0, last = literals_.size();
    if (!leading_star_) {
        if (!text.starts_with(literals_.front())) return false;
        pos = literals_.front().size();
        first = 1;
    }
    if (!trailing_star_) {
        const std::string& tail = literals_.back();
        if (text.size() < pos + tail.size() || !text.ends_with(tail)) return false;
        text = text.substr(0, text.size() - tail.size());
        last -= 1;
    }
    // The middle pieces, each at its leftmost place: greedy leftmost is exact for '*'-only globs.
    for (size_t i = first; i < last; ++i) {
        size_t at = text.find(literals_[i], pos);
        if (at == std::string_view::npos) return false;
        pos = at + literals_[i].size();
    }
    return pos <= text.size();
}

// ---------------------------------------------------------------------------------------------
// The policy's data

namespace {

struct ServiceGrants {
    std::string_view service;
    std::initializer_list<std::string_view> operations;
};

// The operations open to the front end. Every other operation of these services (and every
// operation of the start-at-login and update services) is refused by being absent.
const std::array<ServiceGrants, 13> kGrantedOperations = {{
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
             "supports_multiple_windows", "version", "framework_version"}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"exists", "mkdir", "open", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
            "read_text_file_lines_next", "write", "write_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"notification", {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
                      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
                      "register_action_types", "register_listener", "remove_active", "request_permission",
                      "show"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
              "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position", "destroy",
                "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
                "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
                "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                "scale_factor", "scene_identifier", "set_always_on_top", "set_focus", "set_fullscreen", "show",
                "start_dragging", "theme", "title", "unmaximize", "unminimize"}},
}};

// Labels of the windows the shell opens: the home window and every "ondrel-" window.
constexpr std::array<std::string_view, 2> kWindowPatterns = {"ondrel-*", "main"};

ScopeLists file_system_scope() {
    ScopeLists s;
    for (auto p : {"$DOCUMENT/**", "$DOWNLOAD/**", "$PICTURE/**", "$APPDATA/Ondrel/**"}) s.allow.push_back({"path", p});
    for (auto p : {"$HOME/.ssh/**", "$HOME/.aws/**", "$HOME/.gnupg/**"}) s.deny.push_back({"path", p});
    return s;
}

ScopeLists opener_scope() {
    ScopeLists s;
    for (auto p : {"mailto:*", "tel:*", "http://*", "https://*"}) s.allow.push_back({"url", p});
    return s;
}

std::string describe(const OperationKey& key) { return key.service + "." + key.operation; }

}  // namespace

Result<PermissionPolicy, TextError> build_permission_policy() {
    PermissionPolicy policy;
    std::vector<OperationKey> keys;
    for (const auto& group : kGrantedOperations) {
        for (auto op : group.operations) keys.push_back({std::string(group.service), std::string(op)});
    }
    std::sort(keys.begin(), keys.end());
    for (auto& key : keys) {
        OperationGrant grant;
        for (auto text : kWindowPatterns) {
            auto pattern = GlobPattern::compile(text);
            if (!pattern) return std::unexpected(pattern.error());
            grant.window_patterns.push_back(std::move(*pattern));
        }
        std::vector<OperationGrant> grants;
        grants.push_back(std::move(grant));
        policy.granted_operations.emplace(std::move(key), std::move(grants));
    }
    policy.service_scopes.emplace(std::string(kFileSystemService), file_system_scope());
    policy.service_scopes.emplace(std::string(kOpenerService), opener_scope());
    policy.judges_own_commands = false;
    return policy;
}

Result<std::vector<const OperationGrant*>, TextError> judge_call(const PermissionPolicy& policy,
                                                                 const OperationKey& key, const Caller& caller) {
    auto refused = [&] {
        return fail("operação não permitida: " + describe(key) + " (janela \"" + caller.window_label + "\")");
    };
    if (policy.refused_operations.contains(key)) return refused();
    auto entry = policy.granted_operations.find(key);
    if (entry == policy.granted_operations.end()) return refused();

    std::vector<const OperationGrant*> matched;
    for (const OperationGrant& grant : entry->second) {
        // No grant of ours is remote; a remote page matches nothing here.
        if (grant.origin != CallerOrigin::Local || !caller.from_own_front_end) continue;
        auto hits = [](const std::vector<GlobPattern>& patterns, const std::string& label) {
            return std::any_of(patterns.begin(), patterns.end(), [&](const GlobPattern& p) { return p.matches(label); });
        };
        if (hits(grant.webview_patterns, caller.webview_label) || hits(grant.window_patterns, caller.window_label)) {
            matched.push_back(&grant);
        }
    }
    if (matched.empty()) return refused();
    return matched;
}

// ---------------------------------------------------------------------------------------------
// Path scope

Result<fs::path, TextError> canonical_for_scope(const fs::path& path) {
    const std::string shown = path.string();
    if (path.empty() || !path.is_absolute()) return fail("caminho não é absoluto: " + shown);
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
    if (ec != std::errc::no_such_file_or_directory) {
        return fail("caminho não pôde ser resolvido: " + shown + ": " + ec.message());
    }
    // A file that does not exist yet: its folder must exist and is resolved; the name must be a
    // plain name (not "." or ".."), so the result stays inside that folder.
    fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        return fail("caminho não pôde ser resolvido: " + shown);
    }
    fs::path parent = fs::canonical(path.parent_path(), ec);
    if (ec) return fail("caminho não pôde ser resolvido: " + shown + ": " + ec.message());
    // A dangling symbolic link as the last component would let a later write follow it.
    if (fs::is_symlink(fs::symlink_status(path, ec))) return fail("caminho não pôde ser resolvido: " + shown);
    return parent / name;
}

namespace {

// Replaces the folder variable of a "$VAR/rest/**" pattern; returns the canonical folder the
// pattern covers, or none when the folder is unknown or the pattern is not of that form.
std::optional<fs::path> pattern_folder(std::string_view pattern, const UserFolders& folders) {
    constexpr std::string_view kRecursive = "/**";
    if (!pattern.starts_with('$') || !pattern.ends_with(kRecursive)) return std::nullopt;
    pattern.remove_suffix(kRecursive.size());
    size_t slash = pattern.find('/');
    std::string_view variable = pattern.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : pattern.substr(slash + 1);
    const fs::path* base = nullptr;
    if (variable == "$DOCUMENT") base = &folders.document;
    else if (variable == "$DOWNLOAD") base = &folders.download;
    else if (variable == "$PICTURE") base = &folders.picture;
    else if (variable == "$APPDATA") base = &folders.app_data;
    else if (variable == "$HOME") base = &folders.home;
    if (base == nullptr || base->empty() || !base->is_absolute()) return std::nullopt;
    fs::path folder = *base;
    if (!rest.empty()) folder /= fs::path(rest);
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : resolved;
}

// A "/**" pattern covers its folder and everything below it.
bool covers(const fs::path& folder, const fs::path& path) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}

bool any_covers(const std::vector<ScopeEntry>& entries, const UserFolders& folders, const fs::path& path) {
    return std::any_of(entries.begin(), entries.end(), [&](const ScopeEntry& e) {
        auto folder = pattern_folder(e.value, folders);
        return folder && covers(*folder, path);
    });
}

}  // namespace

Result<fs::path, TextError> check_path_scope(const PermissionPolicy& policy, const UserFolders& folders,
                                             const fs::path& path) {
    auto canonical = canonical_for_scope(path);
    if (!canonical) return canonical;
    auto scope = policy.service_scopes.find(std::string(kFileSystemService));
    const bool allowed = scope != policy.service_scopes.end() && !any_covers(scope->second.deny, folders, *canonical) &&
                         any_covers(scope->second.allow, folders, *canonical);
    if (!allowed) return fail("caminho fora do escopo permitido: " + path.string());
    return canonical;
}

Result<void, TextError> check_url_scope(const PermissionPolicy& policy, std::string_view url,
                                        std::optional<std::string_view> with_application) {
    auto scope = policy.service_scopes.find(std::string(kOpenerService));
    auto matches = [&](const std::vector<ScopeEntry>& entries) {
        return std::any_of(entries.begin(), entries.end(), [&](const ScopeEntry& e) {
            auto pattern = GlobPattern::compile(e.value);
            return pattern && pattern->matches(url);
        });
    };
    if (scope == policy.service_scopes.end() || matches(scope->second.deny) || !matches(scope->second.allow)) {
        return fail("endereço fora do escopo permitido: " + std::string(url));
    }
    if (with_application) {
        return fail("abrir endereço com um aplicativo escolhido não é permitido: " + std::string(url));
    }
    return {};
}

}  // namespace ondrel::app::config
