// Out-of-line parts of the word-processor model: the comparisons of the records that hold block
// lists (Block is complete only here) and the text forms of the open enumerations.
#include "docs/model/block.hpp"
#include "docs/model/document.hpp"
#include "docs/model/enum_text.hpp"
#include "docs/model/formatting.hpp"

namespace ondrel::docs {

bool TableCell::operator==(const TableCell&) const = default;
bool TableRow::operator==(const TableRow&) const = default;
bool Table::operator==(const Table&) const = default;
bool RawXml::operator==(const RawXml&) const = default;
bool Block::operator==(const Block&) const = default;
bool HeaderFooterVariants::operator==(const HeaderFooterVariants&) const = default;
bool Document::operator==(const Document&) const = default;

template <class K>
OpenEnum<K> OpenEnum<K>::from_text(std::string_view text) {
    if (auto named = enum_from_text<K>(text)) return OpenEnum(*named);
    OpenEnum other(K::Other);
    other.other_ = std::string(text);
    return other;
}

template <class K>
std::string_view OpenEnum<K>::text() const {
    if (kind_ == K::Other) return other_;
    return to_text(kind_);
}

template class OpenEnum<BorderStyleKind>;
template class OpenEnum<ShadingPatternKind>;

}  // namespace ondrel::docs
