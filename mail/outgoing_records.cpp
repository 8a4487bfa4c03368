#include "mail/outgoing_records.hpp"

#include <array>
#include <span>

namespace ondrel::mail {

namespace {

using serde::Json;
using serde::JsonKind;

std::string kind_text(const Json& value) {
    switch (value.kind()) {
        case JsonKind::Null: return "null";
        case JsonKind::Bool: return "boolean";
        case JsonKind::UInt:
        case JsonKind::NegInt: return "integer";
        case JsonKind::Float: return "floating point";
        case JsonKind::String: return "string";
        case JsonKind::Array: return "sequence";
        case JsonKind::Object: return "map";
    }
    return "value";
}

std::string type_error(const Json& value, std::string_view expected) {
    return "invalid type: " + kind_text(value) + ", expected " + std::string(expected);
}

std::expected<std::string, std::string> string_field(const Json& value) {
    if (!value.is_string()) return std::unexpected(type_error(value, "a string"));
    return std::string(value.as_string());
}

std::expected<std::vector<std::uint8_t>, std::string> bytes_field(const Json& value) {
    if (!value.is_array()) return std::unexpected(type_error(value, "a sequence"));
    if (const auto stored = value.stored_bytes()) return std::vector<std::uint8_t>(stored->begin(), stored->end());
    const auto items = value.items();
    std::vector<std::uint8_t> bytes(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Json& item = items[i];
        if (item.kind() == JsonKind::UInt) {
            const auto n = item.as_u64();
            if (n > 255) return std::unexpected("invalid value: integer `" + std::to_string(n) + "`, expected u8");
            bytes[i] = static_cast<std::uint8_t>(n);
        } else if (item.kind() == JsonKind::NegInt) {
            return std::unexpected("invalid value: integer `" + std::to_string(item.as_i64()) + "`, expected u8");
        } else {
            return std::unexpected(type_error(item, "u8"));
        }
    }
    return bytes;
}

// The fields of one record in declaration order, from either form.
template <std::size_t N>
std::expected<std::array<const Json*, N>, std::string> record_fields(const Json& value, const std::array<std::string_view, N>& keys,
                                                                     std::string_view struct_name) {
    std::array<const Json*, N> fields{};
    if (value.is_object()) {
        for (std::size_t i = 0; i < N; ++i) {
            fields[i] = value.find(keys[i]);
            if (fields[i] == nullptr) return std::unexpected("missing field `" + std::string(keys[i]) + "`");
        }
        return fields;
    }
    if (value.is_array()) {
        const auto items = value.items();
        const std::string expected = "struct " + std::string(struct_name) + " with " + std::to_string(N) + " elements";
        if (items.size() < N) return std::unexpected("invalid length " + std::to_string(items.size()) + ", expected " + expected);
        if (items.size() > N) {
            return std::unexpected("invalid length " + std::to_string(items.size()) + ", expected fewer elements in array");
        }
        for (std::size_t i = 0; i < N; ++i) fields[i] = &items[i];
        return fields;
    }
    return std::unexpected(type_error(value, "struct " + std::string(struct_name)));
}

template <class Record, class ReadOne>
std::expected<std::vector<Record>, std::string> read_list(const Json& value, ReadOne read_one) {
    if (!value.is_array()) return std::unexpected(type_error(value, "a sequence"));
    std::vector<Record> out;
    out.reserve(value.items().size());
    for (const Json& item : value.items()) {
        auto record = read_one(item);
        if (!record) return std::unexpected(record.error());
        out.push_back(std::move(*record));
    }
    return out;
}

}  // namespace

std::expected<std::vector<InlineImageDto>, std::string> read_inline_images(const Json& value) {
    static constexpr std::array<std::string_view, 4> kKeys{"content_id", "filename", "mime_type", "bytes"};
    return read_list<InlineImageDto>(value, [](const Json& item) -> std::expected<InlineImageDto, std::string> {
        auto fields = record_fields(item, kKeys, "InlineImageDto");
        if (!fields) return std::unexpected(fields.error());
        auto cid = string_field(*(*fields)[0]);
        if (!cid) return std::unexpected(cid.error());
        auto name = string_field(*(*fields)[1]);
        if (!name) return std::unexpected(name.error());
        auto type = string_field(*(*fields)[2]);
        if (!type) return std::unexpected(type.error());
        auto bytes = bytes_field(*(*fields)[3]);
        if (!bytes) return std::unexpected(bytes.error());
        return InlineImageDto{std::move(*cid), std::move(*name), std::move(*type), std::move(*bytes)};
    });
}

std::expected<std::vector<AttachmentInputDto>, std::string> read_attachments(const Json& value) {
    static constexpr std::array<std::string_view, 3> kKeys{"filename", "mime_type", "bytes"};
    return read_list<AttachmentInputDto>(value, [](const Json& item) -> std::expected<AttachmentInputDto, std::string> {
        auto fields = record_fields(item, kKeys, "AttachmentInputDto");
        if (!fields) return std::unexpected(fields.error());
        auto name = string_field(*(*fields)[0]);
        if (!name) return std::unexpected(name.error());
        auto type = string_field(*(*fields)[1]);
        if (!type) return std::unexpected(type.error());
        auto bytes = bytes_field(*(*fields)[2]);
        if (!bytes) return std::unexpected(bytes.error());
        return AttachmentInputDto{std::move(*name), std::move(*type), std::move(*bytes)};
    });
}

}  // namespace ondrel::mail
