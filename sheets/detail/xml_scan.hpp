#pragma once
// The loop every forward scan of a spreadsheet part runs: events of the pull reader, end tags
// checked against their start tags, attribute and text bytes left for the caller to decode (a
// value that is not UTF-8 is the caller's "absent", not a reader error).
#include "core/xml/reader.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

enum class ScanStep { go_on, stop };

// Calls step(event) for every event before the end of input, until it returns stop. False when
// the reader failed before that.
template <class Step>
bool scan_xml(std::string_view text, Step step) {
    xml::Reader reader(text, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev) return false;
        if (ev->kind == xml::EventKind::EndOfInput) return true;
        if (step(*ev) == ScanStep::stop) return true;
    }
}

// As scan_xml, with the reader's error when it failed.
template <class Step>
std::optional<xml::XmlError> scan_xml_for_error(std::string_view text, Step step) {
    xml::Reader reader(text, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::move(ev.error());
        if (ev->kind == xml::EventKind::EndOfInput) return std::nullopt;
        if (step(*ev) == ScanStep::stop) return std::nullopt;
    }
}

// How the part readers' messages cite the pull reader: "{name} {what}: {error}".
inline std::string xml_reader_message(std::string_view what, const xml::XmlError& error) {
    return "leitor XML " + std::string(what) + ": " + error.message();
}

inline bool is_start(const xml::Event& ev) {
    return ev.kind == xml::EventKind::StartTag || ev.kind == xml::EventKind::EmptyTag;
}

}  // namespace ondrel::sheets::detail
