// The package linter; see package_lint.hpp.
#include "package_lint.hpp"

#include <array>
#include <map>
#include <set>

#include "core/text/ascii.hpp"
#include "core/xml/reader.hpp"
#include "core/zip/archive.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/wml/package_check.hpp"

namespace ondrel::docs::testing {
namespace {

constexpr std::array<std::string_view, 36> kParagraphPropertyOrder = {
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
    "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
    "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid",
    "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc", "textDirection",
    "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange",
};
constexpr std::array<std::string_view, 22> kSectionPropertyOrder = {
    "headerReference", "footerReference", "footnotePr", "endnotePr", "type", "pgSz", "pgMar", "paperSrc",
    "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote", "titlePg",
    "textDirection", "bidi", "rtlGutter", "docGrid", "printerSettings", "sectPrChange",
};
constexpr std::array<std::string_view, 12> kLevelOrder = {
    "start", "numFmt", "lvlRestart", "pStyle", "isLgl", "suff", "lvlText", "lvlPicBulletId", "legacy", "lvlJc",
    "pPr", "rPr",
};

template <std::size_t N>
std::optional<std::size_t> position_in(const std::array<std::string_view, N>& order, std::string_view local) {
    for (std::size_t i = 0; i < N; ++i) {
        if (order[i] == local) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> child_position(std::string_view parent, std::string_view child) {
    if (!child.starts_with("w:")) return std::nullopt;
    const std::string_view local = child.substr(2);
    if (parent == "w:pPr") return position_in(kParagraphPropertyOrder, local);
    // Header and footer references form one choice group: they may come in any mix.
    if (parent == "w:sectPr") return position_in(kSectionPropertyOrder, local == "footerReference" ? "headerReference" : local);
    if (parent == "w:lvl") return position_in(kLevelOrder, local);
    return std::nullopt;
}

void lint_part(std::string_view name, std::string_view xml, std::vector<std::string>& faults) {
    struct Open {
        std::string_view name;
        std::size_t last = 0;
    };
    std::vector<Open> open;
    std::set<std::string_view> paragraph_ids;
    xml::Reader reader(xml);
    while (true) {
        auto event = reader.next();
        if (!event) {
            faults.push_back(std::string(name) + ": XML malformado: " + event.error().message());
            return;
        }
        if (event->kind == xml::EventKind::EndOfInput) return;
        if (event->kind == xml::EventKind::EndTag) {
            if (!open.empty()) open.pop_back();
            continue;
        }
        if (event->kind != xml::EventKind::StartTag && event->kind != xml::EventKind::EmptyTag) continue;
        if (event->name == "w:p") {
            if (const auto id = event->attribute("w14:paraId"); id && !paragraph_ids.insert(id->raw_value).second) {
                faults.push_back(std::string(name) + ": w14:paraId repetido " + std::string(id->raw_value));
            }
        }
        if (!open.empty()) {
            if (const auto position = child_position(open.back().name, event->name)) {
                if (*position < open.back().last) {
                    faults.push_back(std::string(name) + ": " + std::string(event->name) + " fora da ordem em " +
                                     std::string(open.back().name));
                }
                open.back().last = *position;
            }
        }
        if (event->kind == xml::EventKind::StartTag) open.push_back({event->name, 0});
    }
}

bool declared(std::string_view content_types, std::string_view name) {
    if (content_types.find("PartName=\"/" + std::string(name) + "\"") != std::string_view::npos) return true;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = text::ascii_lower(name.substr(dot + 1));
    std::size_t from = 0;
    while (true) {
        const auto at = content_types.find("Extension=\"", from);
        if (at == std::string_view::npos) return false;
        const auto start = at + 11;
        const auto close = content_types.find('"', start);
        if (close == std::string_view::npos) return false;
        if (text::ascii_lower(content_types.substr(start, close - start)) == extension) return true;
        from = close;
    }
}

}  // namespace

std::vector<std::string> lint_package(std::string_view package) {
    std::vector<std::string> faults;
    auto archive = zip::Archive::open_view(package);
    if (!archive) return {"não é um ZIP legível: " + archive.error().message()};
    if (auto checked = wml::check_relationships(package); !checked) faults.push_back(checked.error().message());
    std::map<std::string, std::string> parts;
    for (const auto& entry : archive->entries()) {
        auto bytes = read_docx_entry(*archive, entry.name);
        if (!bytes) {
            faults.push_back(entry.name + ": ilegível: " + bytes.error().message());
            continue;
        }
        parts.emplace(entry.name, std::move(*bytes));
    }
    const auto types = parts.find("[Content_Types].xml");
    if (types == parts.end()) faults.emplace_back("[Content_Types].xml ausente");
    for (const auto& [name, bytes] : parts) {
        if (name.ends_with(".xml") || name.ends_with(".rels")) lint_part(name, bytes, faults);
        if (types != parts.end() && name != "[Content_Types].xml" && !declared(types->second, name)) {
            faults.push_back(name + ": sem content type");
        }
    }
    return faults;
}

}  // namespace ondrel::docs::testing
