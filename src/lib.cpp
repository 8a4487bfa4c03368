#include "src/lib.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/crash/panic.hpp"
#include "core/fs/atomic_write.hpp"
#include "core/fs/private_folder.hpp"
#include "core/log/init.hpp"
#include "core/log/log.hpp"
#include "core/tasks/pools.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "platform/base64.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/asset_protocol.hpp"
#include "src/jump_list.hpp"
#include "src/atualizacao/aplicacao.hpp"
#include "src/atualizacao/verificacao.hpp"
#include "mail/idle_registry.hpp"
#include "mail/scheduled_send.hpp"
#include "core/time/clock.hpp"
#include "core/time/format.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/scheduled_emails.hpp"
#include "storage/settings.hpp"
#include "src/command_line.hpp"
#include "docs/package/font_provider.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/fonts/font_database.hpp"
#include "src/commands/organizador/scheduler.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/file_open.hpp"
#include "src/home_window.hpp"
#include "src/launch_bookkeeping.hpp"
#include "src/state.hpp"
#include "src/tray.hpp"
#include "src/webview_permissions.hpp"
#include "src/window_geometry.hpp"

namespace ondrel::app {
namespace fs = std::filesystem;
using serde::Json;

namespace {

constexpr std::string_view kTarget = "ondrel_lib";
constexpr std::string_view kHeapLimit = "--js-flags=--max-old-space-size=4096";

// A start-up step whose subsystem is not part of this build yet. Kept as a call so that the order
// of the sequence stays visible and each step has its place when its subsystem arrives.
void skipped(std::string_view step) {
    log::debug(kTarget, "etapa de inicialização ainda não disponível", {{"etapa", step}});
}

struct LogGuardState {
    explicit LogGuardState(log::LogGuard g) : guard(std::move(g)) {}
    log::LogGuard guard;
};

}  // namespace

std::string prepare_browser_arguments() {
    const char* current = std::getenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
    std::string value = current != nullptr && text::is_valid_utf8(current) ? current : "";
    value = std::string(text::trim(value));
    if (value.find("--js-flags") != std::string::npos) return value;
    value = value.empty() ? std::string(kHeapLimit) : value + " " + std::string(kHeapLimit);
    ::setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", value.c_str(), 1);
    return value;
}

// Rows a previous process left mid-send are failed (nobody knows whether the server took them);
// pending rows start the send loop. A poisoned lock or a failed query skips the boot start.
void boot_scheduled_sending(platform::Host& host) {
    auto* db = host.state().try_get<storage::DbState>();
    if (db == nullptr) return;
    bool pending = false;
    if (auto connection = db->lock()) {
        const std::string now = time::format_rfc3339(time::system_clock().now(), time::Fraction::Auto, time::Zone::Offset);
        if (auto failed = storage::fail_interrupted_sends(**connection, mail::kInterruptedSend, now); !failed) {
            log::warn(kTarget, "scheduler: envios interrompidos não marcados", {{"error", failed.error().message()}});
        }
        auto has = storage::has_pending_scheduled_emails(**connection);
        pending = has && *has;
    }
    if (!pending) return;
    log::info(kTarget, "scheduler: agendamento pendente no boot — iniciando loop");
    commands::ensure_scheduler_started(host);
}

Result<void, TextError> setup(platform::Host& host, const config::ApplicationContext& context,
                              const ArgList& process_args) {
    auto& state = host.state();
    // 1. Arguments and portable flag.
    const ArgList args = effective_args(process_args);
    const bool portable = has_portable_flag(args);

    // 2. Data folders. The data folder is created private to the user before anything is put in it.
    auto dirs = select_data_folders(args);
    if (!dirs) return std::unexpected(dirs.error());
    if (auto made = create_private_folder(dirs->data_dir); !made) return made;
    // An older install may have left it readable by others; reported once logging exists.
    const std::error_code not_tightened = ondrel::fs::make_folder_private(dirs->data_dir);
    state.emplace<WebviewDataDir>(WebviewDataDir{dirs->webview_dir});
    state.emplace<ProcessArgs>(ProcessArgs{process_args});
    const fs::path& data_dir = dirs->data_dir;

    // 3. Home window.
    if (auto window = build_home_window(host, args); !window) return window;
    // 4. Jump list.
    start_jump_list(portable);
    // 5. Portable notice (before logging exists, so it is dropped, as it always was).
    if (portable) {
        log::info(kTarget, "portable mode ativo — dados em <exe_dir>/data/", {{"portable", true}, {"data_dir", data_dir.string()}});
    }

    // 6. Logging.
    const fs::path logs = data_dir / "logs";
    auto guard = log::init_logging(logs);
    if (!guard) return fail(guard.error().message());
    state.manage(std::make_shared<LogGuardState>(std::move(*guard)));
    if (not_tightened) {
        log::warn(kTarget, "não foi possível restringir a pasta de dados ao usuário", {{"error", not_tightened.message()}});
    }
    // Temporary files of writes a kill interrupted, in the folders the application writes to.
    for (const fs::path& folder : {data_dir, data_dir / "autosave", data_dir / "crashes"}) {
        if (const size_t removed = ondrel::fs::remove_stale_temporaries(folder, std::chrono::minutes(1)); removed > 0) {
            log::info(kTarget, "arquivos temporários abandonados removidos", {{"pasta", folder.string()}, {"quantos", removed}});
        }
    }

    // 7-9. Font warm-up thread, font provider, clipboard permission.
    try {
        std::thread([] { fonts::warm_font_database(); }).detach();
    } catch (const std::system_error&) {
        log::warn(kTarget, "não foi possível aquecer o banco de fontes; carregamento volta a ser preguiçoso");
    }
    docs::register_font_lookup([](std::string_view family, bool bold, bool italic) -> std::optional<std::string> {
        auto bytes = fonts::FontDatabase::system().embeddable_font_bytes(family, bold, italic);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    });
    for (const platform::WindowState& window : host.windows()) grant_clipboard_permission(host, window.label);
    // 10. Crash log.
    crash::install_crash_hook(logs);
    // 11. Database.
    auto db = storage::open_database(data_dir);
    if (!db) return fail(db.error().message());
    state.manage(std::make_shared<storage::DbState>(std::move(*db)));
    // 12. Data folder.
    state.emplace<AppDataDir>(AppDataDir{data_dir});
    // 13-16. Dictionary migration and preload, glossary, mail states, scheduled-send boot.
    skipped("migrar_dicionarios_antigos");
    skipped("dicionarios");
    skipped("glossario");
    state.manage(std::make_shared<mail::IdleRegistry>());
    state.manage(std::make_shared<commands::SchedulerHandle>());
    state.manage(std::make_shared<commands::SchedulerLazy>(data_dir));
    boot_scheduled_sending(host);
    // 17. Boot line.
    log::info(kTarget, "Ondrel boot", {{"version", context.configuration.version}, {"data_dir", data_dir.string()}});
    // 18. Launch bookkeeping.
    auto bookkeeping = run_launch_bookkeeping(
        data_dir, {context.configuration.version, static_cast<uint32_t>(::getpid()), atualizacao::processo_vivo});
    if (!bookkeeping) return std::unexpected(bookkeeping.error());
    // 19-21. Update restart flag, update-check loop, tray switch and the spreadsheet caches.
    state.emplace<RestartForUpdate>();
    atualizacao::iniciar_laco_de_atualizacao(host);
    state.emplace<KeepInTray>();
    state.emplace<sheets_cache::WorkbookCache>();
    state.emplace<sheets::formula::dependency::SharedDependencyGraphCache>();
    skipped("IndicesDeAuditoria");
    // 22. Tray.
    if (auto tray = build_tray(host, context.default_window_icon); !tray) {
        log::warn(kTarget, "tray: build_tray falhou — close-to-tray desativado", {{"error", tray.error().message()}});
    }
    // 23. Pending documents.
    if (const auto* pending = state.try_get<PendingOpenFiles>(); pending != nullptr && pending->count() > 0) {
        log::info(kTarget, "argv trouxe documento(s) — aguardando o webview", {{"count", pending->count()}});
    }
    // 24. Placement.
    if (host.window("main")) startup_geometry(host, "main");
    return {};
}

}  // namespace ondrel::app

// ---------------------------------------------------------------------------------------------
// The entry

namespace ondrel::app {

namespace {

void spawn_task(std::function<void()> task) { tasks::task_pool().spawn(std::move(task)); }

// The home window's geometry at its close, under "window.main.state"; a failure only logs and
// never stops the close.
void save_home_geometry(platform::Host& host) {
    auto w = host.window("main");
    if (!w) {
        log::warn(kTarget, "window_state: outer_position falhou", {{"error", "janela inexistente: main"}});
        return;
    }
    auto text = window_state_json({w->outer.x, w->outer.y, w->outer.width, w->outer.height, w->maximized});
    if (!text) {
        log::warn(kTarget, "window_state: serialize falhou", {{"error", text.error().message()}});
        return;
    }
    auto* db = host.state().try_get<storage::DbState>();
    if (db == nullptr) return;
    auto connection = db->lock();
    if (!connection) {
        log::warn(kTarget, "window_state: lock DB falhou no close", {{"error", connection.error().message()}});
        return;
    }
    if (auto saved = storage::set_app_setting(**connection, "window.main.state", *text); !saved) {
        log::warn(kTarget, "window_state: set_setting falhou", {{"error", saved.error().message()}});
    }
}

// Closing the home window hides it to the tray or lets it close; the destruction of the last
// visible window quits, unless the tray keeps the application alive.
void on_window_event(platform::Host& host, platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::CloseRequested) {
        if (event.label() != "main") return;
        if (closes_to_tray(host.state())) {
            event.prevent_close();
            [[maybe_unused]] auto hidden = host.set_window_visible("main", false);
            log::debug(kTarget, "home-close: KeepInTray ligado — casa escondida na bandeja");
        } else {
            record_clean_exit(host.state());
            log::debug(kTarget, "updater: marker + fails resetados no shutdown limpo");
        }
        save_home_geometry(host);
        return;
    }
    if (event.kind() != platform::WindowEventKind::Destroyed) return;
    for (const platform::WindowState& w : host.windows()) {
        if (w.visible) return;
    }
    if (closes_to_tray(host.state())) return;
    log::debug(kTarget, "última janela visível fechada — encerrando o app");
    record_clean_exit(host.state());
    host.exit(0);
}

Result<std::vector<unsigned char>, TextError> read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("não foi possível ler " + path);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// SIGTERM and SIGINT end the session as a quit does: the windows close, the invokes asked for are
// answered, the launch is recorded as clean, and the status is 0. A one-shot invoke that is
// interrupted did not do its work: it ends with 128 + the signal's number, as a shell expects.
// The handler only rings a pipe; a thread turns the ring into a quit on the event loop. A second
// signal ends the process at once, as usual.
int g_signal_pipe[2] = {-1, -1};

void on_quit_signal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

void quit_on_signals(platform::HeadlessHost& host, bool one_shot) {
    if (::pipe2(g_signal_pipe, O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    std::thread([&host, one_shot] {
        char byte = 0;
        while (::read(g_signal_pipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        log::info(kTarget, "sinal de término recebido — encerrando");
        host.post([&host, one_shot, byte] {
            if (const auto* data = host.state().try_get<AppDataDir>()) {
                atualizacao::registrar_saida_limpa(data->path, static_cast<uint32_t>(::getpid()));
            }
            if (one_shot) {
                host.exit(128 + byte);
            } else {
                host.quit();
            }
        });
    }).detach();
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Posts the one command and ends the loop with its outcome: 0 for an answer, 1 for an error.
Result<void, TextError> post_one_shot(platform::Host& host, commands::Dispatcher& dispatcher, const OneShotInvoke& wanted) {
    auto invoke = std::make_shared<platform::Invoke>();
    invoke->host = &host;
    invoke->message.command = wanted.command;
    invoke->message.window_label = wanted.window;
    invoke->message.headers = wanted.headers;
    for (auto& [name, value] : invoke->message.headers) {
        name = text::ascii_lower(name);
    }
    if (wanted.body_file) {
        auto body = read_whole_file(*wanted.body_file);
        if (!body) return std::unexpected(body.error());
        invoke->message.raw_body = std::move(*body);
    } else {
        auto args = serde::parse_json(wanted.args_json, platform::kInvokeArgsParsing);
        if (!args) return fail("argumentos JSON inválidos: " + args.error().message());
        invoke->message.args = std::move(*args);
    }
    const std::optional<std::string> out_file = wanted.out_file;
    invoke->responder = platform::Responder(wanted.command, [&host, out_file](platform::Reply reply) {
        int code = 0;
        if (reply.kind == platform::Reply::Kind::Error) {
            auto value = serde::parse_json(reply.json);
            auto text = value ? value->get_string() : std::nullopt;
            std::fprintf(stderr, "%s\n", text ? std::string(*text).c_str() : reply.json.c_str());
            code = 1;
        } else {
            std::string bytes = reply.kind == platform::Reply::Kind::Bytes
                                    ? std::string(reply.bytes.begin(), reply.bytes.end())
                                    : reply.json + "\n";
            if (out_file) {
                // Atomically, so that a full disk leaves the old file (or none) and says so,
                // never an empty or cut answer behind a success.
                if (auto written = ondrel::fs::write_file_atomically(*out_file, bytes); !written) {
                    std::fprintf(stderr, "não foi possível escrever %s: %s\n", out_file->c_str(),
                                 written.error().message().c_str());
                    code = 1;
                }
            } else {
                std::fwrite(bytes.data(), 1, bytes.size(), stdout);
                if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                    std::fprintf(stderr, "não foi possível escrever a resposta na saída padrão\n");
                    code = 1;
                }
            }
        }
        host.post([&host, code] {
            if (const auto* data = host.state().try_get<AppDataDir>()) {
                atualizacao::registrar_saida_limpa(data->path, static_cast<uint32_t>(::getpid()));
            }
            host.exit(code);
        });
    });
    host.post([&host, &dispatcher, invoke] {
        if (!dispatcher.invoke_handler(*invoke)) invoke->responder.reject(platform::command_not_found_error(invoke->message.command));
    });
    return {};
}

}  // namespace

int run(const std::vector<std::string>& argv) {
    auto request = parse_command_line(argv);
    if (!request) {
        std::fprintf(stderr, "%s\n", request.error().message().c_str());
        return 2;
    }
    // The virtual monitors may also come from the environment, for sessions started by a script.
    if (const char* wanted = std::getenv("ONDREL_HEADLESS_MONITORS"); wanted != nullptr && request->host.monitors.empty()) {
        auto monitors = platform::parse_monitors(wanted);
        if (!monitors) {
            std::fprintf(stderr, "ONDREL_HEADLESS_MONITORS: %s\n", monitors.error().message().c_str());
            return 2;
        }
        request->host.monitors = std::move(*monitors);
    }
    if (const char* tray = std::getenv("ONDREL_HEADLESS_TRAY"); tray != nullptr && std::string_view(tray) == "0") {
        request->host.tray_available = false;
    }
    // 1. The webview's browser arguments.
    prepare_browser_arguments();
    // 2. Metafile rasteriser: not part of this build yet.
    if (request->invoke && request->invoke->print_events) {
        request->host.observer = [](const std::string& line) {
            if (line.starts_with("{\"event\"") || line.find("\"type\":\"event\"") != std::string::npos) {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        };
    }
    // 3. The host.
    auto created = platform::HeadlessHost::create(request->host);
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().message().c_str());
        return 2;
    }
    // The host, the dispatcher and the context live until the process ends: asynchronous commands
    // still running on the task pool when the loop ends may reach them. The statics keep them
    // reachable (and never destroyed).
    static platform::HeadlessHost* const the_host = created->release();
    platform::HeadlessHost& host = *the_host;
    quit_on_signals(host, request->invoke.has_value());
    // 4. Documents from the command line (the raw arguments, without the marker's flag).
    host.state().emplace<PendingOpenFiles>(collect_pending_open_files(request->app_args));
    // 5-6. Plug-ins and the Python runtime protocol: not part of this build yet.
    // 7-9. Start-up step (below), window events, the dispatcher.
    host.set_window_event_handler([&host](platform::WindowEvent& e) { on_window_event(host, e); });
    host.set_tray_event_handler([&host](const platform::TrayEvent& e) { on_tray_event(host, e); });
    static commands::Dispatcher* const the_dispatcher = new commands::Dispatcher(spawn_task);
    commands::Dispatcher& dispatcher = *the_dispatcher;
    host.set_invoke_handler([&dispatcher](platform::Invoke& invoke) { return dispatcher.invoke_handler(invoke); });
    // 10. The application context, on its own 8 MiB thread.
    static config::ApplicationContext* const the_context =
        new config::ApplicationContext(config::build_application_context_or_exit(ui::AssetStore::embedded()));
    config::ApplicationContext& context = *the_context;
    // 11. The application: its asset scheme, then the start-up step.
    host.register_uri_scheme(kAssetScheme, [&context](platform::SchemeRequest req, platform::SchemeResponder respond) {
        respond(serve_asset(context.front_end_assets, context.configuration.content_security_policy, req));
    });
    if (auto ready = setup(host, context, request->app_args); !ready) {
        log::error(kTarget, "falha na inicialização", {{"error", ready.error().message()}});
        std::fprintf(stderr, "falha na inicialização: %s\n", ready.error().message().c_str());
        return 1;
    }
    if (request->invoke) {
        if (auto posted = post_one_shot(host, dispatcher, *request->invoke); !posted) {
            std::fprintf(stderr, "%s\n", posted.error().message().c_str());
            return 2;
        }
    } else {
        const auto* data = host.state().try_get<AppDataDir>();
        Json details = Json::object({{"product", context.configuration.product_name},
                                     {"version", context.configuration.version},
                                     {"data_dir", data ? data->path.string() : std::string()},
                                     {"pid", static_cast<int64_t>(::getpid())}});
        if (request->host.socket_path) details.set("socket", request->host.socket_path->string());
        host.announce_ready(details);
    }
    // 12. The event loop, then a downloaded update is installed (or postponed).
    const int code = host.run();
    // Watched folders say DONE and LOGOUT before the database is checkpointed for the last time.
    if (auto* idle = host.state().try_get<mail::IdleRegistry>(); idle && !idle->stop_all(std::chrono::seconds(5))) {
        log::warn(kTarget, "sessões IDLE ainda abertas na saída");
    }
    if (auto* scheduler = host.state().try_get<commands::SchedulerLazy>()) scheduler->stop();
    atualizacao::aplicar_atualizacao(host);
    if (auto* db = host.state().try_get<storage::DbState>()) {
        if (auto connection = db->lock()) {
            if (auto done = storage::checkpoint_database(**connection); !done) {
                log::warn(kTarget, "checkpoint do WAL na saída falhou", {{"error", done.error().message()}});
            }
        }
    }
    // The log guard lives in the host's state, which is never torn down: write out what is queued.
    log::flush(std::chrono::seconds(2));
    return code;
}

}  // namespace ondrel::app
