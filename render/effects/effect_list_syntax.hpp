#pragma once
// The syntax pass of the image-effect list reader: one scan of the JSON text that finds the first
// syntax fault (or a 128th level of nesting) and words it as that reader does. The typed reading
// runs separately; whichever fault stands first in the text is the one reported.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::render {

struct TextPosition {
    std::size_t line = 1;    // from 1
    std::size_t column = 0;  // code points before the position on its line, plus 1
    auto operator<=>(const TextPosition&) const = default;
};

struct SyntaxFault {
    std::string message;  // without the position
    TextPosition at;
};

TextPosition text_position(std::string_view text, std::size_t offset);

// Nothing when the text is one well-formed JSON value nested at most max_depth levels, with only
// white space around it.
std::optional<SyntaxFault> find_json_syntax_fault(std::string_view text, std::size_t max_depth);

}  // namespace ondrel::render
