#include "mail/imap/body_structure.hpp"

#include "core/text/ascii.hpp"

namespace ondrel::mail::imap {

namespace {

class Reader {
public:
    std::expected<BodyPart, BodyStructureError> read(const Value& value, std::size_t depth) {
        if (depth >= kMaxBodyDepth || ++parts_ > kMaxBodyParts) return std::unexpected(BodyStructureError::TooLarge);
        if (!value.is_list() || value.items.empty()) return std::unexpected(BodyStructureError::Malformed);
        if (value.items.front().is_list()) return read_multipart(value, depth);
        return read_single(value, depth);
    }

private:
    static std::string text_of(const Value& v) { return v.nstring().value_or(""); }

    static std::expected<BodyParams, BodyStructureError> params_of(const Value& v) {
        BodyParams out;
        if (v.is_nil()) return out;
        if (!v.is_list() || v.items.size() % 2 != 0) return std::unexpected(BodyStructureError::Malformed);
        for (std::size_t i = 0; i < v.items.size(); i += 2) {
            if (!v.items[i].is_string_like()) return std::unexpected(BodyStructureError::Malformed);
            out.emplace_back(v.items[i].text, text_of(v.items[i + 1]));
        }
        return out;
    }

    // A disposition that cannot be read counts as none: it only names files.
    static std::optional<BodyDisposition> disposition_of(const Value& v) {
        if (!v.is_list() || v.items.empty() || !v.items[0].is_string_like()) return std::nullopt;
        BodyDisposition d{v.items[0].text, {}};
        if (v.items.size() > 1) {
            if (auto params = params_of(v.items[1])) d.params = std::move(*params);
        }
        return d;
    }

    std::expected<BodyPart, BodyStructureError> read_multipart(const Value& value, std::size_t depth) {
        BodyPart part;
        part.kind = BodyPart::Kind::Multipart;
        part.type = "multipart";
        std::size_t i = 0;
        for (; i < value.items.size() && value.items[i].is_list(); ++i) {
            auto child = read(value.items[i], depth + 1);
            if (!child) return std::unexpected(child.error());
            part.children.push_back(std::move(*child));
        }
        if (i < value.items.size()) part.subtype = text_of(value.items[i++]);
        if (i < value.items.size()) {
            if (auto params = params_of(value.items[i])) part.params = std::move(*params);
            ++i;
        }
        if (i < value.items.size()) part.disposition = disposition_of(value.items[i]);
        return part;
    }

    std::expected<BodyPart, BodyStructureError> read_single(const Value& value, std::size_t depth) {
        const auto& f = value.items;
        if (f.size() < 7) return std::unexpected(BodyStructureError::Malformed);
        BodyPart part;
        part.type = text_of(f[0]);
        part.subtype = text_of(f[1]);
        auto params = params_of(f[2]);
        if (!params) return std::unexpected(params.error());
        part.params = std::move(*params);
        part.encoding = text_of(f[5]);
        if (f[6].kind == Value::Kind::Number) {
            part.size = f[6].number > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(f[6].number);
        }
        // Where the extension data starts depends on the kind: text parts carry a line count,
        // encapsulated messages an envelope, a body and a line count.
        std::size_t md5_at = 7;
        if (text::equals_ignoring_ascii_case(part.type, "text")) {
            part.kind = BodyPart::Kind::Text;
            md5_at = 8;
        } else if (text::equals_ignoring_ascii_case(part.type, "message") &&
                   text::equals_ignoring_ascii_case(part.subtype, "rfc822") && f.size() >= 10 && f[8].is_list()) {
            part.kind = BodyPart::Kind::Message;
            auto inner = read(f[8], depth + 1);
            if (!inner) return std::unexpected(inner.error());
            part.children.push_back(std::move(*inner));
            md5_at = 10;
        }
        if (md5_at + 1 < f.size()) part.disposition = disposition_of(f[md5_at + 1]);
        return part;
    }

    std::size_t parts_ = 0;
};

bool is_attachment_disposition(const BodyPart& part) {
    return part.disposition && text::equals_ignoring_ascii_case(part.disposition->type, "attachment");
}

bool has_attachment_at(const BodyPart& part) {
    switch (part.kind) {
        case BodyPart::Kind::Message:
            if (is_attachment_disposition(part)) return true;
            return !part.children.empty() && has_attachment_at(part.children.front());
        case BodyPart::Kind::Multipart:
            for (const BodyPart& child : part.children) {
                if (has_attachment_at(child)) return true;
            }
            return false;
        case BodyPart::Kind::Basic:
        case BodyPart::Kind::Text:
            if (is_attachment_disposition(part)) return true;
            return !text::equals_ignoring_ascii_case(part.type, "text") &&
                   !text::equals_ignoring_ascii_case(part.type, "multipart");
    }
    return false;
}

}  // namespace

std::expected<BodyPart, BodyStructureError> read_body_structure(const Value& value) { return Reader().read(value, 0); }

bool has_attachment_part(const BodyPart& root) { return has_attachment_at(root); }

bool bodystructure_has_attachments(const std::optional<Value>& value) {
    if (!value) return false;
    auto root = read_body_structure(*value);
    if (!root) return root.error() == BodyStructureError::TooLarge;
    return has_attachment_part(*root);
}

}  // namespace ondrel::mail::imap
