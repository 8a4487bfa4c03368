#pragma once
// The home window, label "main": the first window the user sees. Its start page depends on the
// command line: with "--novo" it opens a new document of the launch surface's module.
#include <string>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app {

// "index.html", or "index.html#doc=" + docs/sheets/slides when "--novo" follows the program path
// (the mail surface opens plain "index.html").
std::string home_start_page(const ArgList& args);

// Builds the window: title "Ondrel", 1200 x 800 logical pixels, at least 900 x 600, on the shared
// webview profile folder when start-up chose one.
Result<void, TextError> build_home_window(platform::Host& host, const ArgList& args);

}  // namespace ondrel::app
