#include "sheets/writer/relationships_xml.hpp"

namespace ondrel::sheets::writer {

namespace {

constexpr std::string_view kOpen =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
constexpr std::string_view kClose = "</Relationships>";

}  // namespace

std::string wrap_relationships_xml(std::string_view body) {
    std::string out;
    out.reserve(kXmlProlog.size() + kOpen.size() + body.size() + kClose.size());
    out.append(kXmlProlog).append(kOpen).append(body).append(kClose);
    return out;
}

std::string write_relationships_xml(std::span<const RelationshipRecord> records) {
    std::string body;
    for (const RelationshipRecord& r : records) {
        body.append("<Relationship Id=\"").append(r.id);
        body.append("\" Type=\"").append(r.rel_type);
        body.append("\" Target=\"").append(r.target).append("\"/>");
    }
    return wrap_relationships_xml(body);
}

}  // namespace ondrel::sheets::writer
