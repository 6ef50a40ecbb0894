#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// A pool that gives each thread its own connection, opened on the thread's first use and kept
// until the pool is destroyed.
namespace CP {

template <typename T>
class ConnectionFactory
{
public:
    virtual ~ConnectionFactory() = default;
    // A new connection; empty when it could not be opened. The number is the count of threads
    // served so far.
    virtual std::shared_ptr<T> create(int index) = 0;
    virtual void destroy(std::shared_ptr<T> connection) = 0;
};

class Semaphore
{
public:
    explicit Semaphore(int count)
        : m_count(count)
    {
    }

    int count()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    int m_count;
    std::condition_variable m_condition;
};

template <typename T>
class ConnectionPool
{
public:
    ConnectionPool(int count, std::shared_ptr<ConnectionFactory<T>> factory)
        : m_factory(std::move(factory))
        , m_semaphore(std::make_shared<Semaphore>(count))
    {
    }

    ~ConnectionPool()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        for (auto &connection : m_idle)
            m_factory->destroy(connection);
        for (auto &connection : m_lent)
            m_factory->destroy(connection);
        for (auto &entry : m_perThread)
            m_factory->destroy(entry.second);
        m_idle.clear();
        m_lent.clear();
        m_perThread.clear();
    }

    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    // The calling thread's connection, opened on its first call; empty when opening failed
    // (the next call tries again).
    std::shared_ptr<T> acquire()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        auto it = m_perThread.find(self);
        if (it == m_perThread.end() || !it->second) {
            std::shared_ptr<T> connection = m_factory->create(int(m_perThread.size()));
            if (!connection)
                return nullptr;
            it = m_perThread.insert_or_assign(self, std::move(connection)).first;
        }
        return it->second;
    }

    // Gives the caller's copy back; the thread keeps its connection.
    void release(std::shared_ptr<T> &connection) { connection.reset(); }

private:
    std::shared_ptr<ConnectionFactory<T>> m_factory;
    std::shared_ptr<Semaphore> m_semaphore;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<T>> m_idle;
    std::set<std::shared_ptr<T>> m_lent;
    std::map<std::thread::id, std::shared_ptr<T>> m_perThread;
};

} // namespace CP
