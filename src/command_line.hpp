#pragma once
// The lumaro command line:
//
//   lumaro [-p|--portable] [--surface=NAME] [--novo] [--ipc-socket PATH] [--monitors SPEC] [DOCUMENT...]
//       a session of the headless host: JSON lines on standard input and output (and on the
//       socket); it prints {"type":"ready",...} when start-up is complete
//   lumaro invoke COMMAND ['JSON'] [--body FILE --header NAME:VALUE...] [--out FILE] [--events]
//                 [--window LABEL] [-p|--portable]
//       one command: prints its answer and exits 1 on an error answer
//
// The host's own options are taken out before the application sees its arguments, so a socket
// path is never mistaken for a document.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app {

struct OneShotInvoke {
    std::string command;
    std::string args_json = "{}";
    std::optional<std::string> body_file;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> out_file;
    bool print_events = false;
    std::string window = "main";
};

struct LaunchRequest {
    ArgList app_args;  // program path first, host options removed
    platform::HeadlessOptions host;
    std::optional<OneShotInvoke> invoke;
};

Result<LaunchRequest, TextError> parse_command_line(const std::vector<std::string>& argv);

}  // namespace ondrel::app
