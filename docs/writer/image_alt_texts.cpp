// Alternative texts put into the written drawings; see image_alt_texts.hpp.
#include "docs/writer/image_alt_texts.hpp"

#include <unordered_map>

#include "docs/preservation/drawing_scans.hpp"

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
    if (records.empty()) return std::string(xml);
    // One scan of the part: each drawing, and the first drawing that embeds each id. Rewriting a
    // drawing keeps its r:embed, so the table stays right while the records are applied.
    const std::vector<std::string_view> found = preservation::drawing_elements(xml);
    std::vector<std::string> drawings(found.begin(), found.end());
    std::unordered_map<std::string, std::size_t> first_by_id;
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::string& id : preservation::embed_rel_ids(found[i])) first_by_id.emplace(std::move(id), i);
    }
    bool changed = false;
    for (const ImageAltTextEntry& record : records) {
        std::optional<std::size_t> at;
        for (const std::string& key : {record.rel_id, "header" + record.rel_id, "footer" + record.rel_id}) {
            if (const auto hit = first_by_id.find(key); hit != first_by_id.end()) {
                at = hit->second;
                break;
            }
        }
        if (!at) {
            // A reference outside any r:embed value: the drawing around its first place.
            const auto place = xml_embeds_image(xml, record.rel_id);
            if (!place) continue;
            for (std::size_t i = 0; i < found.size(); ++i) {
                const auto start = static_cast<std::size_t>(found[i].data() - xml.data());
                if (*place >= start && *place < start + found[i].size()) at = i;
            }
            if (!at) continue;
        }
        drawings[*at] = rewrite(drawings[*at], record.alt.value_or(""), record.decorative);
        changed = true;
    }
    if (!changed) return std::string(xml);
    std::string out;
    out.reserve(xml.size() + 64 * records.size());
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto start = static_cast<std::size_t>(found[i].data() - xml.data());
        out.append(xml.substr(cursor, start - cursor));
        out += drawings[i];
        cursor = start + found[i].size();
    }
    out.append(xml.substr(cursor));
    return out;
}

}  // namespace ondrel::docs::writer
