#include "src/document_module.hpp"
#include "core/text/ascii.hpp"

#include <array>
#include <string>

namespace ondrel::app {

namespace {
constexpr std::array<SupportedExtension, 20> kSupported = {{
    {"docx", DocumentModule::Docs},     {"docm", DocumentModule::Docs},     {"dotx", DocumentModule::Docs},
    {"dotm", DocumentModule::Docs},     {"doc", DocumentModule::Docs},      {"rtf", DocumentModule::Docs},
    {"md", DocumentModule::Docs},       {"markdown", DocumentModule::Docs}, {"txt", DocumentModule::Docs},
    {"pdf", DocumentModule::Docs},      {"xlsx", DocumentModule::Sheets},   {"xlsm", DocumentModule::Sheets},
    {"xltx", DocumentModule::Sheets},   {"csv", DocumentModule::Sheets},    {"tsv", DocumentModule::Sheets},
    {"sqlite", DocumentModule::Sheets}, {"sqlite3", DocumentModule::Sheets}, {"db", DocumentModule::Sheets},
    {"pptx", DocumentModule::Slides},   {"potx", DocumentModule::Slides},
}};
}  // namespace

std::string_view document_module_name(DocumentModule module) {
    switch (module) {
        case DocumentModule::Docs: return "docs";
        case DocumentModule::Sheets: return "sheets";
        case DocumentModule::Slides: return "slides";
        case DocumentModule::Welcome: return "welcome";
    }
    return "welcome";
}

std::span<const SupportedExtension> supported_extensions() { return kSupported; }

DocumentModule module_for_path(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    if (size_t sep = path.find_last_of("/\\"); sep != std::string_view::npos) path = path.substr(sep + 1);
    if (path.empty() || path == "..") return DocumentModule::Welcome;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return DocumentModule::Welcome;
    const std::string ext = text::ascii_lower(path.substr(dot + 1));
    for (const auto& s : kSupported) {
        if (s.extension == ext) return s.module;
    }
    return DocumentModule::Welcome;
}

}  // namespace ondrel::app
