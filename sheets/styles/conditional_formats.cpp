#include "sheets/styles/conditional_formats.hpp"

#include "sheets/styles/dxf.hpp"

namespace ondrel::sheets::styles {

std::vector<ConditionalFormatRule> resolve_conditional_formats(const std::vector<RawCfRule>& raw,
                                                               const std::vector<RawDxf>& dxf_records) {
    std::vector<ConditionalFormatRule> out;
    out.reserve(raw.size());
    for (const RawCfRule& r : raw) {
        ConditionalFormatRule rule = r.rule;
        std::visit(
            [&](auto& kind) {
                if constexpr (requires { kind.format; }) kind.format = dxf_format_at(r.dxf_id, dxf_records);
            },
            rule.kind);
        out.push_back(std::move(rule));
    }
    return out;
}

}  // namespace ondrel::sheets::styles
