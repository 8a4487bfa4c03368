#pragma once
// Charts that take their data from an external workbook get an explicit autoUpdate switch set to
// 0, so that no program refreshes them from a file the user did not choose to open. Text-level:
// nothing of the chart is re-serialised.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ondrel::time {
class Clock;
}

namespace ondrel::slides::api {

// The chart text with every externalData element naming one of `external_ids` and declaring no
// autoUpdate given `<{prefix}autoUpdate val="0"/>`; none when nothing changes.
std::optional<std::string> declare_chart_auto_update(std::string_view chart,
                                                     const std::unordered_set<std::string>& external_ids);

// Every chart part of the package patched so; the package unchanged when none needs it or the
// rewrite fails (logged).
std::string declare_linked_chart_auto_update(std::string package, const time::Clock& clock);

}  // namespace ondrel::slides::api
