#pragma once
// The text of a sheet's threaded comments part and of the workbook's persons part. Every comment
// or person unchanged since the open is written back as the element it was read from, under the
// opened part's root tag, so that what the model does not hold of them survives; only new or
// changed entries are written from the model.
#include "sheets/model/table_comment.hpp"
#include "sheets/threaded_comments.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::sheets::xml_postprocess {

struct OpenedThreadedComment {
    ThreadedComment comment;
    std::string xml;  // the whole `threadedComment` element as read
};

std::string write_threaded_comments_xml(std::span<const ThreadedComment* const> comments,
                                        std::span<const OpenedThreadedComment> opened,
                                        const std::optional<std::string>& opened_root);

std::string write_persons_xml(std::span<const Person> persons, std::span<const PersonElement> opened,
                              const std::optional<std::string>& opened_root);

}  // namespace ondrel::sheets::xml_postprocess
