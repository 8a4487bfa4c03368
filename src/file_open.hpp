#pragma once
// Documents named on the command line (a double click on an associated file, "Open with", a drag
// onto the executable). They are collected before the application is built and handed to the
// front end once, when it asks with take_pending_open_files; nothing is pushed at start-up.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/document_module.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app {

struct PendingOpenFile {
    std::string path;    // the argument unchanged (not made absolute, not normalised)
    std::string module;  // "docs", "sheets", "slides" or "welcome"
    bool operator==(const PendingOpenFile&) const = default;
};

// Managed state, registered by the application entry.
class PendingOpenFiles {
public:
    explicit PendingOpenFiles(std::vector<PendingOpenFile> files = {}) : files_(std::move(files)) {}
    std::size_t count() const;
    // All entries, in command-line order; the list is left empty.
    std::vector<PendingOpenFile> take();

private:
    mutable std::mutex mutex_;
    std::vector<PendingOpenFile> files_;
};

// An option ("-..."), a path that cannot be examined (links followed) or a folder is skipped.
std::optional<PendingOpenFile> pending_file_from_arg(const std::string& arg);

// From the raw process arguments after the first (without the portable flag that the marker adds).
std::vector<PendingOpenFile> collect_pending_open_files(const ArgList& process_args);

}  // namespace ondrel::app
