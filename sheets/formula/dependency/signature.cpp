#include "sheets/formula/dependency/signature.hpp"

#include "sheets/formula/estruturadas.hpp"

namespace ondrel::sheets::formula::dependency {

std::uint64_t sheet_formula_signature(const std::vector<Row>& rows, std::uint64_t& visited) {
    hash::SipHasher13 h;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].formula) {
                h.write_u64(r);
                h.write_u64(c);
                h.write_text(*cells[c].formula);
            }
            if (const auto& array = cells[c].array_formula()) {
                h.write_u8(0xA5);
                h.write_u64(r);
                h.write_u64(c);
                h.write_text(array->range);
            }
        }
        visited += cells.size();
    }
    return h.finish();
}

void hash_defined_names(const std::vector<NamedRange>& names, hash::SipHasher13& hasher) {
    for (const NamedRange& n : names) {
        hasher.write_text(n.name);
        hasher.write_text(n.range);
        if (!n.local_sheet_id) {
            hasher.write_u64(0);
            continue;
        }
        hasher.write_u64(1);
        const std::uint32_t id = *n.local_sheet_id;
        for (int i = 0; i < 4; ++i) hasher.write_u8(static_cast<std::uint8_t>(id >> (8 * i)));
    }
}

std::uint64_t combine_workbook_signature(const std::vector<Sheet>& sheets, const std::vector<std::uint64_t>& sheet_hashes,
                                         std::uint64_t names_hash) {
    hash::SipHasher13 h;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        h.write_text(sheets[i].name);
        h.write_u64(sheet_hashes[i]);
        h.write_u8(0xFF);
    }
    h.write_u64(names_hash);
    h.write_u64(workbook_fingerprint(sheets));
    return h.finish();
}

std::uint64_t compute_workbook_signature(const Workbook& workbook) {
    std::uint64_t visited = 0;
    std::vector<std::uint64_t> hashes;
    hashes.reserve(workbook.sheets.size());
    for (const Sheet& s : workbook.sheets) hashes.push_back(sheet_formula_signature(s.rows.get(), visited));
    hash::SipHasher13 names;
    hash_defined_names(*workbook.named_ranges, names);
    return combine_workbook_signature(workbook.sheets, hashes, names.finish());
}

std::uint64_t taint_key(const std::vector<Sheet>& sheets) {
    hash::SipHasher13 h;
    for (const Sheet& s : sheets) {
        h.write_text(s.name);
        h.write_u8(s.rows_loaded ? 0 : 1);
        h.write_u8(0x5A);
    }
    const std::uint64_t key = h.finish();
    return key == 0 ? 1 : key;
}

}  // namespace ondrel::sheets::formula::dependency
