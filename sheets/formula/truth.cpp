#include "sheets/formula/truth.hpp"
#include "sheets/detail/ascii.hpp"

namespace ondrel::sheets::formula {

std::expected<bool, ErrorValue> logical_truth(const EvalValue& value) {
    switch (value.kind()) {
        case ValueKind::Number: return value.as_number() != 0.0;
        case ValueKind::Text: {
            const std::string& t = value.as_text();
            return !t.empty() && !detail::ascii_iequals(t, "false");
        }
        case ValueKind::Bool: return value.as_bool();
        case ValueKind::Empty:
        case ValueKind::Array: return false;
        case ValueKind::Error: return std::unexpected(value.as_error());
    }
    return false;
}

std::expected<TruthCounts, ErrorValue> truth_counts(const EvalValue& value) {
    TruthCounts counts;
    if (!value.is_array()) {
        const auto truth = logical_truth(value);
        if (!truth) return std::unexpected(truth.error());
        ++(*truth ? counts.true_count : counts.false_count);
        return counts;
    }
    for (const auto& row : value.as_array()) {
        for (const EvalValue& e : row) {
            if (e.is_error()) return std::unexpected(e.as_error());
            if (!e.is_number() && !e.is_bool()) continue;
            ++(*logical_truth(e) ? counts.true_count : counts.false_count);
        }
    }
    return counts;
}

}  // namespace ondrel::sheets::formula
