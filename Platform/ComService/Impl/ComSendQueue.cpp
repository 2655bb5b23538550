#include "Platform/ComService/Impl/ComSendQueue.h"

namespace Vesk {

ComSendQueue::ComSendQueue(bool open) : m_open(open) {}

bool ComSendQueue::Push(unsigned char* data, unsigned long length) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open)
        return false;
    m_entries.push_back(Entry{data, length, 0});
    return true;
}

bool ComSendQueue::Front(Entry& front) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_entries.empty())
        return false;
    front = m_entries.front();
    return true;
}

bool ComSendQueue::Advance(unsigned long bytes, Entry& done) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_entries.empty())
        return false;
    Entry& front = m_entries.front();
    front.sent += bytes;
    if (front.sent < front.length)
        return false;
    done = front;
    m_entries.pop_front();
    return true;
}

std::list<ComSendQueue::Entry> ComSendQueue::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = false;
    std::list<Entry> taken;
    taken.swap(m_entries);
    return taken;
}

void ComSendQueue::Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
}

unsigned long ComSendQueue::GetSize() const {
    std::lock_guard<std::mutex> lock(m_lock);
    unsigned long size = 0;
    for (const Entry& entry : m_entries)
        size += entry.length;
    return size;
}

unsigned long ComSendQueue::GetCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<unsigned long>(m_entries.size());
}

} // namespace Vesk
