#pragma once
// The walk over a tree of values that the sources of trees share (the JSON tree and buffered
// MessagePack values): "the next value", stepping through arrays and maps, and views that make a
// list of buffered entries or items read as one map or array.
//
// Traits give the node type's shape: is_map, is_seq, count, element(n, i), entry(n, i) -> {key, value}.
#include "serde/source.hpp"

#include <span>
#include <utility>
#include <vector>

namespace ondrel::serde::engine {

template <class Node, class Traits>
class TreeCursor {
public:
    // The value to be read next: a node, or a view that reads as a map or an array.
    struct Cur {
        enum class Form : std::uint8_t { Value, MapView, SeqView };
        Form form = Form::Value;
        const Node* node = nullptr;
        std::span<const BufEntry> entries;
        std::span<const BufRef> items;

        bool is_node() const { return form == Form::Value; }
        bool is_map() const { return form == Form::MapView || (is_node() && Traits::is_map(*node)); }
        bool is_seq() const { return form == Form::SeqView || (is_node() && Traits::is_seq(*node)); }
        std::size_t size() const {
            return form == Form::MapView ? entries.size() : form == Form::SeqView ? items.size() : Traits::count(*node);
        }
    };

    TreeCursor() : frames_(1) {}
    explicit TreeCursor(const Node& root, bool buffered) : frames_(1) {
        frames_[0].cur.node = &root;
        frames_[0].buffered = buffered;
    }

    const Cur& current() const { return frames_.back().cur; }
    Cur take() { return frames_.back().cur; }
    bool buffered() const { return frames_.back().buffered; }
    const Node* key() const { return frames_.back().key; }

    // Moves into the map or array that `c` is.
    void enter(const Cur& c) {
        Frame f;
        f.buffered = buffered();
        f.container = c;
        f.count = c.size();
        frames_.push_back(f);
    }
    void leave() { frames_.pop_back(); }

    bool next_element() {
        Frame& f = frames_.back();
        if (f.pos >= f.count) return false;
        f.cur = Cur{};
        f.cur.node = f.container.form == Cur::Form::SeqView ? static_cast<const Node*>(f.container.items[f.pos])
                                                             : Traits::element(*f.container.node, f.pos);
        ++f.pos;
        return true;
    }

    bool next_entry() {
        Frame& f = frames_.back();
        if (f.pos >= f.count) return false;
        f.cur = Cur{};
        if (f.container.form == Cur::Form::MapView) {
            f.key = static_cast<const Node*>(f.container.entries[f.pos].key);
            f.cur.node = static_cast<const Node*>(f.container.entries[f.pos].value);
        } else {
            const auto [key, value] = Traits::entry(*f.container.node, f.pos);
            f.key = key;
            f.cur.node = value;
        }
        ++f.pos;
        return true;
    }

    // Elements of the innermost array not read yet, and its length.
    bool has_surplus() const { return frames_.back().pos < frames_.back().count; }
    std::size_t length() const { return frames_.back().count; }

    void push_value(BufRef value) {
        Cur c;
        c.node = static_cast<const Node*>(value);
        push(c);
    }
    void push_map(std::span<const BufEntry> entries) {
        Cur c;
        c.form = Cur::Form::MapView;
        c.entries = entries;
        push(c);
    }
    void push_seq(std::span<const BufRef> items) {
        Cur c;
        c.form = Cur::Form::SeqView;
        c.items = items;
        push(c);
    }
    void pop_view() {
        frames_.resize(views_.back());
        views_.pop_back();
    }

private:
    struct Frame {
        bool buffered = false;
        Cur cur;
        Cur container;
        std::size_t count = 0;
        std::size_t pos = 0;
        const Node* key = nullptr;
    };

    void push(const Cur& c) {
        views_.push_back(frames_.size());
        Frame f;
        f.buffered = true;
        f.cur = c;
        frames_.push_back(f);
    }

    std::vector<Frame> frames_;
    std::vector<std::size_t> views_;
};

}  // namespace ondrel::serde::engine
