#pragma once
// The operating system's text for an errno value, with the number, as error messages show it:
// "No such file or directory (os error 2)".
#include <string>

namespace ondrel {

std::string os_error_text(int errnum);

}  // namespace ondrel
