#include "slides/writer/namespaces.hpp"

#include <array>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "slides/writer/sp_tree_origin.hpp"
#include "slides/writer/sp_tree_scans.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view namespaces_log_target = "ondrel_slides::writer";

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> well_known_namespaces = {{
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"p14", "http://schemas.microsoft.com/office/powerpoint/2010/main"},
    {"p15", "http://schemas.microsoft.com/office/powerpoint/2012/main"},
    {"dgm", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
}};

void note_prefix(std::string_view qualified, std::set<std::string>& used) {
    if (!text::is_valid_utf8(qualified)) return;
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos || colon == 0) return;
    const std::string_view prefix = qualified.substr(0, colon);
    if (prefix != "xml") used.emplace(prefix);
}

void scan_prefixes(std::string_view fragment, std::set<std::string>& used, std::set<std::string>& declared_inside) {
    xml::Reader reader(fragment, xml::ReaderOptions{.validate_utf8 = false});
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return;
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        note_prefix(event->name, used);
        auto cursor = event->attributes();
        while (auto attribute = cursor.next()) {
            if (!*attribute || !text::is_valid_utf8((*attribute)->name)) continue;
            const std::string_view name = (*attribute)->name;
            if (name.starts_with("xmlns:") && name.size() > 6) {
                declared_inside.emplace(name.substr(6));
            } else if (name != "xmlns" && name != "xmlns:") {
                note_prefix(name, used);
            }
        }
    }
}

}  // namespace

std::string slide_namespace_declarations(const Slide& slide) {
    const std::optional<std::string> transition = current_transition_xml(slide);
    std::vector<std::string_view> fragments;
    if (transition) fragments.push_back(*transition);
    if (slide.ext_lst_xml) fragments.push_back(*slide.ext_lst_xml);
    if (slide.csld_ext_lst_xml) fragments.push_back(*slide.csld_ext_lst_xml);
    for (const std::string& block : slide.ole_objects_xml) fragments.push_back(block);
    for (const std::string& block : slide.diagram_frames_xml) fragments.push_back(block);
    for (const InkAnnotation& ink : slide.ink) fragments.push_back(ink.block_xml);
    for (const std::string_view block : collect_alternate_content_blocks(slide.shapes)) fragments.push_back(block);

    std::string result;
    std::set<std::string> added;
    for (const auto& [name, uri] : well_known_namespaces) {
        const std::string used_text = std::string(name) + ":";
        const std::string declaration = "xmlns:" + std::string(name);
        for (const std::string_view fragment : fragments) {
            if (fragment.find(used_text) == std::string_view::npos || fragment.find(declaration) != std::string_view::npos) {
                continue;
            }
            result += " " + declaration + "=\"" + std::string(uri) + "\"";
            added.emplace(name);
            break;
        }
    }

    std::set<std::string> used;
    std::set<std::string> declared_inside;
    for (const std::string_view fragment : fragments) scan_prefixes(fragment, used, declared_inside);
    for (const std::string& prefix : declared_inside) used.erase(prefix);

    for (const std::string& prefix : used) {
        if (added.contains(prefix) || prefix == "a" || prefix == "p" || prefix == "r") continue;
        const auto remembered = slide.root_ns_decls.find(prefix);
        if (remembered == slide.root_ns_decls.end()) {
            log::warn(namespaces_log_target,
                      "BUG-094: bloco preservado cita prefixo que o pacote de ORIGEM também não declarava",
                      {{"prefixo", prefix}});
            continue;
        }
        result += " xmlns:" + prefix + "=\"" + xml_escape(remembered->second) + "\"";
        added.insert(prefix);
    }
    return result;
}

}  // namespace ondrel::slides
