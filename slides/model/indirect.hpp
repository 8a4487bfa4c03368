#pragma once
// A heap-held value with value semantics: copies deep-copy, equality compares the held values.
// The model needs it where a record holds a record of its own type (text body properties that
// inherit another set of body properties); std::optional<Indirect<T>> is then "maybe one more".
#include <memory>
#include <utility>

namespace ondrel::slides {

template <class T>
class Indirect {
public:
    Indirect() : value_(std::make_unique<T>()) {}
    Indirect(T value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit on purpose
    Indirect(const Indirect& other) : value_(std::make_unique<T>(*other)) {}
    // Moving leaves the source without a value; it may only be assigned to or destroyed.
    Indirect(Indirect&&) noexcept = default;
    Indirect& operator=(const Indirect& other) {
        if (this != &other) value_ = std::make_unique<T>(*other);
        return *this;
    }
    Indirect& operator=(Indirect&&) noexcept = default;
    ~Indirect() = default;

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

    friend bool operator==(const Indirect& a, const Indirect& b) { return *a == *b; }

private:
    std::unique_ptr<T> value_;
};

}  // namespace ondrel::slides
