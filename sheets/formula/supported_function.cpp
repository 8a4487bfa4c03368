#include "sheets/formula/supported_function.hpp"

#include "sheets/detail/ascii.hpp"
#include "sheets/formula/context.hpp"
#include "sheets/formula/dispatcher.hpp"
#include "sheets/formula/names.hpp"

namespace ondrel::sheets::formula {

bool is_supported_function(std::string_view name) {
    const std::string upper = detail::ascii_upper_copy(strip_file_prefix(name));
    const std::string english = pt_function_to_en(upper);
    if (english == "LET" || english == "LAMBDA") return true;
    // The answer follows the dispatcher's own tables, so a catalogued function whose
    // implementation is missing is not reported as supported.
    return find_function(english) != nullptr;
}

}  // namespace ondrel::sheets::formula
