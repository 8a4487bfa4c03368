#include "docs/api/inspect_document.hpp"

#include <fstream>

#include "core/fs/file_robustness.hpp"
#include "core/os_error.hpp"
#include "docs/api/open_docx.hpp"

namespace ondrel::docs::api {

Result<CorePropertiesInspection, std::string> inspect_document(const std::filesystem::path& path) {
    const std::string shown = fs::display_path(path);
    // The limit of the opens: a huge file is refused before it is read into memory.
    if (auto size = fs::check_file_size_limit(path, kOpenSizeLimit); !size) {
        if (std::holds_alternative<fs::FileRobustnessError::TooLarge>(size.error().value())) {
            return std::unexpected("falha ao abrir " + shown + ": " + size.error().message());
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected("falha ao abrir " + shown + ": " + os_error_text(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected("falha ao abrir " + shown + ": " + os_error_text(errno));

    auto scrubbed = ooxml::scrub_core_properties(bytes, ooxml::ScrubSwitches{});
    if (!scrubbed) return std::unexpected("falha ao inspecionar " + shown + ": " + scrubbed.error().message());
    CorePropertiesInspection out{.fields = std::move(scrubbed->report), .has_pii = false};
    const auto& f = out.fields;
    out.has_pii = f.creator || f.last_modified_by || f.keywords || f.description || f.revision;
    return out;
}

}  // namespace ondrel::docs::api
