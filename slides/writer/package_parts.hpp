#pragma once
// Parts of a written package that follow from the presentation as a whole: the footer flags of
// the slide master and the layouts the slides use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "slides/model/presentation.hpp"

namespace ondrel::slides {

// The master part with a p:hf element from the footer settings, placed before p:txStyles (else
// p:extLst, else the closing tag); unchanged when the master has one or there are no settings.
std::string insert_master_hf(std::string_view master_xml, const std::optional<FooterSettings>& footer);
// slideLayout1 and then every other layout the slides name, once each, in order of first use.
// Identifiers become part names: one with characters other than letters, digits, "-" and "_" is
// logged and ignored.
std::vector<std::string> collect_layouts_used(const std::vector<Slide>& slides);

}  // namespace ondrel::slides
