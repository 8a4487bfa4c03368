#pragma once
// The package reader: a WordprocessingML package (.docx, .docm, .dotx, .dotm) into the
// object-model tree. It finds the main part through _rels/.rels, the numbering and styles parts
// through the main part's relationships, and the default, first-page and even-page headers and
// footers through the body's own section properties.
//
// Only the package itself and the main part can fail the read. A numbering, styles, header or
// footer part that is missing or not well-formed leaves its piece empty (with a warning in the
// log).
// Tables and content controls nested deeper than the reader follows are skipped, counted in
// skipped_nested and reported to the fidelity report.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/wml/model.hpp"

namespace ondrel::docs::wml {

class ReadError {
public:
    enum class Kind : std::uint8_t { NotAPackage, NoMainPart, MainPartNotWellFormed };

    ReadError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
    Kind kind() const { return kind_; }
    // "o arquivo não é um pacote OOXML: {zip}", "o pacote não tem part principal de documento
    // ({detail})", "a part principal {name} não é XML bem-formado: {xml}".
    std::string message() const;

private:
    Kind kind_;
    std::string detail_;
};

struct WordPackage {
    std::string main_part;  // e.g. "word/document.xml"
    std::vector<Relationship> main_relationships;
    Body body;
    Numbering numbering;
    // The styles part's definitions, in file order (empty when the package has none).
    std::vector<Style> styles;
    // Indexed by HeaderFooterType: the part the last section shows for that kind (its own, else
    // the nearest earlier section's), read.
    std::array<std::optional<HeaderFooter>, 3> headers;
    std::array<std::optional<HeaderFooter>, 3> footers;
    // Tables, content controls and inline wrappers skipped for nesting too deep, in all parts.
    std::uint64_t skipped_nested = 0;

    // The main part's hyperlink relationships, in file order.
    std::vector<Relationship> hyperlink_relationships() const;
    const std::optional<HeaderFooter>& header(HeaderFooterType type) const {
        return headers[static_cast<std::size_t>(type)];
    }
    const std::optional<HeaderFooter>& footer(HeaderFooterType type) const {
        return footers[static_cast<std::size_t>(type)];
    }
};

Result<WordPackage, ReadError> read_package(std::string_view bytes);

// The package path a relationship target names, from the part that declares it: relative
// targets resolve against that part's folder, "." and ".." steps are applied, %XX escapes are
// decoded, and an absolute target ("/word/x.xml") drops its leading "/".
std::string resolve_target(std::string_view source_part, std::string_view target);

}  // namespace ondrel::docs::wml
