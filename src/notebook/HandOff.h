#pragma once

// Hands work from one thread to another in batches. Each side sleeps until there is
// enough for it to do, so that ten thousand small items cost a few hundred wake-ups
// rather than two for each.
//
//   producer: handOff.push(item, weight) ... handOff.drain() ... handOff.close()
//   consumer: while (handOff.take(batch)) { work on batch; handOff.processed(batch); }
//
// Items the consumer is done with go back to the producer's thread and are destroyed
// there, at its next push or drain: the producer made them, and memory freed on another
// thread than the one that took it costs a lock on the allocator and leaves each side's
// heap scattered, which over a hundred thousand recipes made the whole import slower
// for every recipe more.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace notebook {

template <typename T>
class HandOff
{
public:
    // The producer waits while the queue weighs `maxWeight` or more, until it weighs
    // half of it; the consumer is woken when `batch` items wait.
    HandOff(std::size_t maxWeight, std::size_t batch) : m_maxWeight(maxWeight), m_batch(batch) {}

    // False, and the item dropped, once the consumer stopped or the hand-off was cancelled.
    bool push(T item, std::size_t weight = 1)
    {
        std::vector<std::deque<T>> spent; // destroyed after the lock is let go
        std::unique_lock lock(m_mutex);
        spent.swap(m_spent);
        if (m_weight >= m_maxWeight && !m_stopped) {
            ++m_producerWaiting;
            m_producerSide.wait(lock, [this] { return m_weight < m_maxWeight / 2 || m_stopped; });
            --m_producerWaiting;
        }
        if (m_stopped) {
            return false;
        }
        m_weight += weight;
        m_queue.push_back({std::move(item), weight});
        ++m_pushed;
        if (m_consumerWaiting && m_queue.size() >= m_batch) {
            m_consumerSide.notify_one();
        }
        return true;
    }

    // Waits until the consumer has processed every item pushed so far (or stopped).
    void drain()
    {
        std::vector<std::deque<T>> spent;
        std::unique_lock lock(m_mutex);
        m_draining = true;
        m_consumerSide.notify_one();
        ++m_producerWaiting;
        m_producerSide.wait(lock, [this] { return m_processed == m_pushed || m_stopped; });
        --m_producerWaiting;
        m_draining = false;
        spent.swap(m_spent);
    }

    // No more items: the consumer takes the rest, then take() answers false.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_consumerSide.notify_one();
    }

    // Drops what waits; push() answers false from now on. Either side may call it.
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_queue.clear();
        m_weight = 0;
        m_consumerSide.notify_one();
        m_producerSide.notify_all();
    }

    // Consumer: moves what waits into `out` (emptied first), waiting for a batch, a
    // drain or the close. False when there is nothing more to do.
    bool take(std::deque<T> &out)
    {
        out.clear();
        std::unique_lock lock(m_mutex);
        m_consumerWaiting = true;
        m_consumerSide.wait(lock, [this] {
            return m_queue.size() >= m_batch || m_stopped || m_closed
                   || (m_draining && !m_queue.empty());
        });
        m_consumerWaiting = false;
        if (m_stopped || m_queue.empty()) {
            return false;
        }
        for (Entry &entry : m_queue) {
            out.push_back(std::move(entry.item));
        }
        m_queue.clear();
        m_weight = 0;
        if (m_producerWaiting > 0) {
            m_producerSide.notify_all();
        }
        return true;
    }

    // Consumer: the items taken are done with; they go back to the producer's thread to
    // be destroyed, and `done` is left empty.
    void processed(std::deque<T> &done)
    {
        std::lock_guard lock(m_mutex);
        m_processed += done.size();
        m_spent.push_back(std::move(done));
        done.clear();
        if (m_producerWaiting > 0 && m_processed == m_pushed) {
            m_producerSide.notify_all();
        }
    }

private:
    struct Entry
    {
        T item;
        std::size_t weight;
    };

    const std::size_t m_maxWeight;
    const std::size_t m_batch;
    std::mutex m_mutex;
    std::condition_variable m_producerSide;
    std::condition_variable m_consumerSide;
    std::deque<Entry> m_queue;
    std::vector<std::deque<T>> m_spent; // processed, for the producer to destroy
    std::size_t m_weight = 0;
    std::size_t m_pushed = 0;
    std::size_t m_processed = 0;
    int m_producerWaiting = 0;
    bool m_consumerWaiting = false;
    bool m_draining = false;
    bool m_closed = false;
    bool m_stopped = false;
};

} // namespace notebook
