#pragma once
// The styles part written from the model: the document's style definitions and the preamble kept
// from the opened file (document defaults, latent styles, extra root attributes), each style's
// children put in schema order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/zip/zip_error.hpp"
#include "docs/model/styles.hpp"

namespace ondrel::docs::styles {

std::string write_styles_xml(const std::vector<StyleDefinition>& styles, const std::optional<StylesPreamble>& preamble);

// The package with word/styles.xml replaced (or appended) by write_styles_xml; an empty list
// gives the package back unchanged.
Result<std::string, zip::ZipError> styles_pass(std::string_view package, const std::vector<StyleDefinition>& styles,
                                               const std::optional<StylesPreamble>& preamble);

}  // namespace ondrel::docs::styles
