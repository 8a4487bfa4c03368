#include "src/autotexto.hpp"

#include <limits>

#include "src/file_read.hpp"

namespace ondrel::app {

namespace {

std::optional<Autotexto> entry_of(const serde::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const serde::Json* nome = nullptr;
    const serde::Json* blocos = nullptr;
    for (const serde::JsonMember& member : value.members()) {
        const serde::Json** slot = member.key() == "nome" ? &nome : member.key() == "blocos" ? &blocos : nullptr;
        if (slot == nullptr) continue;
        if (*slot != nullptr) return std::nullopt;  // a key given twice is no entry
        *slot = &member.value;
    }
    if (nome == nullptr || blocos == nullptr || !nome->is_string()) return std::nullopt;
    return Autotexto{std::string(nome->as_string()), *blocos};
}

}  // namespace

std::vector<Autotexto> load_autotext_entries(const std::filesystem::path& data_dir) {
    auto text = read_text_file(data_dir / "autotexto.json", std::numeric_limits<std::uint64_t>::max());
    if (!text) return {};
    auto parsed = serde::parse_json(*text, {.keep_text_order = true});
    if (!parsed || !parsed->is_array()) return {};
    std::vector<Autotexto> entries;
    for (const serde::Json& item : parsed->items()) {
        auto entry = entry_of(item);
        if (!entry) return {};
        entries.push_back(std::move(*entry));
    }
    return entries;
}

serde::Json serialize_autotexto(std::span<const Autotexto> entries) {
    serde::Json list = serde::Json::array();
    for (const Autotexto& entry : entries) {
        serde::Json object = serde::Json::object_as_written();
        object.push_member("nome", entry.nome);
        object.push_member("blocos", entry.blocos);
        list.push_back(std::move(object));
    }
    return list;
}

}  // namespace ondrel::app
