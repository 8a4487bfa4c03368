#pragma once
// Formula text rewriting between the file form (OOXML: "." decimal point, "," separators,
// English names) and the display form the user types (Portuguese: "," decimal comma, ";"
// separators). The rewrites are single left-to-right scans that recognise just enough of the
// grammar (quoted strings and sheet names, array constants, call parentheses) to touch the right
// bytes. Nothing is allocated when nothing changes: the result then views the input.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::formula {

// A rewritten text, or a view of the unchanged input.
class EditedText {
public:
    static EditedText unchanged(std::string_view source) { return EditedText(source); }
    static EditedText rewritten(std::string text) { return EditedText(std::move(text)); }

    std::string_view view() const { return owned_ ? std::string_view(*owned_) : borrowed_; }
    bool changed() const { return owned_.has_value(); }
    std::string to_string() && { return owned_ ? std::move(*owned_) : std::string(borrowed_); }

private:
    explicit EditedText(std::string_view b) : borrowed_(b) {}
    explicit EditedText(std::string s) : owned_(std::move(s)) {}
    std::string_view borrowed_;
    std::optional<std::string> owned_;
};

// Builds the output lazily: the first edit copies the source read so far.
class TextEdits {
public:
    explicit TextEdits(std::string_view source) : source_(source) {}
    // Precondition: start >= the position consumed so far (edits go left to right).
    void replace_span(std::size_t start, std::size_t end, std::string_view replacement);
    EditedText finish();

private:
    std::string_view source_;
    std::size_t consumed_ = 0;
    std::optional<std::string> out_;
};

// Position just after the quote run that opens at `pos` (doubled quotes are escaped quotes); an
// unterminated run ends at the end of the text.
std::size_t skip_quoted(std::string_view text, std::size_t pos, char quote);

// Position just after the "]" that closes the bracket opening at `open` ("[" counts +1, "]"
// -1; an apostrophe steps over the character after it), or none when the text ends first.
std::optional<std::size_t> matching_bracket(std::string_view text, std::size_t open);

// Whether the byte at `pos` stands between the digits of a plain decimal number ("1,5", "(1,5)",
// "-1,5%"), not inside a reference ("A1,5"), an exponent form or a list of numbers ("1,2,3").
bool is_decimal_separator(std::string_view text, std::size_t pos);

// File form to display form: English names, booleans, error literals and table items to their
// Portuguese forms, "," separators to ";", then decimal points to commas.
EditedText formula_to_pt_br(std::string_view text);
// Display form to file form: decimal commas to points (see decimal_commas_to_points), then
// Portuguese to English, ";" separators to ",", then CR LF and lone CR line breaks to LF.
EditedText formula_to_en(std::string_view text, bool argument_commas);
// The vocabulary and separator rewrite of either direction, without the decimal separators.
EditedText translate_formula_text(std::string_view text, bool to_english);

// "," to "." where it is a decimal comma. With `argument_commas` and no ";" outside braces and
// quotes, a comma directly inside a function call's parentheses stays an argument separator.
EditedText decimal_commas_to_points(std::string_view text, bool argument_commas);
// "." to "," where it is a decimal point.
EditedText decimal_points_to_commas(std::string_view text);

}  // namespace ondrel::sheets::formula
