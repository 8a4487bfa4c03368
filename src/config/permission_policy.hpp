#pragma once
// Which operations of the host's services (file system, dialogs, windows, menus, ...) the web front
// end may call, from which windows and pages, over which paths and addresses. The program's own
// IPC commands lie outside the policy: it does not judge them.
//
// The policy is built once from constants and never changes. Paths are judged only after they are
// made canonical (".." resolved, symbolic links followed, the parent folder standing in for a file
// that does not exist yet): a path that cannot be made canonical is refused, so a link inside an
// open folder cannot lead the front end out of it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondrel::app::config {

// A compiled glob: '*' matches any run of characters (the empty run and '/' included); every other
// character matches only itself, with case. The whole text must match.
class GlobPattern {
public:
    static Result<GlobPattern, TextError> compile(std::string_view pattern);
    bool matches(std::string_view text) const;
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::vector<std::string> literals_;  // the pieces between the stars
    bool leading_star_ = false;
    bool trailing_star_ = false;
};

struct OperationKey {
    std::string service;
    std::string operation;
    auto operator<=>(const OperationKey&) const = default;
};

enum class CallerOrigin { Local, Remote };

struct OperationGrant {
    CallerOrigin origin = CallerOrigin::Local;
    std::vector<GlobPattern> window_patterns;
    std::vector<GlobPattern> webview_patterns;
    std::optional<uint64_t> scope_number;
};

struct ScopeEntry {
    std::string key;    // "path" or "url"
    std::string value;  // the pattern
};

struct ScopeLists {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;
};

struct PermissionPolicy {
    std::map<OperationKey, std::vector<OperationGrant>> granted_operations;
    std::map<OperationKey, std::vector<OperationGrant>> refused_operations;
    std::map<uint64_t, ScopeLists> operation_scopes;
    std::map<std::string, ScopeLists> service_scopes;
    bool judges_own_commands = false;
};

// Service names of the operation keys.
inline constexpr std::string_view kFileSystemService = "fs";
inline constexpr std::string_view kOpenerService = "opener";

Result<PermissionPolicy, TextError> build_permission_policy();

struct Caller {
    std::string window_label;
    std::string webview_label;
    bool from_own_front_end = true;  // false for a page loaded from an outside address
};

// Accepted: the grants that matched. Refused: the error that names the refused call.
Result<std::vector<const OperationGrant*>, TextError> judge_call(const PermissionPolicy& policy,
                                                                 const OperationKey& key, const Caller& caller);

// The current user's folders that the path patterns name. Absent folders keep their patterns shut.
struct UserFolders {
    std::filesystem::path document;
    std::filesystem::path download;
    std::filesystem::path picture;
    std::filesystem::path app_data;  // the application's own data folder ("$APPDATA")
    std::filesystem::path home;
};

// Makes a path canonical for judging: it must be absolute; an existing path is resolved fully; a
// path that does not exist yet is its canonical parent folder plus its last component.
Result<std::filesystem::path, TextError> canonical_for_scope(const std::filesystem::path& path);

// The file-system scope: deny patterns first, then allow. Returns the canonical path to act on.
Result<std::filesystem::path, TextError> check_path_scope(const PermissionPolicy& policy, const UserFolders& folders,
                                                          const std::filesystem::path& path);

// The opener's address scope; a request that names an application to open the address with is
// refused, since no entry names one.
Result<void, TextError> check_url_scope(const PermissionPolicy& policy, std::string_view url,
                                        std::optional<std::string_view> with_application = std::nullopt);

}  // namespace ondrel::app::config
