#include "src/commands/fidelity_answer.hpp"

namespace ondrel::app::commands {

serde::Json fidelity_warnings_answer(const std::vector<FidelityWarning>& warnings) {
    serde::Json list = serde::Json::array();
    for (const FidelityWarning& warning : warnings) {
        serde::Json item = serde::Json::object_as_written();
        item.push_member("kind", warning.kind);
        item.push_member("detail", warning.detail);
        if (warning.location) item.push_member("location", *warning.location);
        list.push_back(std::move(item));
    }
    serde::Json answer = serde::Json::object_as_written();
    answer.push_member("warnings", std::move(list));
    return answer;
}

}  // namespace ondrel::app::commands
