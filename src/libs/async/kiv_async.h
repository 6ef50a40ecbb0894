#pragma once

// Single-shot futures whose continuations run in the thread of a chosen QObject.
//
// A producer keeps a Promise<T> and settles it once, from any thread; the consumer attaches a
// callback with Future<T>::then, naming a context object. The callback runs in the context's
// thread, and not at all when the context is gone by then. The state layout is shared with the
// producers of the host libraries, so its fields and their meaning must stay as they are.

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kiv_async {

// A result holder: nothing, an exception or a value.
template<typename T>
class Try
{
public:
    // Thrown by value() on an empty holder; deliberately not a std::exception.
    struct UninitializedTry
    {};

    enum Tag {
        Empty = 0,
        Exception = 1,
        Value = 2
    };

    Try()
        : tag(Empty)
    {
    }
    Try(const T &value)
        : tag(Value)
    {
        new (&storage.value) T(value);
    }
    Try(T &&value)
        : tag(Value)
    {
        new (&storage.value) T(std::move(value));
    }
    explicit Try(std::exception_ptr exception)
        : tag(Exception)
    {
        new (&storage.exception) std::exception_ptr(std::move(exception));
    }

    Try(const Try &other)
        : tag(Empty)
    {
        assign(other);
    }
    Try(Try &&other) noexcept(std::is_nothrow_move_constructible<T>::value)
        : tag(Empty)
    {
        assign(std::move(other));
    }
    Try &operator=(const Try &other)
    {
        if (this != &other) {
            destroy();
            assign(other);
        }
        return *this;
    }
    Try &operator=(Try &&other) noexcept(std::is_nothrow_move_constructible<T>::value)
    {
        if (this != &other) {
            destroy();
            assign(std::move(other));
        }
        return *this;
    }
    ~Try() { destroy(); }

    bool isEmpty() const { return tag == Empty; }
    bool hasException() const { return tag == Exception; }
    bool hasValue() const { return tag == Value; }

    // The held exception, or null when there is none.
    std::exception_ptr exception() const { return tag == Exception ? storage.exception : std::exception_ptr(); }

    T &value()
    {
        check();
        return storage.value;
    }
    const T &value() const
    {
        check();
        return storage.value;
    }

private:
    void check() const
    {
        if (tag == Exception)
            std::rethrow_exception(storage.exception);
        if (tag == Empty)
            throw UninitializedTry{};
    }

    template<typename Other>
    void assign(Other &&other)
    {
        if (other.tag == Value)
            new (&storage.value) T(std::forward<Other>(other).storage.value);
        else if (other.tag == Exception)
            new (&storage.exception) std::exception_ptr(std::forward<Other>(other).storage.exception);
        tag = other.tag;
    }

    void destroy()
    {
        if (tag == Value)
            storage.value.~T();
        else if (tag == Exception)
            storage.exception.~exception_ptr();
        tag = Empty;
    }

    union Storage {
        Storage() {}
        ~Storage() {}
        std::exception_ptr exception;
        T value;
    };

    int tag;
    Storage storage;
};

// The outcome of a void computation: success (the default) or an exception.
template<>
class Try<void>
{
public:
    // Success is 1 here, not 2: the numbering is part of the shared layout.
    enum Tag {
        Exception = 0,
        Success = 1
    };

    Try()
        : tag(Success)
    {
    }
    explicit Try(std::exception_ptr exception)
        : tag(Exception)
        , storage(std::move(exception))
    {
    }

    bool hasException() const { return tag == Exception; }
    bool hasValue() const { return tag == Success; }
    std::exception_ptr exception() const { return storage; }

    // Rethrows the held exception; does nothing on success.
    void value() const
    {
        if (tag == Exception)
            std::rethrow_exception(storage);
    }

private:
    int tag;
    std::exception_ptr storage;
};

template<typename T>
class Future;
template<typename T>
class Promise;

namespace internal {

enum Status {
    Pending = 0,
    Timeout = 1,
    Done = 2
};

template<typename T>
struct State
{
    std::mutex mutex;
    Try<T> result;
    std::function<void(Try<T> &&)> continuation;
    int status = Pending;
    // Set only on a state made by then() while its upstream was pending.
    std::function<void(std::function<void()>)> timeoutHook;
    std::atomic<bool> retrieved{false};
};

template<typename T>
struct CallbackOf
{
    using type = std::function<void(T)>;
};

template<>
struct CallbackOf<void>
{
    using type = std::function<void()>;
};

} // namespace internal

template<typename T>
class Promise
{
public:
    Promise()
        : m_state(std::make_shared<internal::State<T>>())
    {
    }

    // The one future of this promise; a second call throws.
    Future<T> getFuture()
    {
        bool expected = false;
        if (!m_state->retrieved.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
            throw std::runtime_error("Future already retrieved");
        return Future<T>(m_state);
    }

    // A root state keeps its first result and ignores any after a time-out; a chained state
    // takes every result. The continuation runs outside the lock, in the calling thread.
    void setResult(Try<T> result)
    {
        std::function<void(Try<T> &&)> continuation;
        Try<T> settled;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (!m_state->timeoutHook && m_state->status != internal::Pending)
                return;
            m_state->status = internal::Done;
            m_state->result = std::move(result);
            // Taken out so that it runs once and lets go of what it holds.
            continuation = std::move(m_state->continuation);
            m_state->continuation = nullptr;
            if (continuation)
                settled = m_state->result;
        }
        if (continuation)
            continuation(std::move(settled));
    }

private:
    std::shared_ptr<internal::State<T>> m_state;
};

namespace internal {

// Runs the callback on the value held by t. Only std::exception is caught: an empty t and
// other throwables are the caller's fault and are left to propagate.
template<typename T>
Try<void> invokeCallback(const std::function<void(T)> &callback, const Try<T> &t)
{
    try {
        T value = t.value();
        callback(std::move(value));
        return Try<void>();
    } catch (const std::exception &) {
        return Try<void>(std::current_exception());
    }
}

inline Try<void> invokeCallback(const std::function<void()> &callback, const Try<void> &t)
{
    try {
        t.value();
        callback();
        return Try<void>();
    } catch (const std::exception &) {
        return Try<void>(std::current_exception());
    }
}

// What a settling thread may know of a context object that lives in another thread: the
// object, while it lives. The context's destroyed signal, run in its own thread, clears it under
// the mutex; a settling thread reads the context's thread and posts its call under the same
// mutex, so the context cannot finish dying meanwhile, and Qt drops the posted call with the
// context's other events when it does die.
struct ContextGuard
{
    std::mutex mutex;
    QObject *object = nullptr;
    QMetaObject::Connection watch;

    // Called in the context's thread while the context is known to live.
    void release() { QObject::disconnect(watch); }
};

// Made where then() is called, while the caller guarantees that the context lives.
inline std::shared_ptr<ContextGuard> guardContext(QObject *context)
{
    auto guard = std::make_shared<ContextGuard>();
    guard->object = context;
    std::weak_ptr<ContextGuard> weak = guard;
    guard->watch = QObject::connect(context, &QObject::destroyed, [weak]() {
        if (std::shared_ptr<ContextGuard> alive = weak.lock()) {
            std::lock_guard<std::mutex> lock(alive->mutex);
            alive->object = nullptr;
        }
    });
    return guard;
}

// Runs the callback for t in the guarded context's thread and settles the downstream promise
// with its outcome: now when that thread is the current one, through the context's event loop
// otherwise; not at all once the context is gone. Safe from any thread.
template<typename T>
void dispatchGuarded(const std::shared_ptr<ContextGuard> &guard, const typename CallbackOf<T>::type &callback,
                     const Try<T> &t, Promise<void> promise)
{
    std::unique_lock<std::mutex> lock(guard->mutex);
    if (!guard->object)
        return;
    if (guard->object->thread() == QThread::currentThread()) {
        // In its own thread nothing but the callback itself can destroy the context.
        lock.unlock();
        guard->release();
        promise.setResult(invokeCallback(callback, t));
        return;
    }
    QMetaObject::invokeMethod(
        guard->object,
        [guard, callback, t, promise]() mutable {
            // Delivered in the context's thread, to a living context.
            guard->release();
            promise.setResult(invokeCallback(callback, t));
        },
        Qt::QueuedConnection);
}

// The same for a context named by the caller: a settled result runs at once when the context
// lives in this thread. A null context runs nothing.
template<typename T>
void dispatch(QObject *context, const typename CallbackOf<T>::type &callback, const Try<T> &t, Promise<void> promise)
{
    if (!context)
        return;
    if (context->thread() == QThread::currentThread()) {
        promise.setResult(invokeCallback(callback, t));
        return;
    }
    dispatchGuarded<T>(guardContext(context), callback, t, std::move(promise));
}

// Marks the upstream as timed out when it is still pending and passes the action on towards
// the root, which runs it.
template<typename T>
void timeoutUpstream(const std::weak_ptr<State<T>> &weakUpstream, const std::function<void()> &action)
{
    std::shared_ptr<State<T>> upstream = weakUpstream.lock();
    if (!upstream)
        return;
    {
        std::lock_guard<std::mutex> lock(upstream->mutex);
        if (upstream->status != Pending)
            return;
        upstream->status = Timeout;
    }
    if (upstream->timeoutHook)
        upstream->timeoutHook(action);
    else if (action)
        action();
}

} // namespace internal

template<typename T>
class Future
{
public:
    using Callback = typename internal::CallbackOf<T>::type;

    explicit Future(std::shared_ptr<internal::State<T>> state)
        : m_state(std::move(state))
    {
    }

    // Runs callback with the value once it is there, in context's thread; skipped when context
    // is null or destroyed first. A failed result skips the callback and lands in the returned
    // future, as does a std::exception thrown by the callback. Only the last then() on a
    // pending future runs. The context must be alive while then() runs (it is called from the
    // context's thread, or the caller keeps it alive); the result may come from any thread,
    // also while the context is being destroyed in its own.
    Future<void> then(QPointer<QObject> context, Callback callback) const
    {
        Promise<void> promise;
        Future<void> next = promise.getFuture();

        std::unique_lock<std::mutex> lock(m_state->mutex);
        if (m_state->status == internal::Timeout)
            throw std::runtime_error("Wrong state : Timeout");
        if (m_state->status == internal::Done) {
            Try<T> t = m_state->result;
            lock.unlock();
            internal::dispatch<T>(context.data(), callback, t, std::move(promise));
            return next;
        }
        std::weak_ptr<internal::State<T>> weakUpstream = m_state;
        next.m_state->timeoutHook = [weakUpstream](std::function<void()> action) {
            internal::timeoutUpstream<T>(weakUpstream, action);
        };
        // The continuation may run in any thread: it reaches the context only through a guard
        // made here, while the context is known to live. A null context runs nothing.
        std::shared_ptr<internal::ContextGuard> guard;
        if (QObject *target = context.data())
            guard = internal::guardContext(target);
        m_state->continuation = [guard, callback, promise](Try<T> &&t) {
            if (guard)
                internal::dispatchGuarded<T>(guard, callback, t, promise);
        };
        return next;
    }

    // Starts a time-out on this future's chain: the pending upstream states are marked timed
    // out up to the root, which runs action once. Does nothing on a root future (its producer
    // settles it) or when the upstream is no longer pending.
    void timeout(std::function<void()> action) const
    {
        if (m_state->timeoutHook)
            m_state->timeoutHook(std::move(action));
    }

    // 0 pending, 1 timed out, 2 done.
    int status() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->status;
    }
    bool isDone() const { return status() == internal::Done; }

    // A copy of the settled result; meaningful once isDone().
    Try<T> result() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->result;
    }

private:
    template<typename U>
    friend class Future;

    std::shared_ptr<internal::State<T>> m_state;
};

} // namespace kiv_async
