#pragma once
// Save stages that bring word/settings.xml, the main part's page colour and the final section's
// column count and watermark header in line with the model: editing protection (with a salted,
// iterated password hash), hyphenation, even-and-odd headers, the page background and its
// display switch, the watermark and the column count.
//
// Every edit works on the parts' text and leaves what it does not own byte for byte. A new
// settings child goes before the first of its successors in the schema order of the settings
// part, so a file that already had its children in order keeps them so. Each stage hands back the
// input bytes when nothing changed; its error text names what failed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::sections {

using SettingsStageResult = Result<std::string, std::string>;

inline constexpr std::string_view kMissingDocumentText = "document.xml não encontrado no zip";

// --- settings text ---------------------------------------------------------------------------
// `element` inserted before the earliest schema successor of `name` (e.g. "<w:autoHyphenation"),
// else before the last "</w:settings>"; a self-closing root is opened. Unchanged without a root.
std::string insert_settings_child(std::string_view settings, std::string_view name, std::string_view element);
// Every exact `name` element removed, with its end tag when it has one.
std::string remove_settings_elements(std::string_view settings, std::string_view name);

// --- protection ------------------------------------------------------------------------------
inline constexpr std::size_t kProtectionSaltSize = 16;
// 16 bytes from the system's cryptographic random source; absent when it fails.
std::optional<std::string> protection_salt();
// "<w:documentProtection .../>": w:edit and w:enforcement, then raw_attrs as stored, or, with a
// new password, the kept attributes outside the hash set and the hash of the password and `salt`.
std::string document_protection_element(const DocumentProtection& protection, std::string_view salt);
std::string set_document_protection_in_settings(std::string_view settings,
                                                const std::optional<DocumentProtection>& protection,
                                                std::string_view salt);
// `salt` is used only when the protection sets a new password.
SettingsStageResult apply_document_protection(std::string_view package,
                                              const std::optional<DocumentProtection>& protection,
                                              std::string_view salt);

// --- hyphenation -----------------------------------------------------------------------------
std::string write_hyphenation_settings(std::string_view settings, const std::optional<DocumentHyphenation>& hyphenation);
SettingsStageResult apply_hyphenation_settings(std::string_view package,
                                               const std::optional<DocumentHyphenation>& hyphenation);

// --- even-and-odd headers --------------------------------------------------------------------
bool even_and_odd_headers_enabled(std::string_view package);
std::string set_even_and_odd_headers_in_settings(std::string_view settings, bool on);
SettingsStageResult set_even_and_odd_headers(std::string_view package, bool on);

// --- page background -------------------------------------------------------------------------
// Six hexadecimal digits, upper case, after trimming and dropping leading "#"; else absent.
std::optional<std::string> normalized_background_color(std::optional<std::string_view> colour);
std::string set_display_background_shape(std::string_view settings, bool on);
// The main part's colour element replaced, removed or added as the first child of the root.
std::string set_page_background_in_document(std::string_view document_xml, const std::optional<std::string>& colour);
SettingsStageResult apply_page_background(std::string_view package, const std::optional<std::string>& colour);

// --- watermark and columns -------------------------------------------------------------------
// The w:cols start tag with w:num set (inserted after a leading w:num/w:space/w:equalWidth run).
std::string set_cols_num(std::string_view tag, std::uint32_t count);
// min(columns, 3) into the body-level section; below 2 the text is unchanged.
std::string set_final_section_columns(std::string_view document_xml, std::uint32_t columns);
std::string watermark_paragraph_xml(std::string_view text, const std::optional<WatermarkStyle>& style);
// Header paragraphs holding a text path whose text names "watermark" (any case) removed.
std::string strip_watermark_paragraphs(std::string_view header);
SettingsStageResult apply_watermark_and_columns(std::string_view package, const std::optional<std::string>& watermark,
                                                const std::optional<WatermarkStyle>& style, std::uint32_t columns);

}  // namespace ondrel::docs::sections
