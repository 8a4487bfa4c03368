#include "src/commands/dispatcher.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/crash/panic.hpp"
#include "src/commands/areas.hpp"

namespace ondrel::app::commands {

using serde::Json;

std::string not_implemented_error(std::string_view command) {
    return "comando ainda não implementado: " + std::string(command);
}

void Output::answer(platform::Responder& responder) && {
    switch (kind_) {
        case Kind::Value: responder.resolve(value_); return;
        case Kind::Text: responder.resolve_json_text(std::move(text_)); return;
        case Kind::Bytes: responder.resolve_bytes(std::move(bytes_)); return;
    }
}

// ---------------------------------------------------------------------------------------------
// Arguments

namespace {

std::string_view kind_name(const Json& v) {
    switch (v.kind()) {
        case serde::JsonKind::Null: return "null";
        case serde::JsonKind::Bool: return "booleano";
        case serde::JsonKind::UInt:
        case serde::JsonKind::NegInt: return "inteiro";
        case serde::JsonKind::Float: return "número";
        case serde::JsonKind::String: return "texto";
        case serde::JsonKind::Array: return "lista";
        case serde::JsonKind::Object: return "objeto";
    }
    return "valor";
}

template <class T>
std::expected<T, std::string> integer_from(const Json& v, std::string_view expected_text) {
    auto reason = [&] { return std::string(expected_text) + ", recebido " + std::string(kind_name(v)); };
    if constexpr (std::is_signed_v<T>) {
        auto i = v.get_i64();
        if (!i || *i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) {
            return std::unexpected(v.is_integer() ? std::string(expected_text) + ": fora do intervalo" : reason());
        }
        return static_cast<T>(*i);
    } else {
        auto u = v.get_u64();
        if (!u || *u > std::numeric_limits<T>::max()) {
            return std::unexpected(v.is_integer() ? std::string(expected_text) + ": fora do intervalo" : reason());
        }
        return static_cast<T>(*u);
    }
}

// Converts one JSON value; the error is the reason alone.
template <class T>
std::expected<T, std::string> convert(const Json& v) {
    if constexpr (std::is_same_v<T, Json>) {
        return v;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto s = v.get_string()) return std::string(*s);
        return std::unexpected("esperado texto, recebido " + std::string(kind_name(v)));
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto b = v.get_bool()) return *b;
        return std::unexpected("esperado booleano, recebido " + std::string(kind_name(v)));
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto d = v.get_f64()) return *d;
        return std::unexpected("esperado número, recebido " + std::string(kind_name(v)));
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return integer_from<int32_t>(v, "esperado inteiro de 32 bits");
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return integer_from<int64_t>(v, "esperado inteiro de 64 bits");
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return integer_from<uint32_t>(v, "esperado inteiro sem sinal de 32 bits");
    } else {
        static_assert(std::is_same_v<T, uint64_t>, "tipo de argumento sem conversão");
        return integer_from<uint64_t>(v, "esperado inteiro sem sinal de 64 bits");
    }
}

}  // namespace

std::string CommandCall::argument_error(std::string_view key, std::string_view reason) const {
    return "argumento inválido \"" + std::string(key) + "\" do comando " + std::string(command()) + ": " +
           std::string(reason);
}

std::string CommandCall::state_error(std::string_view key) const {
    return "estado não registrado para \"" + std::string(key) + "\" do comando " + std::string(command());
}

std::expected<const Json*, std::string> CommandCall::arg_value(std::string_view key) const {
    if (!message_.args.is_object()) return std::unexpected(argument_error(key, "os argumentos não são um objeto JSON"));
    const Json* v = message_.args.find(key);
    if (v == nullptr) return std::unexpected(argument_error(key, "chave obrigatória ausente"));
    return v;
}

std::string CommandCall::record_error(std::string_view key, std::string_view error) const {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command();
    text += "`: ";
    text += error;
    return text;
}

std::expected<const Json*, std::string> CommandCall::record_value(std::string_view key, bool optional) const {
    const std::string name(command());
    if (message_.raw_body) {
        return std::unexpected(record_error(key, "command " + name + " expected a value for key " + std::string(key) +
                                                     " but the IPC call used a bytes payload"));
    }
    const Json* value = message_.args.is_object() ? message_.args.find(key) : nullptr;
    if (value == nullptr && !optional) {
        return std::unexpected(record_error(key, "command " + name + " missing required key " + std::string(key)));
    }
    return value;
}

template <class T>
std::expected<T, std::string> CommandCall::arg(std::string_view key) const {
    auto v = arg_value(key);
    if (!v) return std::unexpected(v.error());
    auto converted = convert<T>(**v);
    if (!converted) return std::unexpected(argument_error(key, converted.error()));
    return converted;
}

template <class T>
std::expected<std::optional<T>, std::string> CommandCall::optional_arg(std::string_view key) const {
    if (!message_.args.is_object()) return std::unexpected(argument_error(key, "os argumentos não são um objeto JSON"));
    const Json* v = message_.args.find(key);
    if (v == nullptr || v->is_null()) return std::optional<T>();
    auto converted = convert<T>(*v);
    if (!converted) return std::unexpected(argument_error(key, converted.error()));
    return std::optional<T>(std::move(*converted));
}

#define ONDREL_ARGUMENT_TYPE(T)                                                                        \
    template std::expected<T, std::string> CommandCall::arg<T>(std::string_view) const;               \
    template std::expected<std::optional<T>, std::string> CommandCall::optional_arg<T>(std::string_view) const;
ONDREL_ARGUMENT_TYPE(std::string)
ONDREL_ARGUMENT_TYPE(bool)
ONDREL_ARGUMENT_TYPE(int32_t)
ONDREL_ARGUMENT_TYPE(int64_t)
ONDREL_ARGUMENT_TYPE(uint32_t)
ONDREL_ARGUMENT_TYPE(uint64_t)
ONDREL_ARGUMENT_TYPE(double)
ONDREL_ARGUMENT_TYPE(Json)
#undef ONDREL_ARGUMENT_TYPE

std::expected<std::span<const unsigned char>, std::string> CommandCall::raw_body() const {
    if (!message_.raw_body) return std::unexpected("o comando " + std::string(command()) + " espera um corpo de bytes");
    return std::span<const unsigned char>(*message_.raw_body);
}

// ---------------------------------------------------------------------------------------------
// Slots

std::size_t CommandSlots::claim(CommandArea area, std::string_view name) {
    auto row = find_command(name);
    const char* problem = !row                                 ? "não é um comando"
                          : kCommandRows[*row].area != area     ? "pertence a outra área"
                          : slots_[*row].filled()              ? "já tem tratador"
                                                               : nullptr;
    if (problem != nullptr) {
        std::fprintf(stderr, "registro de comandos: %.*s %s\n", static_cast<int>(name.size()), name.data(), problem);
        std::abort();
    }
    return *row;
}

void CommandSlots::fill(CommandArea area, std::string_view name, Body body) {
    slots_[claim(area, name)].body = std::move(body);
}

void CommandSlots::fill_raw(CommandArea area, std::string_view name, RawHandler handler) {
    slots_[claim(area, name)].raw = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

Dispatcher::Dispatcher(Spawner spawn) : Dispatcher(std::move(spawn), register_all_areas) {}

Dispatcher::Dispatcher(Spawner spawn, const std::function<void(CommandSlots&)>& register_areas)
    : spawn_(std::move(spawn)) {
    register_areas(slots_);
}

namespace {

// Whether an object anywhere in `value` names one key twice (only as-written objects can).
bool repeats_a_key(const Json& value) {
    if (value.is_array()) {
        return std::ranges::any_of(value.items(), [](const Json& item) { return repeats_a_key(item); });
    }
    if (!value.is_object()) return false;
    const auto members = value.members();
    if (!value.keys_sorted() && members.size() <= 16) {
        // A record's few keys: compared pairwise, with no allocation per object.
        for (std::size_t i = 1; i < members.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (members[i].key() == members[j].key()) return true;
            }
        }
    } else if (!value.keys_sorted()) {
        std::vector<std::string_view> keys;
        keys.reserve(members.size());
        for (const auto& member : members) keys.push_back(member.key());
        std::ranges::sort(keys);
        if (std::ranges::adjacent_find(keys) != keys.end()) return true;
    }
    return std::ranges::any_of(members, [](const serde::JsonMember& member) { return repeats_a_key(member.value); });
}

// Runs a handler at its boundary: a fault inside is recorded like any crash and answered, and the
// responder answers anyway if the handler forgot to.
void run_at_boundary(const CommandSlots::Slot& slot, platform::Invoke& invoke) {
    const std::string command = invoke.message.command;
    platform::Responder* responder = &invoke.responder;
    auto outcome = catch_panic([&] {
        // The host keeps the arguments as written. Handlers read them with each key once, the last
        // value counting; the few records that must refuse a repeated key see the written form.
        std::optional<Json> as_written;
        if (repeats_a_key(invoke.message.args)) as_written = invoke.message.args;
        invoke.message.args.sort_keys();
        if (slot.raw) {
            slot.raw(std::move(invoke));
            return;
        }
        CommandCall call(invoke.message, *invoke.host, as_written ? &*as_written : nullptr);
        Answer answer = slot.body(call);
        if (answer) {
            std::move(*answer).answer(invoke.responder);
        } else {
            invoke.responder.reject(answer.error());
        }
    });
    if (!outcome) responder->reject("o comando " + command + " falhou: " + outcome.error().message());
}

}  // namespace

void Dispatcher::run(const CommandSlots::Slot& slot, platform::Invoke& invoke) {
    run_at_boundary(slot, invoke);
    // A raw handler took the invoke; whatever is left here answers on destruction if unanswered.
}

bool Dispatcher::invoke_handler(platform::Invoke& invoke) {
    auto row = find_command(invoke.message.command);
    if (!row) return false;
    const CommandSlots::Slot& slot = slots_.slot(*row);
    if (!slot.filled()) {
        invoke.responder.reject(not_implemented_error(invoke.message.command));
        return true;
    }
    if (kCommandRows[*row].kind == CommandKind::Sync) {
        platform::Invoke taken = std::move(invoke);
        run(slot, taken);
        return true;
    }
    auto task = std::make_shared<platform::Invoke>(std::move(invoke));
    spawn_([this, &slot, task] { run(slot, *task); });
    return true;
}

}  // namespace ondrel::app::commands
