#pragma once

#include <utility>

#include "core/base/OutOfLine.h"

namespace qm {

// A value that is mostly left at its default, kept out of line: holders that never change it
// share one static default and cost one pointer. Copies share the block; edit() gives a holder its
// own copy before it is changed. Equal as values: no block reads and compares as T{}.
template <class T>
class OutOfLineOrDefault {
public:
    OutOfLineOrDefault() = default;
    // Keeps a block only when the value differs from the default.
    explicit OutOfLineOrDefault(T value) {
        if (value != T{}) block_ = std::move(value);
    }

    const T& get() const { return block_ ? *block_ : none(); }
    // The value to change, made on the first change and copied first while others share it.
    T& edit() {
        if (!block_) block_ = T{};
        return block_.edit();
    }

    bool operator==(const OutOfLineOrDefault& other) const { return &get() == &other.get() || get() == other.get(); }

private:
    static const T& none() {
        static const T value{};
        return value;
    }

    OutOfLine<T> block_;
};

}  // namespace qm
