#pragma once
// The current user's registry as the file associations see it: keys (a backslash between key
// names, compared without regard to ASCII case, like the Windows registry) holding named text
// values, the empty name being the key's default value. Here it is a hive kept in one JSON file,
// rewritten atomically after each change, so a crash never leaves half an operation on disk.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ondrel::platform {

struct SetString {
    std::string key;
    std::string name;
    std::string data;
};
// A missing key or value counts as success.
struct DeleteValue {
    std::string key;
    std::string name;
};
// The key with all its subkeys; a missing key counts as success.
struct DeleteTree {
    std::string key;
};
using RegistryOp = std::variant<SetString, DeleteValue, DeleteTree>;

// The operation in debug notation, e.g. DeleteTree { key: "Software\\Classes\\Lumaro.docx" }.
std::string describe_registry_op(const RegistryOp& op);

class UserRegistry {
public:
    virtual ~UserRegistry() = default;
    virtual std::optional<std::string> read_user_string(std::string_view key, std::string_view name) = 0;
    virtual std::expected<void, std::string> apply_registry_op(const RegistryOp& op) = 0;
    // The operations in order; the first refused one ends the run. A store may apply a run of
    // them in one write (then that run is kept or refused as a whole).
    virtual std::expected<void, std::string> apply_registry_ops(std::span<const RegistryOp> ops) {
        for (const RegistryOp& op : ops) {
            if (auto applied = apply_registry_op(op); !applied) return applied;
        }
        return {};
    }
};

// The hive in a JSON file: {"<key in lower case>": {"<value name>": "<data>"}}. A file that is
// missing or unreadable reads as an empty hive; a change that cannot be written is refused and
// leaves the hive in memory as it was.
class FileUserRegistry final : public UserRegistry {
public:
    explicit FileUserRegistry(std::filesystem::path file);
    std::optional<std::string> read_user_string(std::string_view key, std::string_view name) override;
    std::expected<void, std::string> apply_registry_op(const RegistryOp& op) override;
    // One read and one write of the file for the whole run.
    std::expected<void, std::string> apply_registry_ops(std::span<const RegistryOp> ops) override;

private:
    using Hive = std::map<std::string, std::map<std::string, std::string>>;
    Hive load() const;

    std::filesystem::path file_;
};

}  // namespace ondrel::platform
