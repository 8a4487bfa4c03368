// Alternative texts put into the written drawings; see image_alt_texts.hpp.
#include "docs/writer/image_alt_texts.hpp"

namespace ondrel::docs::writer {

std::optional<std::size_t> xml_embeds_image(std::string_view xml, std::string_view rel_id) {
    const std::string id(rel_id);
    for (const std::string& needle : {"r:embed=\"" + id + "\"", "header" + id, "footer" + id}) {
        if (const auto at = xml.find(needle); at != std::string_view::npos) return at;
    }
    return std::nullopt;
}

std::string apply_image_alt_texts(std::string_view xml, const std::vector<ImageAltTextEntry>& records,
                                  const DrawingAltTextRewrite& rewrite) {
    std::string out(xml);
    constexpr std::string_view kOpen = "<w:drawing";
    constexpr std::string_view kClose = "</w:drawing>";
    for (const ImageAltTextEntry& record : records) {
        const auto at = xml_embeds_image(out, record.rel_id);
        if (!at) continue;
        const auto start = std::string_view(out).substr(0, *at).rfind(kOpen);
        if (start == std::string_view::npos) continue;
        const auto close = out.find(kClose, *at);
        if (close == std::string::npos) continue;
        const std::size_t end = close + kClose.size();
        const std::string drawing = rewrite(std::string_view(out).substr(start, end - start),
                                            record.alt.value_or(""), record.decorative);
        out.replace(start, end - start, drawing);
    }
    return out;
}

}  // namespace ondrel::docs::writer
