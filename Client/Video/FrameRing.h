#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// The waiting frames of one channel of a frame queue, oldest first: a ring that grows by doubling and never shrinks,
// so that a queue in its steady state allocates nothing per frame. Its owner guards it.
template <class T> class FrameRing {
public:
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    T& front() { return items[head]; }
    const T& front() const { return items[head]; }

    void push_back(T item) {
        if (count == capacity)
            grow();
        items[(head + count) % capacity] = std::move(item);
        ++count;
    }
    // Puts an item back before the first.
    void push_front(T item) {
        if (count == capacity)
            grow();
        head = (head + capacity - 1) % capacity;
        items[head] = std::move(item);
        ++count;
    }
    void pop_front() {
        head = (head + 1) % capacity;
        --count;
    }
    // Hands every item to `take`, oldest first, and empties the ring.
    template <class Take> void drain(Take take) {
        for (; count > 0; pop_front())
            take(items[head]);
        head = 0;
    }

private:
    void grow() {
        const size_t larger = capacity == 0 ? kFirstCapacity : capacity * 2;
        auto fresh = std::make_unique<T[]>(larger);
        for (size_t i = 0; i < count; ++i)
            fresh[i] = std::move(items[(head + i) % capacity]);
        items = std::move(fresh);
        capacity = larger;
        head = 0;
    }

    static constexpr size_t kFirstCapacity = 32; // about a second of one camera
    std::unique_ptr<T[]> items;
    size_t capacity = 0;
    size_t head = 0;
    size_t count = 0;
};
