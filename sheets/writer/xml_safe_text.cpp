#include "sheets/writer/xml_safe_text.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::sheets::writer {

namespace {

bool forbidden_control(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

std::optional<std::string> xml_safe_text(std::string_view text, bool keep_controls) {
    bool ascii = true;
    bool controls = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        ascii = ascii && c < 0x80;
        controls = controls || forbidden_control(c);
    }
    const bool drop_controls = controls && !keep_controls;
    const bool valid = ascii || text::is_valid_utf8(text);
    const bool nonchar = !ascii && (text.find("\xEF\xBF\xBE") != std::string_view::npos ||
                                    text.find("\xEF\xBF\xBF") != std::string_view::npos);
    if (valid && !nonchar && !drop_controls) return std::nullopt;
    const std::string repaired = valid ? std::string(text) : text::to_utf8_lossy(text);
    std::string out;
    out.reserve(repaired.size());
    for (std::size_t i = 0; i < repaired.size(); ++i) {
        const auto c = static_cast<unsigned char>(repaired[i]);
        if (drop_controls && forbidden_control(c)) continue;
        if (c == 0xEF && i + 2 < repaired.size() && static_cast<unsigned char>(repaired[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(repaired[i + 2]) == 0xBE || static_cast<unsigned char>(repaired[i + 2]) == 0xBF)) {
            i += 2;
            continue;
        }
        out.push_back(repaired[i]);
    }
    return out;
}

}  // namespace ondrel::sheets::writer
