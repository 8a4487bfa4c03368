#pragma once
// The text of one log line:
//   2026-12-15T23:44:06.123456Z  INFO ondrel_lib::jump_list: mensagem campo=valor outro="com espaço"
// UTC time with microseconds, the level right-aligned in five columns, the target and a colon,
// the message, then the fields. A text value is written as it is unless it is empty or holds
// white space, a quote, '=', '\' or a control character; then it is quoted with escapes, so a
// value can never forge a line of its own.
#include "core/log/log.hpp"
#include "core/time/civil.hpp"

#include <span>
#include <string>
#include <string_view>

namespace ondrel::log {

void append_line(std::string& out, time::UtcTime time, Level level, std::string_view target,
                 std::string_view message, std::span<const Field> fields);

std::string_view level_text(Level level);  // "TRACE", "DEBUG", " INFO", " WARN", "ERROR"

}  // namespace ondrel::log
