#pragma once
// The application entry: `run` prepares the environment, builds the host with the managed state,
// the asset scheme, the window-event handler and the dispatcher, builds the application context on
// its own thread, runs the start-up step `setup` and then the event loop. There is no desktop host
// yet, so the application always runs headless: a session over standard input and output (and a
// Unix socket with --ipc-socket PATH), or one command with `lumaro invoke`.
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "src/config/application_context.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app {

// The process's main: returns the exit code.
int run(const std::vector<std::string>& argv);

// The start-up step: data folders, home window, logging, crash log, database, launch bookkeeping
// and the managed state, in their fixed order. Fails only when start-up cannot go on.
Result<void, TextError> setup(platform::Host& host, const config::ApplicationContext& context,
                              const ArgList& process_args);

// Adds the script-heap limit to WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS unless a "--js-flags"
// switch is already there; returns the value set (or left).
std::string prepare_browser_arguments();

}  // namespace ondrel::app
