#include "core/log/filter.hpp"

#include "core/text/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace ondrel::log {
namespace {

std::optional<Level> parse_level(std::string_view text) {
    struct Name {
        std::string_view name;
        Level level;
    };
    static constexpr Name kNames[] = {{"off", Level::Off},   {"error", Level::Error},
                                      {"warn", Level::Warn}, {"info", Level::Info},
                                      {"debug", Level::Debug}, {"trace", Level::Trace}};
    for (const Name& n : kNames) {
        if (text.size() == n.name.size() &&
            std::equal(text.begin(), text.end(), n.name.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
            })) {
            return n.level;
        }
    }
    return std::nullopt;
}

// Module paths: letters, digits, '_', '-', '.' and the "::" separator.
bool valid_target(std::string_view target) {
    if (target.empty()) return false;
    return std::all_of(target.begin(), target.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':';
    });
}

// "a::b" covers "a::b" and "a::b::c", not "a::bc".
bool covers(std::string_view directive, std::string_view target) {
    if (!target.starts_with(directive)) return false;
    return target.size() == directive.size() || target.substr(directive.size()).starts_with("::");
}

}  // namespace

Result<Filter, TextError> Filter::parse(std::string_view directives) {
    Filter filter;
    std::size_t start = 0;
    while (start <= directives.size()) {
        std::size_t end = directives.find(',', start);
        if (end == std::string_view::npos) end = directives.size();
        const std::string_view directive = text::trim(directives.substr(start, end - start));
        start = end + 1;
        if (directive.empty()) continue;

        const std::size_t eq = directive.find('=');
        if (eq == std::string_view::npos) {
            if (auto level = parse_level(directive)) {
                filter.directives_.push_back({"", *level});
            } else if (valid_target(directive)) {
                filter.directives_.push_back({std::string(directive), Level::Trace});
            } else {
                return fail(fmt::format("diretiva de log inválida: \"{}\"", directive));
            }
            continue;
        }
        const std::string_view target = text::trim(directive.substr(0, eq));
        const auto level = parse_level(text::trim(directive.substr(eq + 1)));
        if (!valid_target(target) || !level) {
            return fail(fmt::format("diretiva de log inválida: \"{}\"", directive));
        }
        filter.directives_.push_back({std::string(target), *level});
    }
    // Most specific first; stable_sort after reversing keeps the later of two equal targets first.
    std::reverse(filter.directives_.begin(), filter.directives_.end());
    std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                     [](const Directive& a, const Directive& b) {
                         return a.target.size() > b.target.size();
                     });
    return filter;
}

Filter Filter::default_filter() { return *parse(kDefaultFilter); }

Filter Filter::from_environment() {
    const char* value = std::getenv(kFilterVariable);
    // An empty variable counts as unset: it would otherwise silence everything.
    if (value == nullptr || !text::is_valid_utf8(value) || text::trim(value).empty()) {
        return default_filter();
    }
    auto parsed = parse(value);
    return parsed ? std::move(*parsed) : default_filter();
}

bool Filter::enabled(Level level, std::string_view target) const {
    for (const Directive& d : directives_) {
        if (d.target.empty() || covers(d.target, target)) return level <= d.level;
    }
    return false;
}

Level Filter::max_level() const {
    Level max = Level::Off;
    for (const Directive& d : directives_) max = std::max(max, d.level);
    return max;
}

}  // namespace ondrel::log
