// Body shapes, by (attachments, HTML, inline images):
//   none, absent, any   text/plain
//   none, present, none multipart/alternative (text/plain, text/html)
//   none, present, some multipart/related (alternative, images)
//   some, absent, any   multipart/mixed (text/plain, attachments)
//   some, present, none multipart/mixed (alternative, attachments)
//   some, present, some multipart/mixed (related (alternative, images), attachments)
// Inline images without HTML are dropped: nothing would show them.
//
// Any header value we write that holds CR or LF is refused: it would let a subject, a name or a
// file name add headers of its own to the message.
#include "mail/mime/message_builder.hpp"

#include <gmime/gmime.h>

#include <algorithm>
#include <span>

#include "core/text/utf8.hpp"
#include "mail/dsn.hpp"
#include "mail/mime/address.hpp"
#include "mail/mime/gmime_session.hpp"

namespace ondrel::mail {

namespace {

using detail::GPtr;

constexpr std::string_view kEmptyToText = "lista de destinatários (to) vazia";

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::expected<void, SmtpError> refuse_line_break(std::string_view value, std::string_view field) {
    if (!has_line_break(value)) return {};
    return std::unexpected(SmtpError(SmtpError::Kind::BuildMessage, "o campo " + std::string(field) + " contém quebra de linha"));
}

struct Mailbox {
    std::string name;  // empty: none
    std::string address;
};

SmtpError invalid_address(std::string_view quoted, std::string_view reason) {
    return SmtpError(SmtpError::Kind::InvalidAddress, "'" + std::string(quoted) + "': " + std::string(reason));
}

std::expected<Mailbox, SmtpError> make_mailbox(std::string_view address, const std::optional<std::string>& name) {
    const std::string trimmed(text::trim(address));
    const std::string trimmed_name = name ? std::string(text::trim(*name)) : std::string();
    const std::string composed = trimmed_name.empty() ? trimmed : trimmed_name + " <" + trimmed + ">";
    if (has_line_break(trimmed_name)) return std::unexpected(invalid_address(composed, "nome contém quebra de linha"));
    auto parsed = parse_addr_spec(trimmed);
    if (!parsed) return std::unexpected(invalid_address(composed, parsed.error()));
    return Mailbox{trimmed_name, std::move(*parsed)};
}

void add_mailbox(InternetAddressList* list, const Mailbox& mailbox) {
    InternetAddress* address =
        internet_address_mailbox_new(mailbox.name.empty() ? nullptr : mailbox.name.c_str(), mailbox.address.c_str());
    internet_address_list_add(list, address);
    g_object_unref(address);
}

GMimePart* leaf_part(const char* type, const char* subtype, std::string_view content) {
    GMimePart* part = g_mime_part_new_with_type(type, subtype);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(content.data(), content.size()));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    return part;
}

GMimeObject* text_part(const char* subtype, std::string_view content) {
    GMimePart* part = leaf_part("text", subtype, content);
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

bool is_token(std::string_view text) {
    if (text.empty()) return false;
    return std::ranges::all_of(text, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 32 && u < 127 && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
    });
}

// type "/" subtype, then parameters that GMime reads; anything else is not a media type.
bool is_media_type(std::string_view text) {
    const auto semicolon = text.find(';');
    const std::string_view head = text.substr(0, semicolon);
    const auto slash = head.find('/');
    if (slash == std::string_view::npos) return false;
    return is_token(head.substr(0, slash)) && is_token(head.substr(slash + 1)) && !has_line_break(text);
}

GPtr<GMimeContentType> content_type_for(std::string_view mime_type) {
    const bool usable = !text::trim(mime_type).empty() && is_media_type(mime_type);
    const std::string chosen = usable ? std::string(mime_type) : std::string("application/octet-stream");
    return GPtr<GMimeContentType>(g_mime_content_type_parse(nullptr, chosen.c_str()));
}

std::expected<GMimeObject*, SmtpError> binary_part(std::string_view mime_type, std::string_view filename,
                                                    std::span<const std::uint8_t> bytes, const char* disposition) {
    if (auto refused = refuse_line_break(filename, "nome do arquivo"); !refused) return std::unexpected(refused.error());
    auto type = content_type_for(mime_type);
    GMimePart* part = leaf_part("application", "octet-stream",
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    g_mime_object_set_content_type(GMIME_OBJECT(part), type.get());
    g_mime_object_set_disposition(GMIME_OBJECT(part), disposition);
    const std::string name(filename);
    if (!name.empty()) g_mime_part_set_filename(part, name.c_str());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

GMimeObject* multipart(const char* subtype, std::initializer_list<GMimeObject*> parts) {
    GMimeMultipart* container = g_mime_multipart_new_with_subtype(subtype);
    for (GMimeObject* part : parts) {
        g_mime_multipart_add(container, part);
        g_object_unref(part);
    }
    return GMIME_OBJECT(container);
}

// The body without attachments: plain text, the alternative, or the related part around it.
std::expected<GMimeObject*, SmtpError> body_part(const OutgoingMessage& message) {
    if (message.report_boundary) {
        // A report whose two parts are already formatted: carried whole under its own boundary.
        GMimePart* part = leaf_part("multipart", "report", message.body_text);
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "report-type", "disposition-notification");
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "boundary", message.report_boundary->c_str());
        const bool ascii = std::ranges::all_of(message.body_text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        g_mime_part_set_content_encoding(part, ascii ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_8BIT);
        return GMIME_OBJECT(part);
    }
    if (!message.body_html) return text_part("plain", message.body_text);
    GMimeObject* alternative = multipart("alternative", {text_part("plain", message.body_text), text_part("html", *message.body_html)});
    if (message.inline_images.empty()) return alternative;
    GMimeMultipart* related = g_mime_multipart_new_with_subtype("related");
    g_mime_multipart_add(related, alternative);
    g_object_unref(alternative);
    for (const auto& image : message.inline_images) {
        if (auto refused = refuse_line_break(image.content_id, "content-id"); !refused) {
            g_object_unref(related);
            return std::unexpected(refused.error());
        }
        auto part = binary_part(image.mime_type, image.filename, image.bytes, GMIME_DISPOSITION_INLINE);
        if (!part) {
            g_object_unref(related);
            return std::unexpected(part.error());
        }
        g_mime_object_set_content_id(*part, image.content_id.c_str());
        g_mime_multipart_add(related, *part);
        g_object_unref(*part);
    }
    return GMIME_OBJECT(related);
}

struct Headers {
    GPtr<GMimeMessage> message;
    BuiltMessage built;
};

std::expected<void, SmtpError> add_recipients(GMimeMessage* message, GMimeAddressType type,
                                              const std::vector<std::string>& entries, bool write_header,
                                              std::vector<std::string>& envelope) {
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (const auto& entry : entries) {
        auto parsed = parse_addr_spec(text::trim(entry));
        if (!parsed) return std::unexpected(invalid_address(entry, parsed.error()));
        if (write_header) add_mailbox(list, {{}, *parsed});
        envelope.push_back(std::move(*parsed));
    }
    return {};
}

std::expected<void, SmtpError> add_receipt_header(GMimeMessage* message, const char* name,
                                                  const std::optional<std::string>& value) {
    if (!value) return {};
    const std::string trimmed(text::trim(*value));
    if (trimmed.empty()) return {};
    if (has_line_break(trimmed)) return std::unexpected(invalid_address(trimmed, "contém quebra de linha"));
    g_mime_object_set_header(GMIME_OBJECT(message), name, trimmed.c_str(), "utf-8");
    return {};
}

// Steps shared by every shape: recipients, sender, subject, receipt requests, priority, date, id.
std::expected<Headers, SmtpError> message_headers(const OutgoingMessage& source, bool write_bcc) {
    if (source.to.empty()) return std::unexpected(SmtpError(SmtpError::Kind::InvalidAddress, std::string(kEmptyToText)));
    detail::ensure_gmime();
    Headers out{GPtr<GMimeMessage>(g_mime_message_new(TRUE)), {}};
    GMimeMessage* message = out.message.get();
    auto sender = make_mailbox(source.from, source.from_name);
    if (!sender) return std::unexpected(sender.error());
    add_mailbox(g_mime_message_get_from(message), *sender);
    out.built.envelope_from = sender->address;
    if (auto refused = refuse_line_break(source.subject, "assunto"); !refused) return std::unexpected(refused.error());
    g_mime_message_set_subject(message, source.subject.c_str(), "utf-8");
    auto& rcpt = out.built.recipients;
    if (auto r = add_recipients(message, GMIME_ADDRESS_TYPE_TO, source.to, true, rcpt); !r) return std::unexpected(r.error());
    if (auto r = add_recipients(message, GMIME_ADDRESS_TYPE_CC, source.cc, true, rcpt); !r) return std::unexpected(r.error());
    if (auto r = add_recipients(message, GMIME_ADDRESS_TYPE_BCC, source.bcc, write_bcc, rcpt); !r) {
        return std::unexpected(r.error());
    }
    if (auto r = add_receipt_header(message, "Disposition-Notification-To", source.read_receipt_to); !r) {
        return std::unexpected(r.error());
    }
    if (auto r = add_receipt_header(message, "Return-Receipt-To", source.delivery_receipt_to); !r) {
        return std::unexpected(r.error());
    }
    if (source.priority == Priority::High || source.priority == Priority::Low) {
        const bool high = source.priority == Priority::High;
        g_mime_object_set_header(GMIME_OBJECT(message), "Importance", high ? "High" : "Low", nullptr);
        g_mime_object_set_header(GMIME_OBJECT(message), "X-Priority", high ? "1" : "5", nullptr);
    }
    if (source.auto_replied) g_mime_object_set_header(GMIME_OBJECT(message), "Auto-Submitted", "auto-replied", nullptr);
    GDateTime* now = g_date_time_new_now_utc();
    g_mime_message_set_date(message, now);
    g_date_time_unref(now);
    const std::string domain(kFallbackMailDomain);
    char* id = g_mime_utils_generate_message_id(domain.c_str());
    g_mime_message_set_message_id(message, id);
    g_free(id);
    return out;
}

std::string formatted(GMimeMessage* message) {
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream.get());
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

std::expected<BuiltMessage, SmtpError> finish(Headers headers, GMimeObject* body) {
    g_mime_message_set_mime_part(headers.message.get(), body);
    g_object_unref(body);
    headers.built.bytes = formatted(headers.message.get());
    if (headers.built.bytes.empty()) {
        return std::unexpected(SmtpError(SmtpError::Kind::BuildMessage, "o gerador MIME não produziu a mensagem"));
    }
    return std::move(headers.built);
}

std::expected<BuiltMessage, SmtpError> build(const OutgoingMessage& message, bool write_bcc) {
    auto headers = message_headers(message, write_bcc);
    if (!headers) return std::unexpected(headers.error());
    auto body = body_part(message);
    if (!body) return std::unexpected(body.error());
    return finish(std::move(*headers), *body);
}

}  // namespace

std::expected<BuiltMessage, SmtpError> build_message(const OutgoingMessage& message) { return build(message, false); }

std::expected<BuiltMessage, SmtpError> build_message_with_attachments(const OutgoingMessage& message,
                                                                      const std::vector<AttachmentInputDto>& attachments) {
    auto headers = message_headers(message, false);
    if (!headers) return std::unexpected(headers.error());
    auto body = body_part(message);
    if (!body) return std::unexpected(body.error());
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    g_mime_multipart_add(mixed, *body);
    g_object_unref(*body);
    for (const auto& attachment : attachments) {
        auto part = binary_part(attachment.mime_type, attachment.filename, attachment.bytes, GMIME_DISPOSITION_ATTACHMENT);
        if (!part) {
            g_object_unref(mixed);
            return std::unexpected(part.error());
        }
        g_mime_multipart_add(mixed, *part);
        g_object_unref(*part);
    }
    return finish(std::move(*headers), GMIME_OBJECT(mixed));
}

std::expected<std::string, SmtpError> build_message_bytes(const OutgoingMessage& message) {
    auto built = build(message, true);
    if (!built) return std::unexpected(built.error());
    return std::move(built->bytes);
}

}  // namespace ondrel::mail
