#include "core/os_error.hpp"

#include <fmt/format.h>

#include <system_error>

namespace ondrel {

std::string os_error_text(int errnum) {
    return fmt::format("{} (os error {})", std::system_category().message(errnum), errnum);
}

}  // namespace ondrel
