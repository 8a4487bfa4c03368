#pragma once
// The module to show first: from "--surface=NAME", else from the name the program was started
// under (launcher copies or links named after one application open that application), else mail.
#include <optional>
#include <string_view>

#include "src/pasta_de_dados.hpp"

namespace ondrel::app {

enum class LaunchSurface { Docs, Sheets, Slides, Mail };

std::string_view launch_surface_name(LaunchSurface surface);

// By the end of the last path component, ASCII case ignored, any trailing ".exe" removed.
std::optional<LaunchSurface> surface_from_program_name(std::string_view path);

LaunchSurface launch_surface_from_args(const ArgList& args, std::optional<std::string_view> executable_name);

// The body of the get_launch_surface command: the process arguments and the running executable.
LaunchSurface current_launch_surface(const ArgList& process_args);

}  // namespace ondrel::app
