#include "mail/imap/fetch.hpp"

#include "core/text/ascii.hpp"

namespace ondrel::mail::imap {

namespace {

std::expected<std::vector<EnvelopeAddress>, std::string> read_addresses(const Value& value) {
    std::vector<EnvelopeAddress> out;
    if (value.is_nil()) return out;
    if (!value.is_list()) return std::unexpected("lista de endereços inválida no ENVELOPE");
    for (const Value& a : value.items) {
        if (!a.is_list() || a.items.size() != 4) return std::unexpected("endereço inválido no ENVELOPE");
        out.push_back({a.items[0].nstring(), a.items[1].nstring(), a.items[2].nstring(), a.items[3].nstring()});
    }
    return out;
}

std::optional<std::uint32_t> as_u32(const Value& v) {
    if (v.kind != Value::Kind::Number || v.number > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(v.number);
}

}  // namespace

std::expected<Envelope, std::string> read_envelope(const Value& value) {
    if (!value.is_list() || value.items.size() != 10) return std::unexpected("ENVELOPE sem os dez campos");
    const auto& f = value.items;
    Envelope e;
    e.date = f[0].nstring();
    e.subject = f[1].nstring();
    std::vector<EnvelopeAddress>* lists[] = {&e.from, &e.sender, &e.reply_to, &e.to, &e.cc, &e.bcc};
    for (std::size_t i = 0; i < 6; ++i) {
        auto addresses = read_addresses(f[2 + i]);
        if (!addresses) return std::unexpected(addresses.error());
        *lists[i] = std::move(*addresses);
    }
    e.in_reply_to = f[8].nstring();
    e.message_id = f[9].nstring();
    return e;
}

std::expected<FetchData, std::string> read_fetch(const Response& response) {
    if (!response.number || response.values.size() != 1 || !response.values[0].is_list()) {
        return std::unexpected("resposta FETCH malformada");
    }
    FetchData out;
    out.sequence = *response.number;
    const auto& items = response.values[0].items;
    if (items.size() % 2 != 0) return std::unexpected("atributo de FETCH sem valor");
    for (std::size_t i = 0; i < items.size(); i += 2) {
        if (items[i].kind != Value::Kind::Atom) return std::unexpected("nome de atributo de FETCH inválido");
        const std::string name = text::ascii_lower(items[i].text);
        const Value& v = items[i + 1];
        if (name == "uid") {
            out.uid = as_u32(v);
            if (!out.uid) return std::unexpected("UID inválido");
        } else if (name == "flags") {
            if (!v.is_list()) return std::unexpected("FLAGS inválido");
            std::vector<std::string> flags;
            for (const Value& f : v.items) {
                if (f.kind != Value::Kind::Atom) return std::unexpected("flag inválida");
                flags.push_back(f.text);
            }
            out.flags = std::move(flags);
        } else if (name == "envelope") {
            auto e = read_envelope(v);
            if (!e) return std::unexpected(e.error());
            out.envelope = std::move(*e);
        } else if (name == "bodystructure" || name == "body") {
            if (!v.is_list()) return std::unexpected("BODYSTRUCTURE inválido");
            out.body_structure = v;
        } else if (name == "rfc822.size") {
            out.size = as_u32(v);
            if (!out.size) return std::unexpected("RFC822.SIZE inválido");
        } else if (name == "internaldate") {
            out.internal_date = v.nstring();
        } else if (name.starts_with("body[") || name.starts_with("binary[")) {
            const auto open = items[i].text.find('[');
            const auto close = items[i].text.rfind(']');
            if (close == std::string::npos || close < open) return std::unexpected("seção de BODY inválida");
            if (!v.is_nil() && !v.is_string_like()) return std::unexpected("conteúdo de BODY inválido");
            out.sections[items[i].text.substr(open + 1, close - open - 1)] = v.nstring();
        } else if (name == "rfc822" || name == "rfc822.text" || name == "rfc822.header") {
            // The RFC 1730 names of the whole message, its text and its header.
            if (!v.is_nil() && !v.is_string_like()) return std::unexpected("conteúdo de RFC822 inválido");
            const char* section = name == "rfc822" ? "" : name == "rfc822.text" ? "TEXT" : "HEADER";
            out.sections.try_emplace(section, v.nstring());
        }
        // Other attributes (MODSEQ, X-GM-*, ...) are not asked for and are passed over.
    }
    return out;
}

std::expected<ListEntry, std::string> read_list(const Response& response) {
    const auto& v = response.values;
    if (v.size() != 3 || !v[0].is_list()) return std::unexpected("resposta LIST malformada");
    ListEntry out;
    for (const Value& a : v[0].items) {
        if (a.kind != Value::Kind::Atom) return std::unexpected("atributo de LIST inválido");
        out.attributes.push_back(a.text);
    }
    out.delimiter = v[1].nstring();
    if (!v[2].is_string_like()) return std::unexpected("nome de pasta inválido em LIST");
    out.name = v[2].text;
    return out;
}

}  // namespace ondrel::mail::imap
