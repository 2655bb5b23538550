#pragma once

#include "Frameworks/Common/HeapDeleteFunctor.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Vesk {

// A standard container of pointers to records it owns (list, deque, or map to pointers), as the records handed
// across the engine's interfaces keep them. It is the container itself, so holders fill it with push_back(new Record)
// or map[key] = new Record and read it as usual; whatever it holds when it is destroyed or freed is deleted (null
// pointers are passed over). Not copyable: a record has one owner. An object belongs to one thread at a time.
template <class Container> class OwnedRecords : public Container {
public:
    OwnedRecords() = default;
    ~OwnedRecords() { Free(); }
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;

    // Deletes every record and empties the container.
    void Free() {
        for (auto& item : *this)
            HeapDeleteFunctor()(Record(item));
        Container::clear();
    }

    // Appends a record to a list or a queue; the record stays with the caller until it is held.
    template <class T> void Append(std::unique_ptr<T> record) {
        Container::push_back(record.get());
        record.release();
    }

    // Appends a new copy of every non-null record of a list or a queue to to; to keeps what it held.
    void AppendCopiesTo(OwnedRecords& to) const {
        for (const auto* record : *this) {
            if (record)
                to.Append(std::make_unique<std::remove_cv_t<std::remove_pointer_t<decltype(record)>>>(*record));
        }
    }

    // Puts a map entry under key, freeing the record it replaces.
    template <class Key, class T> void Replace(const Key& key, std::unique_ptr<T> record) {
        auto found = Container::find(key);
        if (found == Container::end()) {
            Container::emplace(key, record.get());
        } else {
            HeapDeleteFunctor()(found->second);
            found->second = record.get();
        }
        record.release();
    }

private:
    template <class Item> static auto Record(Item& item) {
        if constexpr (std::is_pointer_v<std::decay_t<Item>>)
            return item;
        else
            return item.second;
    }
};

} // namespace Vesk
