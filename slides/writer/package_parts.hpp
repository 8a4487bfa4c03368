#pragma once
// Parts of a written package that follow from the presentation as a whole: the footer flags of
// the slide master and the layouts the slides use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/zip/writer.hpp"
#include "slides/error.hpp"
#include "slides/model/presentation.hpp"

namespace ondrel::slides {

// The content type of a file extension (without its dot, letters in any case);
// application/octet-stream for anything unknown.
std::string_view content_type_for_extension(std::string_view extension);
// The extension (without dot) of a picture by its leading bytes: tiff, png, jpeg, gif, emf, wmf,
// or bin for anything else.
std::string_view image_extension(std::string_view bytes);
// One entry added to the package; the archive's refusal names the entry.
Result<void, PptxWriteError> write_package_entry(zip::Writer& writer, const zip::EntryOptions& options,
                                                 std::string_view name, std::string_view bytes);

// The master part with a p:hf element from the footer settings, placed before p:txStyles (else
// p:extLst, else the closing tag); unchanged when the master has one or there are no settings.
std::string insert_master_hf(std::string_view master_xml, const std::optional<FooterSettings>& footer);
// slideLayout1 and then every other layout the slides name, once each, in order of first use.
// Identifiers become part names: one with characters other than letters, digits, "-" and "_" is
// logged and ignored.
std::vector<std::string> collect_layouts_used(const std::vector<Slide>& slides);

}  // namespace ondrel::slides
