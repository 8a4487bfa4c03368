#include "sheets/xml_postprocess/dxf_alignment.hpp"

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"
#include "sheets/xml_postprocess/xml_edit.hpp"

#include <cstring>
#include <utility>
#include <vector>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {

constexpr std::string_view kCfDxfLostCode = "formato_condicional_incompleto";

void report_lost(std::size_t count, std::string_view why) {
    record_fidelity_warning(kCfDxfLostCode,
                            fmt::format("{} formato(s) de formatação condicional perderam o alinhamento ou o negrito/"
                                        "itálico desligado: {}.",
                                        count, why),
                            std::string(kStylesPart));
}

}  // namespace

std::string escape_attr_value(std::string_view text) {
    std::string out(text);
    for (const auto& [from, to] : {std::pair{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}}) {
        for (auto at = out.find(from); at != std::string::npos; at = out.find(from, at + std::strlen(to)))
            out.replace(at, 1, to);
    }
    return out;
}

bool font_section_has_tag(std::string_view dxf, std::optional<std::size_t> font, std::string_view tag) {
    if (!font) return false;
    const std::size_t from = *font + 6;
    const auto end = dxf.find("</font>", from);
    const std::string_view section = dxf.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    return section.find(tag) != std::string_view::npos;
}

std::string patch_dxf(std::string_view dxf, const writer::CfDxfPatch& patch) {
    std::string out(dxf);
    if (!patch.has_work()) return out;
    if (patch.negate_bold || patch.negate_italic) {
        const auto found = out.find("<font>");
        const std::optional<std::size_t> font = found == std::string::npos ? std::nullopt : std::optional(found);
        std::string neg;
        if (patch.negate_bold && !font_section_has_tag(out, font, "<b")) neg += "<b val=\"0\"/>";
        if (patch.negate_italic && !font_section_has_tag(out, font, "<i")) neg += "<i val=\"0\"/>";
        if (!neg.empty()) {
            if (font) {
                out.insert(*font + 6, neg);
            } else {
                const auto gt = out.find('>');
                out.insert(gt == std::string::npos ? out.size() : gt + 1, "<font>" + neg + "</font>");
            }
        }
    }
    if ((patch.align_horizontal || patch.align_vertical) && out.find("<alignment") == std::string::npos) {
        std::string alignment = "<alignment";
        if (patch.align_horizontal) alignment += fmt::format(" horizontal=\"{}\"", escape_attr_value(*patch.align_horizontal));
        if (patch.align_vertical) alignment += fmt::format(" vertical=\"{}\"", escape_attr_value(*patch.align_vertical));
        alignment += "/>";
        std::size_t at = out.size();
        if (const auto border = find_tag_start(out, "border")) at = *border;
        else if (const auto close = out.rfind("</dxf>"); close != std::string::npos) at = close;
        out.insert(at, alignment);
    }
    return out;
}

std::expected<void, PostProcessError> inject_dxf_alignment(writer::PackageEntries& entries,
                                                           const writer::LibraryPatches& patches) {
    if (!patches.dxf_conflicts.empty())
        report_lost(patches.dxf_conflicts.size(), "formatos iguais no arquivo pediam ajustes diferentes");
    if (patches.cf_dxfs.empty()) return {};
    auto entry = entries.text(kStylesPart);
    if (!entry) return std::unexpected(entry.error());
    if (*entry == nullptr) {
        log::warn(kXmlPostprocessTarget, "xl/styles.xml ausente — alinhamento/negação de dxf não aplicados");
        report_lost(patches.cf_dxfs.size(), "xl/styles.xml ausente no arquivo salvo");
        return {};
    }
    std::string& text = **entry;
    const auto start = text.find("<dxfs");
    const auto close = start == std::string::npos ? std::string::npos : text.find("</dxfs>", start);
    if (close == std::string::npos) {
        report_lost(patches.cf_dxfs.size(), "o arquivo salvo não tem formatos diferenciais");
        return {};
    }
    // The spans of the written formats, by index.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (std::size_t pos = start;;) {
        const auto open = text.find("<dxf>", pos);
        if (open == std::string::npos || open > close) break;
        const auto end = text.find("</dxf>", open);
        if (end == std::string::npos || end > close) break;
        spans.emplace_back(open, end + 6);
        pos = end + 6;
    }
    std::string out = text.substr(0, start);
    std::size_t cursor = start;
    std::size_t missing = 0;
    for (const auto& [index, patch] : patches.cf_dxfs) {
        if (index >= spans.size()) {
            ++missing;
            continue;
        }
        const auto [from, to] = spans[index];
        out.append(text, cursor, from - cursor);
        out += patch_dxf(std::string_view(text).substr(from, to - from), patch);
        cursor = to;
    }
    out.append(text, cursor, std::string::npos);
    text = std::move(out);
    if (missing != 0) report_lost(missing, "o formato não foi encontrado no arquivo salvo");
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
