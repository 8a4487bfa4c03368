#include "src/command_line.hpp"

namespace ondrel::app {

namespace {

Result<void, TextError> parse_invoke(const std::vector<std::string>& argv, size_t at, LaunchRequest& request) {
    OneShotInvoke invoke;
    bool have_args = false;
    for (size_t i = at; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        auto value = [&](std::string_view option) -> Result<std::string, TextError> {
            if (i + 1 >= argv.size()) return fail("opção " + std::string(option) + " sem valor");
            return argv[++i];
        };
        if (a == "--body" || a == "--out" || a == "--header" || a == "--window") {
            auto v = value(a);
            if (!v) return std::unexpected(v.error());
            if (a == "--body") invoke.body_file = *v;
            else if (a == "--out") invoke.out_file = *v;
            else if (a == "--window") invoke.window = *v;
            else {
                size_t colon = v->find(':');
                if (colon == std::string::npos || colon == 0) return fail("cabeçalho inválido (esperado NOME:VALOR): " + *v);
                size_t start = colon + 1;
                while (start < v->size() && (*v)[start] == ' ') ++start;
                invoke.headers.emplace_back(v->substr(0, colon), v->substr(start));
            }
        } else if (a == "--events") {
            invoke.print_events = true;
        } else if (a == "-p" || a == "--portable") {
            request.app_args.push_back(a);
        } else if (invoke.command.empty() && !a.starts_with('-')) {
            invoke.command = a;
        } else if (!have_args && !invoke.command.empty()) {
            invoke.args_json = a;
            have_args = true;
        } else {
            return fail("argumento inesperado: " + a);
        }
    }
    if (invoke.command.empty()) return fail("uso: lumaro invoke COMANDO ['JSON'] [--body ARQUIVO --header NOME:VALOR] [--out ARQUIVO] [--events]");
    if (have_args && invoke.body_file) return fail("use argumentos JSON ou --body, não os dois");
    request.host.use_stdio = false;
    request.invoke = std::move(invoke);
    return {};
}

}  // namespace

Result<LaunchRequest, TextError> parse_command_line(const std::vector<std::string>& argv) {
    LaunchRequest request;
    request.app_args.push_back(argv.empty() ? std::string("lumaro") : argv.front());
    if (argv.size() >= 2 && argv[1] == "invoke") {
        auto parsed = parse_invoke(argv, 2, request);
        if (!parsed) return std::unexpected(parsed.error());
        return request;
    }
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        std::optional<std::string> inline_value;
        std::string option = a;
        if (size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            option = a.substr(0, eq);
            inline_value = a.substr(eq + 1);
        }
        if (option != "--ipc-socket" && option != "--monitors") {
            request.app_args.push_back(a);
            continue;
        }
        if (!inline_value && i + 1 >= argv.size()) return fail("opção " + option + " sem valor");
        const std::string v = inline_value ? *inline_value : argv[++i];
        if (option == "--ipc-socket") {
            request.host.socket_path = v;
        } else {
            auto monitors = platform::parse_monitors(v);
            if (!monitors) return std::unexpected(monitors.error());
            request.host.monitors = std::move(*monitors);
        }
    }
    return request;
}

}  // namespace ondrel::app
