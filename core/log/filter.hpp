#pragma once
// Which events reach the log file. A filter is a comma-separated list of directives, each either a
// bare level ("info": every target) or a target with a level ("ondrel_storage=debug": that target
// and the targets below it, "ondrel_storage::migracoes" included, "ondrel_storage2" not). A target
// alone means every level of it. Levels: trace, debug, info, warn, error, off (any case). The most
// specific directive (longest target) decides; of two equal ones, the later. With no matching
// directive the event is dropped.
//
// The default keeps the SQL migration runner's routine messages out: "info,refinery_core=warn".
// ONDREL_LOG replaces it entirely when it is set and every directive in it parses.
#include "core/log/log.hpp"
#include "core/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ondrel::log {

inline constexpr std::string_view kDefaultFilter = "info,refinery_core=warn";
inline constexpr const char* kFilterVariable = "ONDREL_LOG";

class Filter {
public:
    static Result<Filter, TextError> parse(std::string_view directives);
    static Filter default_filter();
    // From ONDREL_LOG when set, not blank, valid UTF-8 and valid throughout; else the default.
    static Filter from_environment();

    bool enabled(Level level, std::string_view target) const;
    Level max_level() const;  // the most verbose level any directive allows

private:
    struct Directive {
        std::string target;  // empty: every target
        Level level;
    };
    std::vector<Directive> directives_;  // most specific first
};

}  // namespace ondrel::log
