#include "platform/host.hpp"

#include "core/text/quoted.hpp"

namespace ondrel::platform {

std::string command_not_found_error(std::string_view command) {
    return "comando desconhecido: " + text::quoted_excerpt(command);
}

}  // namespace ondrel::platform
