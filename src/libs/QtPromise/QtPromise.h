#pragma once

// Promise chains over asynchronous calls, the part of QtPromise this code base uses.
//
// A promise is made with an executor that receives a resolve and a reject function; either may be
// called once, from any thread, now or later (later calls are ignored). Continuations are chained
// with then, fail and finally, each naming a receiver: it runs in the receiver's thread on a later
// turn of that thread's event loop (never inside the call that settles or chains), and not at all
// once the receiver is gone, in which case the promises chained after it stay pending. A null
// receiver stands for the application object.
//
//     QtPromise::Promise<QString>([](const auto &resolve, const auto &reject) { ... })
//         .then(this, [](const QString &text) { ... })
//         .fail(this, [](const QtPromise::PromiseError &error) { ... })
//         .finally(this, []() { ... });
//
// A continuation that throws rejects the next promise: a PromiseError as it is, any other exception
// as a PromiseError with its text that says it was thrown. The receiver must live in a thread with
// an event loop and must not be destroyed by another thread while a promise is being settled.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace QtPromise {

// Why a promise was rejected.
class PromiseError
{
public:
    PromiseError() = default;
    explicit PromiseError(QString text, bool isException = false)
        : m_text(std::move(text))
        , m_isException(isException)
    {
    }

    const QString &text() const { return m_text; }
    // True when the executor or a continuation threw an exception other than a PromiseError;
    // false when the promise was rejected (or a PromiseError thrown).
    bool isException() const { return m_isException; }

private:
    QString m_text;
    bool m_isException = false;
};

template<typename T>
class Promise;

namespace detail {

struct Unit
{};

template<typename T>
using Stored = std::conditional_t<std::is_void<T>::value, Unit, T>;

// A settled promise: its value, or the error when there is none.
template<typename T>
struct Outcome
{
    std::optional<Stored<T>> value;
    PromiseError error;
};

template<typename T>
Outcome<T> failure(const PromiseError &error)
{
    Outcome<T> outcome;
    outcome.error = error;
    return outcome;
}

template<typename T>
class State
{
public:
    using Waiter = std::function<void(const Outcome<T> &)>;

    // The first outcome wins; the waiters are told in the settling thread.
    void settle(Outcome<T> outcome)
    {
        std::vector<Waiter> waiters;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_settled)
                return;
            m_settled = true;
            m_outcome = std::move(outcome);
            waiters.swap(m_waiters);
        }
        // The outcome never changes once settled: it is read without the lock from here on.
        for (const Waiter &waiter : waiters)
            waiter(m_outcome);
    }

    void whenSettled(Waiter waiter)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_settled) {
                m_waiters.push_back(std::move(waiter));
                return;
            }
        }
        waiter(m_outcome);
    }

    // 0 pending, 1 fulfilled, 2 rejected.
    int status() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_settled)
            return 0;
        return m_outcome.value ? 1 : 2;
    }

private:
    mutable std::mutex m_mutex;
    bool m_settled = false;
    Outcome<T> m_outcome;
    std::vector<Waiter> m_waiters;
};

// Calls f with the arguments and keeps what it answers, or the error it throws.
template<typename R, typename F, typename... Args>
Outcome<R> attempt(F &f, const Args &...args)
{
    try {
        Outcome<R> outcome;
        if constexpr (std::is_void<R>::value) {
            f(args...);
            outcome.value = Unit{};
        } else {
            outcome.value = f(args...);
        }
        return outcome;
    } catch (const PromiseError &error) {
        return failure<R>(error);
    } catch (const std::exception &error) {
        return failure<R>(PromiseError(QString::fromLocal8Bit(error.what()), true));
    } catch (...) {
        return failure<R>(PromiseError(QStringLiteral("unknown exception"), true));
    }
}

// Calls f with the value of an outcome (no argument for a void promise).
template<typename R, typename T, typename F>
Outcome<R> attemptWithValue(F &f, const Outcome<T> &outcome)
{
    if constexpr (std::is_void<T>::value)
        return attempt<R>(f);
    else
        return attempt<R>(f, *outcome.value);
}

// What a continuation of a promise of T answers.
template<typename T, typename F>
struct ResultOf : std::invoke_result<F, const T &>
{
};
template<typename F>
struct ResultOf<void, F> : std::invoke_result<F>
{
};

} // namespace detail

// Settles its promise with a value.
template<typename T>
class Resolve
{
public:
    explicit Resolve(std::shared_ptr<detail::State<T>> state)
        : m_state(std::move(state))
    {
    }
    template<typename U = T, typename = std::enable_if_t<!std::is_void<U>::value>>
    void operator()(const U &value) const
    {
        detail::Outcome<T> outcome;
        outcome.value = value;
        m_state->settle(std::move(outcome));
    }
    template<typename U = T, typename = std::enable_if_t<std::is_void<U>::value>>
    void operator()() const
    {
        detail::Outcome<T> outcome;
        outcome.value = detail::Unit{};
        m_state->settle(std::move(outcome));
    }

private:
    std::shared_ptr<detail::State<T>> m_state;
};

// Settles its promise with an error.
template<typename T>
class Reject
{
public:
    explicit Reject(std::shared_ptr<detail::State<T>> state)
        : m_state(std::move(state))
    {
    }
    void operator()(const PromiseError &error) const { m_state->settle(detail::failure<T>(error)); }

private:
    std::shared_ptr<detail::State<T>> m_state;
};

template<typename T>
class Promise
{
public:
    template<typename Executor,
             typename = std::enable_if_t<std::is_invocable<Executor &, const Resolve<T> &, const Reject<T> &>::value>>
    explicit Promise(Executor executor)
        : m_state(std::make_shared<detail::State<T>>())
    {
        const Resolve<T> resolve(m_state);
        const Reject<T> reject(m_state);
        auto run = [&]() {
            executor(resolve, reject);
            return 0;
        };
        const detail::Outcome<int> ran = detail::attempt<int>(run);
        if (!ran.value)
            reject(ran.error);
    }

    bool isPending() const { return m_state->status() == 0; }
    bool isFulfilled() const { return m_state->status() == 1; }
    bool isRejected() const { return m_state->status() == 2; }

    // onFulfilled gets the value (nothing for a void promise); its answer settles the next promise.
    // A rejection passes on untouched.
    template<typename F, typename R = typename detail::ResultOf<T, F>::type>
    Promise<R> then(QObject *receiver, F onFulfilled) const
    {
        return chain<R>(receiver, [f = std::move(onFulfilled)](const detail::Outcome<T> &outcome) mutable {
            if (!outcome.value)
                return detail::failure<R>(outcome.error);
            return detail::attemptWithValue<R>(f, outcome);
        });
    }

    // As then, and onRejected turns a rejection into the next promise's value.
    template<typename F, typename E, typename R = typename detail::ResultOf<T, F>::type>
    Promise<R> then(QObject *receiver, F onFulfilled, E onRejected) const
    {
        static_assert(std::is_convertible<std::invoke_result_t<E, const PromiseError &>, R>::value
                          || std::is_void<R>::value,
                      "onRejected must answer what onFulfilled answers");
        return chain<R>(
            receiver,
            [f = std::move(onFulfilled), e = std::move(onRejected)](const detail::Outcome<T> &outcome) mutable {
                if (outcome.value)
                    return detail::attemptWithValue<R>(f, outcome);
                return detail::attempt<R>(e, outcome.error);
            });
    }

    // onRejected gets the error and answers the value that replaces it (nothing for a void
    // promise). A fulfilment passes on untouched.
    template<typename E>
    Promise<T> fail(QObject *receiver, E onRejected) const
    {
        return chain<T>(receiver, [e = std::move(onRejected)](const detail::Outcome<T> &outcome) mutable {
            if (outcome.value)
                return outcome;
            return detail::attempt<T>(e, outcome.error);
        });
    }

    // f runs whatever the outcome; the outcome passes on, unless f throws.
    template<typename F>
    Promise<T> finally(QObject *receiver, F f) const
    {
        return chain<T>(receiver, [f = std::move(f)](const detail::Outcome<T> &outcome) mutable {
            const detail::Outcome<void> ran = detail::attempt<void>(f);
            return ran.value ? outcome : detail::failure<T>(ran.error);
        });
    }

private:
    template<typename>
    friend class Promise;

    explicit Promise(std::shared_ptr<detail::State<T>> state)
        : m_state(std::move(state))
    {
    }

    // A new promise settled by step with this one's outcome, in the receiver's thread.
    template<typename R, typename Step>
    Promise<R> chain(QObject *receiver, Step step) const
    {
        auto next = std::make_shared<detail::State<R>>();
        QPointer<QObject> target(receiver ? receiver : QCoreApplication::instance());
        auto shared = std::make_shared<Step>(std::move(step));
        m_state->whenSettled([next, target, shared](const detail::Outcome<T> &outcome) {
            QObject *object = target.data();
            if (!object)
                return;
            // Posted to the receiver: dropped with it, so the step never runs on a dead receiver.
            QMetaObject::invokeMethod(
                object, [next, shared, outcome]() { next->settle((*shared)(outcome)); }, Qt::QueuedConnection);
        });
        return Promise<R>(next);
    }

    std::shared_ptr<detail::State<T>> m_state;
};

} // namespace QtPromise
