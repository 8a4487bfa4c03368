// The glossary document's building blocks; see glossary_reader.hpp.
#include "docs/reader/glossary_reader.hpp"

#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"
#include "docs/notes/text_preview.hpp"
#include "docs/package/zip_patch.hpp"

namespace ondrel::docs::reader {
namespace {

bool is_listed_gallery(std::string_view gallery) {
    return gallery == "autoTxt" || gallery == "docParts" || gallery == "custAutoTxt" || gallery == "custQuickParts";
}

std::string_view first_element(std::string_view xml, std::string_view name) {
    const auto found = find_elements(xml, name);
    return found.empty() ? std::string_view{} : found.front();
}

std::string run_text(std::string_view run) {
    std::string out;
    for (const std::string_view t : find_elements(run, "w:t")) {
        const auto gt = t.find('>');
        const auto close = t.rfind("</w:t>");
        if (gt == std::string_view::npos || close == std::string_view::npos || close < gt) continue;
        out += notes::unescape_xml_entities(t.substr(gt + 1, close - gt - 1));
    }
    out.append(find_elements(run, "w:tab").size(), '\t');
    return out;
}

}  // namespace

std::vector<std::string_view> find_elements(std::string_view xml, std::string_view name) {
    std::vector<std::string_view> out;
    const std::string start = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    std::size_t at = 0;
    while ((at = xml.find(start, at)) != std::string_view::npos) {
        const std::size_t after = at + start.size();
        if (after >= xml.size()) break;
        const char c = xml[after];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '/' && c != '>') {
            at = after;
            continue;
        }
        const auto gt = xml.find('>', after);
        if (gt == std::string_view::npos) break;
        if (xml[gt - 1] == '/') {
            out.push_back(xml.substr(at, gt + 1 - at));
            at = gt + 1;
            continue;
        }
        const auto end = xml.find(close, gt + 1);
        if (end == std::string_view::npos) break;
        out.push_back(xml.substr(at, end + close.size() - at));
        at = end + close.size();
    }
    return out;
}

std::optional<std::string> val_attribute(std::string_view element) {
    for (const char quote : {'"', '\''}) {
        const std::string pattern = std::string("w:val=") + quote;
        const auto at = element.find(pattern);
        if (at == std::string_view::npos) continue;
        const std::size_t from = at + pattern.size();
        const auto end = element.find(quote, from);
        if (end == std::string_view::npos) return std::nullopt;
        return notes::unescape_xml_entities(element.substr(from, end - from));
    }
    return std::nullopt;
}

bool toggle_property(std::string_view run_properties, std::string_view name) {
    const auto found = find_elements(run_properties, name);
    if (found.empty()) return false;
    const auto value = val_attribute(found.front());
    return !value || (*value != "0" && *value != "off" && *value != "none" && *value != "false");
}

std::vector<GlossaryEntry> read_glossary_part(std::string_view package) {
    std::vector<GlossaryEntry> out;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return out;
    auto bytes = read_docx_entry(*archive, "word/glossary/document.xml");
    if (!bytes) return out;
    const std::string xml = text::to_utf8_lossy(*bytes);
    for (const std::string_view part : find_elements(xml, "w:docPart")) {
        const std::string_view properties = first_element(part, "w:docPartPr");
        const auto name = val_attribute(first_element(properties, "w:name"));
        if (!name) continue;
        const auto gallery = val_attribute(first_element(properties, "w:gallery"));
        if (!gallery || !is_listed_gallery(*gallery)) continue;
        GlossaryEntry entry{*name, {}};
        bool any_run = false;
        for (const std::string_view paragraph : find_elements(first_element(part, "w:docPartBody"), "w:p")) {
            auto& runs = entry.paragrafos.emplace_back();
            for (const std::string_view run : find_elements(paragraph, "w:r")) {
                std::string text = run_text(run);
                if (text.empty()) continue;
                const std::string_view rpr = first_element(run, "w:rPr");
                runs.push_back({std::move(text), toggle_property(rpr, "w:b"), toggle_property(rpr, "w:i"),
                                toggle_property(rpr, "w:u")});
                any_run = true;
            }
        }
        if (any_run) out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace ondrel::docs::reader
