#pragma once
// Optional and non-breaking hyphens between the two forms they take. The model keeps them as
// characters in run text (U+00AD, U+2011); WordprocessingML writes them as the run elements
// w:softHyphen and w:noBreakHyphen. On save the characters in w:t and w:delText become elements;
// on open the elements become w:t text the structured read sees. Both rewrite part XML as text,
// leaving every byte they do not own as it was.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/zip/zip_error.hpp"

namespace ondrel::docs {

class SoftHyphenError {
public:
    explicit SoftHyphenError(zip::ZipError error) : error_(std::move(error)) {}
    // "falha de zip writer/reader no post-process de soft hyphen: {zip}"
    std::string message() const;

private:
    zip::ZipError error_;
};

// The text with each hyphen character inside w:t and w:delText split out as its element; nothing
// when there was none.
std::optional<std::string> hyphen_text_to_elements(std::string_view xml);
// The text with each hyphen element as <w:t xml:space="preserve">&#xAD;</w:t> (or &#x2011;);
// nothing when none was replaced.
std::optional<std::string> hyphen_elements_to_text(std::string_view xml);

// The save pass over every XML part under word/ except relationship parts: the new package, or
// the input when no part held a hyphen character.
Result<std::string, SoftHyphenError> soft_hyphen_pass(std::string_view package);
// The same pass over those of the parts that `also` selects.
Result<std::string, SoftHyphenError> soft_hyphen_pass(std::string_view package,
                                                      const std::function<bool(std::string_view)>& also);
// The package the structured read takes: present only when a part held a hyphen element. A
// package that cannot be rebuilt is logged and read as it is.
std::optional<std::string> materialize_hyphen_elements(std::string_view package);

}  // namespace ondrel::docs
