#pragma once
// What a workbook keeps of its source package that the model does not own (themes, media, the
// VBA project, external links, drawings the model does not read, ...), carried from open to save
// so that a saved file loses as little as possible. Never part of the JSON form.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ondrel::sheets {

using Bytes = std::vector<std::uint8_t>;

// The bytes of one kept part, shared by every copy of the workbook that holds them (the live
// workbook, its opening snapshot, a reconciled copy): a picture of the file exists once in memory
// however many copies are made. The bytes never change; a new content replaces the buffer.
//
// A part taken from the opened package may be deferred: it stays compressed in the package until
// something first asks for its bytes (a save, a copy of the sheet that owns it), so an open does
// not inflate every picture of the file before showing it. The first use, from any copy and any
// thread, inflates it once for all of them.
class SharedBytes {
public:
    using Loader = std::function<Bytes()>;

    SharedBytes() : state_(std::make_shared<State>(Bytes{})) {}
    SharedBytes(Bytes bytes) : state_(std::make_shared<State>(std::move(bytes))) {}  // NOLINT: implicit

    // Bytes made by `load` on first use; `expected_size` stands for them until then.
    static SharedBytes deferred(Loader load, std::size_t expected_size) {
        SharedBytes out;
        out.state_ = std::make_shared<State>(std::move(load), expected_size);
        return out;
    }

    const Bytes& get() const { return state_->bytes(); }
    operator const Bytes&() const { return get(); }  // NOLINT: implicit
    const std::uint8_t* data() const { return get().data(); }
    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    Bytes::const_iterator begin() const { return get().begin(); }
    Bytes::const_iterator end() const { return get().end(); }

    // Whether the bytes are in memory (a deferred part not yet used is not).
    bool loaded() const { return state_->loaded(); }
    // The memory the bytes take, or will take once a deferred part is used; never loads them.
    std::size_t footprint() const { return state_->footprint(); }

    bool same_buffer(const SharedBytes& other) const { return state_ == other.state_; }
    bool operator==(const SharedBytes& other) const { return same_buffer(other) || get() == other.get(); }
    bool operator==(const Bytes& other) const { return get() == other; }

private:
    class State {
    public:
        explicit State(Bytes bytes) : bytes_(std::move(bytes)), ready_(true) {}
        State(Loader load, std::size_t expected_size) : load_(std::move(load)), expected_size_(expected_size) {}

        const Bytes& bytes() {
            if (ready_.load(std::memory_order_acquire)) return bytes_;
            const std::lock_guard lock(mutex_);
            if (!ready_.load(std::memory_order_relaxed)) {
                bytes_ = load_();
                load_ = nullptr;  // lets go of the package it read from
                ready_.store(true, std::memory_order_release);
            }
            return bytes_;
        }
        bool loaded() const { return ready_.load(std::memory_order_acquire); }
        std::size_t footprint() const { return loaded() ? bytes_.capacity() : expected_size_; }

    private:
        Bytes bytes_;
        Loader load_;
        std::size_t expected_size_ = 0;
        std::mutex mutex_;
        std::atomic<bool> ready_{false};
    };

    std::shared_ptr<State> state_;
};

struct ChartSidePart {
    std::string file_name;  // last "/" segment of the part's path (style1.xml, colors1.xml)
    Bytes bytes;
    std::optional<std::string> content_type;
    bool operator==(const ChartSidePart&) const = default;
};

struct ChartSideParts {
    Bytes rels_xml;
    std::vector<ChartSidePart> side_parts;
    bool operator==(const ChartSideParts&) const = default;
};

// The objects of a drawing that the writer rewrites for its charts: the other anchors, kept as
// XML text to be merged into the new drawing.
struct DrawingRemnant {
    std::vector<std::pair<std::string, std::string>> root_attributes;
    std::vector<std::optional<std::string>> anchors;  // absent: a chart frame the writer supplies
    std::vector<std::string> relationships;
    bool operator==(const DrawingRemnant&) const = default;
};

// Part paths have no leading "/"; Target texts are stored as written in the relationship parts;
// sheet indices are zero-based positions in workbook order.
struct PreservedParts {
    std::vector<std::string> external_link_parts;
    std::optional<Bytes> core_xml;
    std::optional<std::string> styles_xml;
    std::unordered_map<std::string, SharedBytes> parts;
    std::unordered_map<std::string, std::string> content_types;
    std::unordered_map<std::string, std::vector<std::string>> extra_relationships;
    std::unordered_map<std::uint64_t, std::string> sheet_vml_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_printer_settings_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_drawing_targets;
    std::unordered_map<std::uint64_t, std::string> sheet_comments_targets;
    std::unordered_map<std::uint64_t, std::vector<std::string>> sheet_table_targets;
    std::unordered_map<std::string, ChartSideParts> chart_side_parts;
    std::unordered_map<std::uint64_t, DrawingRemnant> drawing_remnants;
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::int32_t, std::int32_t>>>
        legacy_comment_cells;
    bool operator==(const PreservedParts&) const = default;
};

}  // namespace ondrel::sheets
