// System information: the diagnostics record, the product record, the support context and the
// user's number format. None of them writes anything, apart from the installation identifier
// that the support context makes on first use.
#include "core/fs/file_robustness.hpp"
#include "ondrel_version.hpp"
#include "platform/numeric_region.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/suporte/contexto.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

#if defined(__x86_64__)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "aarch64";
#else
constexpr std::string_view kArch = "desconhecida";
#endif

Answer system_info_cmd(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    Json info = Json::object_as_written();
    info.push_member("os", suporte::kSistema);
    info.push_member("arch", kArch);
    info.push_member("app_version", kVersion);
    info.push_member("data_dir", ondrel::fs::display_path(*data_dir));
    info.push_member("log_dir", ondrel::fs::display_path(*data_dir / "logs"));
    return info;
}

Answer app_info(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    Json info = Json::object_as_written();
    info.push_member("name", kProductName);
    info.push_member("version", kVersion);
    info.push_member("data_dir", ondrel::fs::display_path(*data_dir));
    return info;
}

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

Answer regiao_numerica_do_sistema(CommandCall&) {
    const platform::NumericRegion region = platform::numeric_region_from_registry();
    Json object = Json::object_as_written();
    object.push_member("locale", optional_text(region.locale));
    object.push_member("decimal", optional_text(region.decimal));
    object.push_member("milhar", optional_text(region.milhar));
    return object;
}

}  // namespace

Answer suporte_contexto(CommandCall& call) {
    auto contexto = suporte::contexto_do_suporte(call.host());
    if (!contexto) return std::unexpected(contexto.error());
    return suporte::contexto_json(*contexto);
}

void register_system_info_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "system_info_cmd", system_info_cmd);
    slots.fill(CommandArea::App, "app_info", app_info);
    slots.fill(CommandArea::App, "regiao_numerica_do_sistema", regiao_numerica_do_sistema);
}

}  // namespace ondrel::app::commands
