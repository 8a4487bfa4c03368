#pragma once
// The text of a legacy binary word-processor document (.doc of the 97-2003 generation): the main
// text through the piece table of the table stream, or, when that cannot be used, the printable
// runs of the main stream; one plain paragraph per line, no formatting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::legacy_doc {

struct NotACompoundFile {
    std::string reason;
};
struct NoMainStream {};
using LegacyDocError = std::variant<NotACompoundFile, NoMainStream>;

Result<Document, LegacyDocError> import_legacy_doc_text(std::string_view bytes);

// The main text through the piece table (PlcPcd), at most `ccp_text` characters (0: no limit);
// nothing when the table or a piece lies outside its stream.
std::optional<std::u32string> piece_table_text(std::string_view word_document, std::string_view plc_pcd,
                                               std::uint32_t ccp_text);
// Lines of at least three printable ASCII characters, joined by carriage returns.
std::u32string printable_runs_text(std::string_view bytes);
// One paragraph per piece between carriage returns and cell marks, control characters removed.
std::vector<Block> legacy_text_paragraphs(std::u32string_view text);

}  // namespace ondrel::docs::legacy_doc
