#pragma once
// The one path by which a presentation becomes package bytes (save, autosave, editors): the
// package written from the model, merged with what the opened file holds that the model does not,
// with its document properties updated. Every stage after the main write degrades to the package
// of the stage before it; only the main write fails the save.
//
//   FidelityScope scope;
//   auto bytes = build_pptx_bytes(presentation, {.target = "o.pptx", .source = "i.pptx"}, &db, stores, clock);
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "slides/error.hpp"
#include "slides/image_cache.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::time {
class Clock;
}
namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::slides::api {

inline constexpr std::string_view presentation_main_content_type =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
inline constexpr std::string_view template_main_content_type =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
inline constexpr std::string_view author_setting_key = "core_properties_author_name";

struct SavePaths {
    std::optional<std::string> target;  // the file the bytes are for; none on autosave
    std::optional<std::string> source;  // the file the presentation came from, when not the target
};

// The main part's content type for a target path: the template type for a ".potx" name in any case.
std::string_view main_content_type_for(std::string_view target_path);

// The written package with the entries of the opened one that the model does not hold put back;
// on trouble the written package, a log entry and a "preservacao_nao_aplicada" fidelity warning.
std::string merge_preserved_pptx_entries(std::string written, std::shared_ptr<const std::string> opened,
                                         std::string_view path, const time::Clock& clock);

Result<std::string, SlidesError> build_pptx_bytes(const Presentation& presentation, const SavePaths& paths,
                                                  storage::sqlite::Connection* database, ImageStores& stores,
                                                  const time::Clock& clock);

}  // namespace ondrel::slides::api
