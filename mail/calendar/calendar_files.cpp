#include "mail/calendar/calendar_files.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>

#include "core/fs/atomic_write.hpp"
#include "core/fs/file_robustness.hpp"
#include "core/os_error.hpp"
#include "core/text/utf8.hpp"
#include "mail/calendar/ical_reader.hpp"
#include "mail/calendar/ical_writer.hpp"

namespace ondrel::mail::calendar {
namespace {

std::string read_failure(std::string_view path, std::string_view error) {
    return "falha ao ler " + std::string(path) + ": " + std::string(error);
}

std::string too_large(std::uint64_t bytes) {
    const auto megabytes = [](std::uint64_t n) { return (n + (1u << 19)) >> 20; };
    return fs::FileRobustnessError(fs::FileRobustnessError::TooLarge{megabytes(bytes), megabytes(kMaxIcsFileBytes)})
        .message();
}

Result<std::string, std::string> read_whole_file(std::string_view path) {
    const std::string file(path);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(read_failure(path, os_error_text(errno)));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kMaxIcsFileBytes) {
        ::close(fd);
        return std::unexpected(read_failure(path, too_large(static_cast<std::uint64_t>(info.st_size))));
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return std::unexpected(read_failure(path, os_error_text(error)));
        }
        if (n == 0) break;
        // The size checked above does not bind a file that grows, nor a pipe or device.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxIcsFileBytes) {
            ::close(fd);
            return std::unexpected(read_failure(path, too_large(bytes.size() + static_cast<std::size_t>(n))));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool has_line_break(const std::string& text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool has_optional_line_break(const std::optional<std::string>& text) { return text && has_line_break(*text); }

std::optional<std::string> attendee_line_break(const Attendee& attendee, std::string_view field) {
    if (has_line_break(attendee.email)) return std::string(field) + ".email";
    if (has_optional_line_break(attendee.cn)) return std::string(field) + ".cn";
    if (has_optional_line_break(attendee.role)) return std::string(field) + ".role";
    return std::nullopt;
}

std::optional<std::string> line_break_field(const CalendarEvent& event) {
    if (has_line_break(event.uid)) return "uid";
    if (event.organizer) {
        if (auto field = attendee_line_break(*event.organizer, "organizer")) return field;
    }
    for (const Attendee& attendee : event.attendees) {
        if (auto field = attendee_line_break(attendee, "attendees")) return field;
    }
    if (has_line_break(event.class_)) return "class";
    if (has_line_break(event.transp)) return "transp";
    if (has_line_break(event.status)) return "status";
    if (has_optional_line_break(event.start_tzid)) return "start_tzid";
    if (has_optional_line_break(event.end_tzid)) return "end_tzid";
    if (has_optional_line_break(event.recurrence_id_tzid)) return "recurrence_id_tzid";
    if (has_optional_line_break(event.method)) return "method";
    for (const std::string& raw : event.raw_lines) {
        if (raw.find('\n') != std::string::npos) return "raw_lines";
    }
    if (event.recurrence) {
        for (const std::string& part : event.recurrence->raw_extra) {
            if (has_line_break(part)) return "recurrence.raw_extra";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> event_line_break_error(const CalendarEvent& event) {
    const auto field = line_break_field(event);
    if (!field) return std::nullopt;
    return "evento inválido: o campo " + *field + " contém quebra de linha";
}

Result<std::vector<CalendarEvent>, std::string> import_ics_file(std::string_view path) {
    auto bytes = read_whole_file(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (text::is_valid_utf8(*bytes)) return parse_ics_events(*bytes);
    return parse_ics_events(text::to_utf8_lossy(*bytes));
}

Result<std::size_t, std::string> export_ics_file(std::string_view path, std::span<const CalendarEvent> events) {
    for (const CalendarEvent& event : events) {
        if (auto error = event_line_break_error(event)) return std::unexpected(std::move(*error));
    }
    const std::string text = write_vcalendar(events);
    const auto written = fs::write_file_atomically(std::filesystem::path{std::string(path)}, text);
    if (!written) {
        // The system's own words, not the message naming the temporary file beside the target.
        const auto* io = std::get_if<fs::FileRobustnessError::Io>(&written.error().value());
        return std::unexpected("falha ao escrever " + std::string(path) + ": " +
                               (io ? io->message : written.error().message()));
    }
    return events.size();
}

}  // namespace ondrel::mail::calendar
