#pragma once

#include <list>
#include <mutex>

namespace Vesk {

// The arrays a session was given to send, in order, with the bytes of each already sent; the arrays stay their
// senders'. The service's callers push and count on their threads, the transport's thread advances the front and
// takes everything at a close; every call takes the queue's own lock.
class ComSendQueue {
public:
    struct Entry {
        unsigned char* data;
        unsigned long length;
        unsigned long sent;
    };

    // A closed queue refuses arrays until it is opened.
    explicit ComSendQueue(bool open);

    // Appends the array; false, and nothing kept, while the queue is closed.
    bool Push(unsigned char* data, unsigned long length);
    // The front entry; false when there is none.
    bool Front(Entry& front) const;
    // Counts bytes of the front entry as sent; when it has gone out whole, removes it into done and returns true.
    bool Advance(unsigned long bytes, Entry& done);
    // Takes every entry and refuses arrays from now on, in one step: an array is either taken here or refused.
    std::list<Entry> Close();
    void Open();

    // The sum of the lengths, the entry being sent included, and the number of entries.
    unsigned long GetSize() const;
    unsigned long GetCount() const;

private:
    mutable std::mutex m_lock;
    std::list<Entry> m_entries;
    bool m_open;
};

} // namespace Vesk
