#pragma once
// The error of the XML reader and of the strict unescaping: a kind, the byte offset in the input
// where the fault lies, and a Portuguese description; message() reads "{description} (byte N)".
#include <cstddef>
#include <string>

namespace ondrel::xml {

struct XmlError {
    enum class Kind {
        UnexpectedEnd,    // the input ends inside a tag, comment, CDATA section or the like
        Malformed,        // markup that is not XML
        MismatchedEnd,    // an end tag that does not close the open element
        UnmatchedEnd,     // an end tag with no open element
        TooDeep,          // nesting beyond the reader's depth limit
        InvalidUtf8,      // bytes that are not UTF-8
        BadReference,     // strict unescaping: an entity or character reference it cannot resolve
    };

    Kind kind;
    std::size_t offset = 0;
    std::string description;

    std::string message() const;
    bool operator==(const XmlError&) const = default;
};

}  // namespace ondrel::xml
