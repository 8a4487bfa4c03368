#include "mail/attachments.hpp"

#include <gmime/gmime.h>

#include <algorithm>
#include <array>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "mail/mime/gmime_session.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {

namespace {

using imap::BodyPart;

std::optional<std::string> named(const imap::BodyParams& params, std::string_view plain) {
    const std::string starred = std::string(plain) + "*";
    for (const auto& [name, value] : params) {
        if (text::equals_ignoring_ascii_case(name, starred)) return decode_rfc2231_value(value);
        if (text::equals_ignoring_ascii_case(name, plain)) return value;
    }
    return std::nullopt;
}

std::string made_name(const BodyPart& part, const std::string& part_id) {
    std::string number = part_id;
    std::replace(number.begin(), number.end(), '.', '_');
    std::string extension = text::ascii_lower(part.subtype);
    if (text::equals_ignoring_ascii_case(part.type, "image") && extension == "jpeg") extension = "jpg";
    return "parte_" + number + "." + extension;
}

std::string path_text(const std::vector<std::size_t>& path) {
    if (path.empty()) return "1";
    std::string out;
    for (std::size_t n : path) {
        if (!out.empty()) out.push_back('.');
        out += std::to_string(n);
    }
    return out;
}

void collect(const BodyPart& part, std::vector<std::size_t>& path, std::vector<AttachmentInfo>& out) {
    if (part.kind == BodyPart::Kind::Multipart) {
        for (std::size_t i = 0; i < part.children.size(); ++i) {
            path.push_back(i + 1);
            collect(part.children[i], path, out);
            path.pop_back();
        }
        return;
    }
    auto name = part_file_name(part);
    if (part.kind == BodyPart::Kind::Text && !name) return;
    const std::string id = path_text(path);
    if (!name) name = part.kind == BodyPart::Kind::Message ? std::string("mensagem.eml") : made_name(part, id);
    out.push_back({std::move(*name), part.type + "/" + part.subtype, part.size, id});
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = text::ascii_lower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// --- Content-ID lookup ---

using detail::GPtr;

std::string normalised_id(std::string_view id) {
    id = text::trim(id);
    if (id.starts_with('<')) id.remove_prefix(1);
    if (id.ends_with('>')) id.remove_suffix(1);
    return text::ascii_lower(id);
}

// The last Content-ID header of the part; of a value listing several ids, the last one.
std::optional<std::string> last_content_id(GMimeObject* object) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    if (headers == nullptr) return std::nullopt;
    std::optional<std::string> found;
    const int count = g_mime_header_list_get_count(headers);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        const char* name = g_mime_header_get_name(header);
        const char* value = g_mime_header_get_raw_value(header);
        if (name == nullptr || value == nullptr || !text::equals_ignoring_ascii_case(name, "Content-ID")) continue;
        std::string_view v = text::trim(value);
        if (const auto last = v.rfind('<'); last != std::string_view::npos && last > 0) v.remove_prefix(last);
        found = std::string(v);
    }
    return found;
}

bool is_attachment(GMimeObject* object) {
    if (GMIME_IS_MESSAGE_PART(object)) return true;
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    if (disposition != nullptr && g_mime_content_disposition_is_attachment(disposition)) return true;
    return !GMIME_IS_TEXT_PART(object);
}

bool is_html(GMimeObject* object) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    return type != nullptr && g_mime_content_type_is_type(type, "text", "html");
}

std::string stream_bytes(GMimeStream* stream) {
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return array == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(array->data), array->len);
}

std::string content_of(GMimeObject* object) {
    if (GMIME_IS_MULTIPART(object)) return {};
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner != nullptr) g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
        return stream_bytes(stream.get());
    }
    if (GMIME_IS_TEXT_PART(object) && !g_mime_part_is_attachment(GMIME_PART(object))) {
        char* text_value = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
        std::string out = text_value == nullptr ? std::string() : std::string(text_value);
        g_free(text_value);
        return text::is_valid_utf8(out) ? out : text::to_utf8_lossy(out);
    }
    if (!GMIME_IS_PART(object)) return {};
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (content != nullptr) g_mime_data_wrapper_write_to_stream(content, stream.get());
    return stream_bytes(stream.get());
}

std::string mime_type_of(GMimeObject* object) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (headers == nullptr || type == nullptr || !g_mime_header_list_contains(headers, "Content-Type")) {
        return "application/octet-stream";
    }
    const char* media = g_mime_content_type_get_media_type(type);
    const char* sub = g_mime_content_type_get_media_subtype(type);
    if (media == nullptr || *media == '\0') return "application/octet-stream";
    std::string out = media;
    if (sub != nullptr && *sub != '\0') out += std::string("/") + sub;
    return out;
}

// Every leaf and attached message of the message in document order; an explicit stack, so that a
// deeply nested message costs memory, not call depth.
std::vector<GMimeObject*> leaves_of(GMimeMessage* message) {
    std::vector<GMimeObject*> out;
    std::vector<GMimeObject*> stack;
    if (GMimeObject* root = g_mime_message_get_mime_part(message)) stack.push_back(root);
    while (!stack.empty()) {
        GMimeObject* object = stack.back();
        stack.pop_back();
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i) {
                stack.push_back(g_mime_multipart_get_part(multipart, i));
            }
            continue;
        }
        out.push_back(object);
    }
    return out;
}

// --- safe names ---

// Types that run code when opened: the Windows list and the Linux ones (launchers, packages,
// scripts) that a desktop would start instead of showing.
constexpr std::array kBlockedExtensions = {
    "exe",     "bat",      "cmd",     "com",     "scr",    "pif",    "msi",      "msp",    "cpl",      "jar",
    "vbs",     "vbe",      "js",      "jse",     "ws",     "wsf",    "wsh",      "ps1",    "psm1",     "ps1xml",
    "ps2",     "psc1",     "sh",      "app",     "dmg",    "pkg",    "lnk",      "reg",    "hta",      "msc",
    "scf",     "gadget",   "vb",      "mht",     "mhtml",  "xbap",   "application", "appref-ms", "url", "inf",
    "ins",     "isp",      "job",     "msh",     "msh1",   "msh2",   "mshxml",   "vbscript", "wsc",    "chm",
    "desktop", "appimage", "run",     "bin",     "jnlp",   "flatpakref", "deb",  "rpm",    "py",       "pl",
    "rb",      "bash",     "zsh",     "csh",     "ksh",
};

constexpr std::size_t kMaxFileNameBytes = 255;

bool dropped(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '/' || c == '\\' || c == ':'; }

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary.
std::string_view prefix_within(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    std::size_t kept = 0;
    while (at < text.size()) {
        text::next_code_point(text, at);
        if (at > limit) break;
        kept = at;
    }
    return text.substr(0, kept);
}

std::string cut_to_limit(const std::string& name) {
    if (name.size() <= kMaxFileNameBytes) return name;
    const auto dot = name.rfind('.');
    const std::string_view extension = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    if (extension.size() >= kMaxFileNameBytes) return std::string(prefix_within(name, kMaxFileNameBytes));
    const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
    return std::string(prefix_within(stem, kMaxFileNameBytes - extension.size())) + std::string(extension);
}

}  // namespace

std::vector<AttachmentInfo> list_attachments(const imap::BodyPart& root) {
    std::vector<AttachmentInfo> out;
    std::vector<std::size_t> path;
    collect(root, path, out);
    return out;
}

std::string attachments_json(const std::vector<AttachmentInfo>& list) {
    serde::Json array = serde::Json::array();
    for (const AttachmentInfo& a : list) {
        serde::Json item = serde::Json::object_as_written();
        item.push_member("filename", serde::Json(a.filename));
        item.push_member("mime_type", serde::Json(a.mime_type));
        item.push_member("size_bytes", serde::Json(a.size_bytes));
        item.push_member("part_id", serde::Json(a.part_id));
        array.push_back(std::move(item));
    }
    return serde::to_json_text(array);
}

std::optional<std::string> part_file_name(const imap::BodyPart& part) {
    if (part.disposition) {
        if (auto name = named(part.disposition->params, "filename")) return name;
    }
    return named(part.params, "name");
}

std::string decode_rfc2231_value(std::string_view value) {
    std::string charset;
    std::string_view encoded = value;
    if (const auto first = value.find('\''); first != std::string_view::npos) {
        if (const auto second = value.find('\'', first + 1); second != std::string_view::npos) {
            charset = text::ascii_lower(value.substr(0, first));
            encoded = value.substr(second + 1);
        }
    }
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && hex_digit(encoded[i + 1]) >= 0 &&
            hex_digit(encoded[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex_digit(encoded[i + 1]) * 16 + hex_digit(encoded[i + 2])));
            i += 2;
            continue;
        }
        bytes.push_back(encoded[i]);
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1") {
        std::string out;
        for (char c : bytes) text::append_utf8(out, static_cast<unsigned char>(c));
        return out;
    }
    return text::is_valid_utf8(bytes) ? bytes : text::to_utf8_lossy(bytes);
}

std::optional<CidPart> find_cid_part(std::string_view raw_message, std::string_view content_id) {
    GPtr<GMimeMessage> message = detail::parse_gmime_message(raw_message);
    if (!message) return std::nullopt;
    const std::string wanted = normalised_id(content_id);
    std::vector<GMimeObject*> attachments, html, plain;
    for (GMimeObject* object : leaves_of(message.get())) {
        if (is_attachment(object)) {
            attachments.push_back(object);
        } else if (is_html(object)) {
            html.push_back(object);
        } else {
            plain.push_back(object);
        }
    }
    for (const auto* list : {&attachments, &html, &plain}) {
        for (GMimeObject* object : *list) {
            const auto id = last_content_id(object);
            if (!id || normalised_id(*id) != wanted) continue;
            return CidPart{mime_type_of(object), content_of(object)};
        }
    }
    return std::nullopt;
}

std::string safe_attachment_file_name(std::string_view file_name, std::uint32_t uid, std::string_view part_id) {
    if (const auto slash = file_name.find_last_of("/\\"); slash != std::string_view::npos) {
        file_name.remove_prefix(slash + 1);
    }
    file_name = text::trim(file_name);
    std::string kept;
    for (std::size_t at = 0; at < file_name.size();) {
        const std::size_t start = at;
        const char32_t c = text::next_code_point(file_name, at);
        if (!dropped(c)) kept.append(file_name.substr(start, at - start));
    }
    // Blanks and dots go from both ends until neither is left: ". .." is no name either.
    std::string_view name = kept;
    for (std::string_view before; before != name;) {
        before = name;
        name = text::trim(name);
        while (name.starts_with('.')) name.remove_prefix(1);
        while (name.ends_with('.')) name.remove_suffix(1);
    }
    std::string out(name);
    if (out.empty()) {
        std::string part(part_id);
        std::replace_if(part.begin(), part.end(), [](char c) { return c == '.' || c == '/' || c == '\\'; }, '_');
        out = "anexo-" + std::to_string(uid) + "-" + part;
    }
    if (const auto dot = out.rfind('.'); dot != std::string::npos) {
        const std::string extension = text::ascii_lower(std::string_view(out).substr(dot + 1));
        if (std::find(kBlockedExtensions.begin(), kBlockedExtensions.end(), extension) != kBlockedExtensions.end()) {
            out += ".txt";
        }
    }
    return cut_to_limit(out);
}

}  // namespace ondrel::mail
