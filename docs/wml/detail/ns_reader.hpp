#pragma once
// An XML pull reader that resolves namespace prefixes, so that the package reader recognises
// WordprocessingML elements by namespace and local name whatever prefixes a producer chose
// (transitional or strict namespace names alike).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/xml/reader.hpp"

namespace ondrel::docs::wml::detail {

enum class Ns : std::uint8_t { None, Other, W, R, WP, A, PIC, MC, XML, Relationships, Math };

struct Name {
    Ns ns = Ns::None;
    std::string_view local;
    bool is(Ns n, std::string_view l) const { return ns == n && local == l; }
};

class NsReader {
public:
    // `max_depth` bounds the element nesting the reader accepts at all; the package reader skips
    // what it does not model long before that.
    explicit NsReader(std::string_view xml, std::size_t max_depth = 4096);

    Result<xml::Event, xml::XmlError> next();
    // The resolved name of the tag just read.
    Name name(const xml::Event& tag) const;
    // The name as the package reader reports unmodelled elements: "w:local" for the known
    // namespaces, the qualified name as written otherwise.
    std::string display_name(const xml::Event& tag) const;
    // The unescaped value of the attribute (ns, local) of the tag just read.
    std::optional<std::string> attribute(const xml::Event& tag, Ns ns, std::string_view local) const;
    // After a start tag: consumes everything up to and including its end tag. No-op otherwise.
    Result<void, xml::XmlError> skip(const xml::Event& tag);
    // After a start tag: the unescaped character data directly inside the element (CDATA
    // included), consuming the element. Empty for an empty tag.
    Result<std::string, xml::XmlError> text(const xml::Event& tag);
    std::size_t depth() const { return reader_.depth(); }
    // The namespace a prefix names at the tag just read ("" is the default namespace, which
    // attributes without a prefix never take).
    Ns lookup(std::string_view prefix) const;

private:
    struct Binding {
        std::string_view prefix;
        Ns ns;
        std::size_t depth;
    };
    void bind(const xml::Event& tag, std::size_t depth);

    xml::Reader reader_;
    std::vector<Binding> bindings_;
    std::optional<std::size_t> pop_after_;  // bindings of an empty tag, dropped on the next call
};

// Decimal integer with an optional sign, blanks around it allowed; saturates at the 64-bit
// bounds; anything else (empty, fractions, units) is absent.
std::optional<std::int64_t> parse_integer(std::string_view text);

// The value of an on/off property from its w:val: absent (a bare element) or any value other
// than "0", "false", "off" and "none" is on.
bool on_off(const std::optional<std::string>& value);

}  // namespace ondrel::docs::wml::detail
