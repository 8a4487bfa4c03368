#include "sheets/xml_postprocess/fills.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"

#include <map>
#include <set>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kGradientLostCode = "gradiente_nao_regravado";

std::optional<std::string_view> fill_colour(std::string_view fill) {
    if (auto fg = element_rgb_attr(fill, "<fgColor")) return fg;
    return element_rgb_attr(fill, "<bgColor");
}

}  // namespace

std::string normalize_fill_rgb(std::string_view colour) {
    std::string out(colour);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out.size() == 8 ? out.substr(2) : out;
}

std::optional<std::string_view> element_rgb_attr(std::string_view fragment, std::string_view tag) {
    const auto at = fragment.find(tag);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = fragment.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    const std::string_view open = fragment.substr(at, gt - at);
    const auto rgb = open.find("rgb=\"");
    if (rgb == std::string_view::npos) return std::nullopt;
    const auto close = open.find('"', rgb + 5);
    if (close == std::string_view::npos) return std::nullopt;
    return open.substr(rgb + 5, close - rgb - 5);
}

std::string rewrite_fill_elements(std::string_view text, const std::function<std::string(std::string_view)>& rewrite) {
    const auto start = text.find("<fills");
    if (start == std::string_view::npos) return std::string(text);
    const auto close = text.find("</fills>", start);
    if (close == std::string_view::npos) return std::string(text);
    const std::size_t block_end = close + 8;
    const std::string_view block = text.substr(start, block_end - start);
    std::string out;
    std::size_t cursor = 0;
    while (true) {
        const auto at = block.find("<fill", cursor);
        if (at == std::string_view::npos) {
            out.append(block.substr(cursor));
            break;
        }
        if (at + 5 < block.size() && block[at + 5] == 's') {
            const auto gt = block.find('>', at + 5);
            if (gt == std::string_view::npos) {
                out.append(block.substr(cursor));
                break;
            }
            out.append(block.substr(cursor, gt + 1 - cursor));
            cursor = gt + 1;
            continue;
        }
        out.append(block.substr(cursor, at - cursor));
        std::size_t end = 0;
        if (const auto end_tag = block.find("</fill>", at); end_tag != std::string_view::npos) end = end_tag + 7;
        else if (const auto self = block.find("/>", at); self != std::string_view::npos) end = self + 2;
        else {
            out.append(block.substr(at));
            break;
        }
        out += rewrite(block.substr(at, end - at));
        cursor = end;
    }
    return std::string(text.substr(0, start)) + out + std::string(text.substr(block_end));
}

std::expected<void, PostProcessError> inject_gradient_fills(writer::PackageEntries& entries, const Workbook& workbook) {
    std::map<std::string, std::string> gradient_by_colour;
    std::set<std::string> solid_colours, disputed_colours;
    std::uint64_t sem_ancora = 0;
    bool any = false;
    for (const Sheet& sheet : workbook.sheets) {
        for (const Row& row : sheet.rows.get()) {
            for (const Cell& cell : row.cells) {
                if (!cell.format) continue;
                const CellFormat& f = cell.format->format;
                any |= f.gradient_fill_xml.has_value();
                if (!f.bg_color) {
                    if (f.gradient_fill_xml) ++sem_ancora;
                    continue;
                }
                std::string key = normalize_fill_rgb(*f.bg_color);
                if (!f.gradient_fill_xml) {
                    solid_colours.insert(std::move(key));
                    continue;
                }
                const auto [it, added] = gradient_by_colour.emplace(key, *f.gradient_fill_xml);
                if (!added && it->second != *f.gradient_fill_xml) disputed_colours.insert(std::move(key));
            }
        }
    }
    if (!any) return {};
    for (const std::string& key : solid_colours)
        if (gradient_by_colour.contains(key)) disputed_colours.insert(key);
    for (const std::string& key : disputed_colours) gradient_by_colour.erase(key);
    const std::uint64_t colisoes = disputed_colours.size();
    const std::uint64_t perdidos = sem_ancora + colisoes;
    if (perdidos != 0) {
        log::warn(kXmlPostprocessTarget,
                  "gradientFill nao regravado — cor disputada por uma celula solida ou sem cor de ancora",
                  {{"perdidos", perdidos}, {"colisoes", colisoes}, {"sem_ancora", sem_ancora}});
        record_fidelity_warning(kGradientLostCode,
                                fmt::format("{} preenchimento(s) em degradê foram salvos como cor sólida: a mesma cor "
                                            "é usada por outra célula sem degradê, e regravar o degradê mudaria "
                                            "também aquela célula.",
                                            perdidos),
                                std::string(kStylesPart));
    }
    if (gradient_by_colour.empty()) return {};
    auto text = entries.text(kStylesPart);
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) {
        log::warn(kXmlPostprocessTarget, "xl/styles.xml ausente — gradientFill nao aplicado");
        record_fidelity_warning(kGradientLostCode,
                                "O preenchimento em degradê não pôde ser regravado (xl/styles.xml ausente no arquivo salvo).",
                                std::string(kStylesPart));
        return {};
    }
    **text = rewrite_fill_elements(**text, [&](std::string_view fill) {
        const auto colour = fill_colour(fill);
        if (!colour) return std::string(fill);
        const auto it = gradient_by_colour.find(normalize_fill_rgb(*colour));
        if (it == gradient_by_colour.end()) return std::string(fill);
        return "<fill>" + it->second + "</fill>";
    });
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
