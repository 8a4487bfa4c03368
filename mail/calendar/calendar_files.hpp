#pragma once
// .ics files on disk: reading a file into events and writing events to a file, with the error
// texts the calendar commands answer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "mail/calendar/event.hpp"

namespace ondrel::mail::calendar {

// Calendar files past this size are refused unread: the whole text and its events are held in
// memory at once.
inline constexpr std::uint64_t kMaxIcsFileBytes = 128ull << 20;

// Reads the file, repairs foreign bytes to U+FFFD and returns its events. Fails only on access:
// "falha ao ler {path}: {error}", the path as given.
Result<std::vector<CalendarEvent>, std::string> import_ics_file(std::string_view path);

// Writes the events as one calendar, replacing the file whole (never truncated and rewritten in
// place). Refuses, before writing anything, an event with a line break in a value that is written
// unescaped. Failures: "falha ao escrever {path}: {error}" or the refusal text.
Result<std::size_t, std::string> export_ics_file(std::string_view path, std::span<const CalendarEvent> events);

// "evento inválido: o campo {campo} contém quebra de linha" for the first value the writer puts
// out unescaped (UID, addresses, names, roles, CLASS, TRANSP, STATUS, zone names, rule parts)
// holding CR or LF, or for a kept line holding LF (the writer drops a stray CR of a kept line): such a value would end its line and start one of the sender's choosing.
std::optional<std::string> event_line_break_error(const CalendarEvent& event);

}  // namespace ondrel::mail::calendar
