#pragma once
// The plain-text rendering of an HTML body, wrapped at 80 columns: what the message view and the
// search index show for mail that came without a text part. Never fails: a converter failure gives
// the empty text and a warning under `ondrel_mail::body_index`.
#include <string>
#include <string_view>

namespace ondrel::mail {

inline constexpr std::size_t kHtmlTextWrapColumns = 80;

std::string html_to_text(std::string_view html);

}  // namespace ondrel::mail
