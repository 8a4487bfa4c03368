#include "platform/host.hpp"

namespace ondrel::platform {

std::string command_not_found_error(std::string_view command) {
    return "comando desconhecido: " + std::string(command);
}

}  // namespace ondrel::platform
