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

}  // namespace ondrel::sheets::formula
