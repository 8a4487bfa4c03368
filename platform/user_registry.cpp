#include "platform/user_registry.hpp"

#include "core/fs/atomic_write.hpp"
#include "core/text/ascii.hpp"
#include "serde/json.hpp"

#include <fstream>
#include <sstream>

namespace ondrel::platform {

namespace {

std::string debug_quoted(std::string_view text) { return serde::to_json_text(serde::Json(std::string(text))); }

// Windows key names are case-insensitive; the hive stores them folded, with no trailing separator.
std::string key_id(std::string_view key) {
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return text::ascii_lower(key);
}

}  // namespace

std::string describe_registry_op(const RegistryOp& op) {
    if (const auto* set = std::get_if<SetString>(&op)) {
        return "SetString { key: " + debug_quoted(set->key) + ", name: " + debug_quoted(set->name) + ", data: " + debug_quoted(set->data) + " }";
    }
    if (const auto* del = std::get_if<DeleteValue>(&op)) {
        return "DeleteValue { key: " + debug_quoted(del->key) + ", name: " + debug_quoted(del->name) + " }";
    }
    return "DeleteTree { key: " + debug_quoted(std::get<DeleteTree>(op).key) + " }";
}

FileUserRegistry::FileUserRegistry(std::filesystem::path file) : file_(std::move(file)) {}

FileUserRegistry::Hive FileUserRegistry::load() const {
    Hive hive;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return hive;
    std::ostringstream text;
    text << in.rdbuf();
    auto json = serde::parse_json(text.str());
    if (!json || !json->is_object()) return hive;
    for (const auto& key : json->members()) {
        if (!key.value.is_object()) continue;
        for (const auto& value : key.value.members()) {
            if (value.value.is_string()) hive[key_id(key.key())][std::string(value.key())] = std::string(value.value.as_string());
        }
    }
    return hive;
}

std::optional<std::string> FileUserRegistry::read_user_string(std::string_view key, std::string_view name) {
    const Hive hive = load();
    const auto k = hive.find(key_id(key));
    if (k == hive.end()) return std::nullopt;
    const auto v = k->second.find(std::string(name));
    if (v == k->second.end() || v->second.empty()) return std::nullopt;
    return v->second;
}

std::expected<void, std::string> FileUserRegistry::apply_registry_op(const RegistryOp& op) {
    return apply_registry_ops(std::span<const RegistryOp>(&op, 1));
}

std::expected<void, std::string> FileUserRegistry::apply_registry_ops(std::span<const RegistryOp> ops) {
    if (ops.empty()) return {};
    Hive hive = load();
    for (const RegistryOp& op : ops) {
        if (const auto* set = std::get_if<SetString>(&op)) {
            hive[key_id(set->key)][set->name] = set->data;
        } else if (const auto* del = std::get_if<DeleteValue>(&op)) {
            if (auto k = hive.find(key_id(del->key)); k != hive.end()) k->second.erase(del->name);
        } else {
            const std::string root = key_id(std::get<DeleteTree>(op).key);
            std::erase_if(hive, [&](const auto& entry) { return entry.first == root || entry.first.starts_with(root + "\\"); });
        }
    }
    serde::Json json = serde::Json::object_as_written();
    for (const auto& [key, values] : hive) {
        serde::Json members = serde::Json::object_as_written();
        for (const auto& [name, data] : values) members.push_member(name, serde::Json(data));
        json.push_member(key, std::move(members));
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (auto written = ondrel::fs::write_private_file_atomically(file_, serde::to_json_text_pretty(json)); !written) {
        return std::unexpected("registro do usuário recusou " + describe_registry_op(ops.front()) + ": " +
                               written.error().message());
    }
    return {};
}

}  // namespace ondrel::platform
