/*
 * Checks how a result travels through the kiv_async promise and future pair: from setResult() into
 * a callback bound to a context object, and from there into the future that then() returned. The
 * tests attach a callback before or after the promise is settled, then compare the status of both
 * futures with what the callback recorded. Callbacks may run in a worker thread, so what they
 * record is atomic. The worker is blocked before calls are queued and released afterwards, which
 * fixes the order without sleeping. The last test does the opposite and lets settling and
 * destruction collide at random points.
 */
#include "kiv_async.h"

#include "WorkerThread.h"

#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <random>
#include <string>
#include <thread>

using kiv_async::Future;
using kiv_async::Promise;
using kiv_async::Try;

namespace {

// Compared as plain ints with Future::status(), so these three values have to follow the library's
// numbering.
constexpr int Pending = 0;
constexpr int TimedOut = 1;
constexpr int Done = 2;

// What a callback saw: how often it ran, the last value and the thread it ran in.
struct Probe
{
    // Atomic because the callback may run in the worker while the test thread polls.
    std::atomic<int> calls{0};
    std::atomic<int> value{0};
    // Kept for comparison only; the test never follows the pointer.
    std::atomic<QThread *> thread{nullptr};

    std::function<void(int)> callback()
    {
        // Captures the probe's address, not a copy, so the probe has to stay in place for as long
        // as the callback can still run.
        return [this](int v) {
            value = v;
            thread = QThread::currentThread();
            // Counted last: once a waiting test sees calls reach 1, value and thread are already
            // written.
            ++calls;
        };
    }
};

// A context that says whether it is still alive, for callbacks racing its destruction.
class WatchedContext : public QObject
{
public:
    explicit WatchedContext(std::atomic<bool> &alive)
        : m_alive(alive)
    {
        // One flag serves a whole series of contexts, so each new one has to switch it back on.
        m_alive = true;
    }
    // Runs before the QObject base is torn down, so a callback that still gets through during the
    // teardown already sees false.
    ~WatchedContext() override { m_alive = false; }

private:
    // A reference: the flag has to outlive the context, since the destructor writes to it.
    std::atomic<bool> &m_alive;
};

// Spins for a moment of varying length, so that two threads meet at varying points.
void jitter(std::mt19937 &random, int maxSpins = 400)
{
    // Both ends are included, so 0 is possible and means no delay at all.
    const int spins = std::uniform_int_distribution<int>(0, maxSpins)(random);
    // The volatile counter keeps the compiler from dropping the empty loop.
    for (volatile int i = 0; i < spins; i = i + 1) {
    }
}

// Gets the message by letting value() rethrow. A success gives an empty string; something thrown
// that is not a std::exception passes through to the caller.
QString exceptionText(const Try<void> &t)
{
    try {
        t.value();
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared; a slot ending in _data only
// fills the rows for the test of the same name.
class TestAsync : public QObject
{
    Q_OBJECT

private slots:
    void tryHoldsNothingExceptionOrValue();
    void tryVoidNumbering();

    void settledFutureSameThreadRunsBeforeThenReturns();
    void settledFutureOtherThreadRunsLaterInThatThread();
    void pendingFutureRunsInContextThread_data();
    void pendingFutureRunsInContextThread();

    void missingContextNeverRuns_data();
    void missingContextNeverRuns();
    void droppedQueuedCallReleasesCallback();

    void rootSettledTwiceKeepsFirstResult();
    void secondGetFutureThrows();
    void onlyLastThenOnPendingFutureRuns();

    void failureEndsInReturnedFuture_data();
    void failureEndsInReturnedFuture();
    void voidFuturesChain();

    void timeoutClimbsChainToRoot_data();
    void timeoutClimbsChainToRoot();
    void timeoutAfterUpstreamSettledDoesNothing();
    void timeoutOnRootFutureDoesNothing();

    void settleRacesContextDestruction_data();
    void settleRacesContextDestruction();
};

// Walks a Try through its three states, then uses the reference count of a shared pointer to see
// that copying and assigning neither leak nor drop the value.
void TestAsync::tryHoldsNothingExceptionOrValue()
{
    // Checked at compile time: code that catches std::exception must not swallow the read of an
    // empty holder as if a producer had failed.
    static_assert(!std::is_base_of<std::exception, Try<int>::UninitializedTry>::value,
                  "an empty holder must not look like an ordinary failure");

    Try<int> empty;
    QVERIFY(empty.isEmpty());
    QVERIFY_EXCEPTION_THROWN(empty.value(), Try<int>::UninitializedTry);

    Try<int> failed(std::make_exception_ptr(std::runtime_error("boom")));
    QVERIFY(failed.hasException());
    QVERIFY_EXCEPTION_THROWN(failed.value(), std::runtime_error);

    auto shared = std::make_shared<QString>("payload");
    Try<std::shared_ptr<QString>> held(shared);
    QVERIFY(held.hasValue());
    QCOMPARE(*held.value(), QString("payload"));

    // Copies follow the tag: the copy shares the value, the assigned-over holder lets go of it.
    Try<std::shared_ptr<QString>> copy(held);
    // Three owners from here on: shared, held and copy.
    QCOMPARE(copy.value(), shared);
    QCOMPARE(shared.use_count(), 3L);
    // Going from value to exception has to destroy the pointer that copy held, which takes the
    // count from 3 to 2.
    copy = Try<std::shared_ptr<QString>>(std::make_exception_ptr(std::logic_error("x")));
    QVERIFY(copy.hasException());
    QCOMPARE(shared.use_count(), 2L);
    // Assigning an empty holder must release the value as well, leaving the test's own pointer as
    // the last owner.
    held = Try<std::shared_ptr<QString>>();
    QVERIFY(held.isEmpty());
    QCOMPARE(shared.use_count(), 1L);
}

// A default-constructed Try<void> counts as success, whereas a default-constructed Try<int> is
// empty.
void TestAsync::tryVoidNumbering()
{
    Try<void> success;
    QVERIFY(success.hasValue());
    // Has to return without throwing; an exception here would fail the test.
    success.value();

    Try<void> failed(std::make_exception_ptr(std::runtime_error("void failure")));
    QVERIFY(failed.hasException());
    QCOMPARE(exceptionText(failed), QString("void failure"));
}

// No event loop runs between then() and the checks, so the callback can only have run inside
// then() itself.
void TestAsync::settledFutureSameThreadRunsBeforeThenReturns()
{
    Promise<std::shared_ptr<QString>> promise;
    Future<std::shared_ptr<QString>> future = promise.getFuture();
    promise.setResult(Try<std::shared_ptr<QString>>(std::make_shared<QString>("ready")));
    QCOMPARE(future.status(), Done);

    QObject context;
    QString seen;
    Future<void> next = future.then(&context, [&seen](std::shared_ptr<QString> s) { seen = *s; });

    QCOMPARE(seen, QString("ready"));
    QCOMPARE(next.status(), Done);
    QVERIFY(next.result().hasValue());
}

// The context lives in the worker, so then() must queue the call even though the result is already
// there.
void TestAsync::settledFutureOtherThreadRunsLaterInThatThread()
{
    WorkerThread worker;
    Promise<int> promise;
    Future<int> future = promise.getFuture();
    promise.setResult(Try<int>(7));

    Probe probe;
    // Holds the worker, so that the zero calls and the Pending status below cannot depend on
    // timing.
    worker.block();
    Future<void> next = future.then(worker.object, probe.callback());
    QCOMPARE(probe.calls.load(), 0);
    QCOMPARE(next.status(), Pending);

    worker.release();
    QTRY_COMPARE(probe.calls.load(), 1);
    QCOMPARE(probe.value.load(), 7);
    QCOMPARE(probe.thread.load(), &worker.thread);
    // Polled separately, because the returned future is settled in the worker after the callback
    // has counted itself.
    QTRY_COMPARE(next.status(), Done);
}

// Crosses the context's thread with the settling thread; the context's thread alone decides where
// the callback runs.
void TestAsync::pendingFutureRunsInContextThread_data()
{
    QTest::addColumn<bool>("contextInWorker");
    QTest::addColumn<bool>("settleFromOtherThread");
    QTest::newRow("context here, settled here") << false << false;
    QTest::newRow("context here, settled elsewhere") << false << true;
    QTest::newRow("context in worker, settled here") << true << false;
    QTest::newRow("context in worker, settled elsewhere") << true << true;
}

void TestAsync::pendingFutureRunsInContextThread()
{
    QFETCH(bool, contextInWorker);
    QFETCH(bool, settleFromOtherThread);

    WorkerThread worker;
    QObject local;
    QObject *context = contextInWorker ? worker.object : &local;
    QThread *expectedThread = contextInWorker ? &worker.thread : QThread::currentThread();

    Promise<int> promise;
    Probe probe;
    Future<void> next = promise.getFuture().then(context, probe.callback());
    QCOMPARE(next.status(), Pending);
    QCOMPARE(probe.calls.load(), 0);

    if (settleFromOtherThread) {
        // The lambda takes a copy of the promise. Copies share one state, so settling the copy
        // settles the future taken from the original.
        std::thread producer([promise]() mutable { promise.setResult(Try<int>(42)); });
        producer.join();
    } else {
        promise.setResult(Try<int>(42));
    }

    // Polling also runs this thread's event loop, which a call queued to the local context needs
    // in order to be delivered.
    QTRY_COMPARE(probe.calls.load(), 1);
    QCOMPARE(probe.value.load(), 42);
    QCOMPARE(probe.thread.load(), expectedThread);
    QTRY_COMPARE(next.status(), Done);
    QVERIFY(next.result().hasValue());
}

void TestAsync::missingContextNeverRuns_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("null context, settled future") << "null-settled";
    QTest::newRow("null context, pending future") << "null-pending";
    QTest::newRow("context destroyed before the result") << "destroyed-pending";
    QTest::newRow("context destroyed before the queued call") << "destroyed-queued";
}

// Without a living context the callback is skipped and the returned future stays Pending; it does
// not turn into a failure.
void TestAsync::missingContextNeverRuns()
{
    QFETCH(QString, when);

    Promise<int> promise;
    Future<int> future = promise.getFuture();
    Probe probe;
    auto *context = new QObject;
    // Turns null when the context is deleted, so the common delete further down does nothing in
    // the rows that destroyed it themselves.
    QPointer<QObject> guard(context);
    // Each branch fills this in, which is what makes the access through next-> valid at the end.
    std::optional<Future<void>> next;

    if (when == "null-settled") {
        promise.setResult(Try<int>(1));
        next = future.then(nullptr, probe.callback());
    } else if (when == "null-pending") {
        next = future.then(QPointer<QObject>(), probe.callback());
        promise.setResult(Try<int>(1));
    } else if (when == "destroyed-pending") {
        next = future.then(context, probe.callback());
        delete context;
        promise.setResult(Try<int>(1));
    } else {
        next = future.then(context, probe.callback());
        // Settled from another thread, so the call is queued to this thread's event loop.
        std::thread producer([promise]() mutable { promise.setResult(Try<int>(1)); });
        producer.join();
        delete context;
    }
    // Frees the context in the two null rows, where it was never handed to then().
    delete guard.data();

    // Gives a call that was wrongly left in the queue time to run; only then does a count of zero
    // mean something.
    QTest::qWait(50);
    QCOMPARE(probe.calls.load(), 0);
    QCOMPARE(next->status(), Pending);
    QCOMPARE(future.status(), Done);
}

void TestAsync::droppedQueuedCallReleasesCallback()
{
    WorkerThread worker;
    auto *context = new QObject;
    // Moved to the worker so that calls for the context are queued there and it can be deleted in
    // its own thread.
    context->moveToThread(&worker.thread);

    Promise<int> promise;
    Future<int> future = promise.getFuture();
    // Settled before then(), so then() posts the call straight away, behind the deletion that is
    // already in the queue.
    promise.setResult(Try<int>(3));

    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    worker.block();
    // The context dies in its own thread ahead of the queued call, which Qt then drops
    // together with the callback and the downstream promise.
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::QueuedConnection);
    Future<void> next = future.then(context, [captured](int v) { *captured = v; });
    // Drops the test's own reference; from here the queued callback alone keeps the int alive.
    captured.reset();
    QVERIFY(!watch.expired());

    worker.release();
    // A blocking round trip: the worker handles posted calls in order, so the deletion has been
    // carried out when this returns.
    QMetaObject::invokeMethod(
        worker.object, [] {}, Qt::BlockingQueuedConnection);

    QTRY_VERIFY(watch.expired());
    QCOMPARE(next.status(), Pending);
}

// The context lives in the settling thread, so the callback runs inside the first setResult(). The
// second call changes neither the stored value 1 nor the count.
void TestAsync::rootSettledTwiceKeepsFirstResult()
{
    Promise<int> promise;
    Future<int> future = promise.getFuture();
    QObject context;
    Probe probe;
    future.then(&context, probe.callback());

    promise.setResult(Try<int>(1));
    promise.setResult(Try<int>(2));

    QCOMPARE(probe.calls.load(), 1);
    QCOMPARE(probe.value.load(), 1);
    QCOMPARE(future.result().value(), 1);
}

void TestAsync::secondGetFutureThrows()
{
    Promise<int> promise;
    // Taking the future counts even though the returned object is thrown away at once.
    promise.getFuture();
    try {
        promise.getFuture();
        // Reached only when nothing was thrown; QFAIL records the failure and leaves the test.
        QFAIL("a second future was handed out");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString(e.what()), QString("Future already retrieved"));
    }
}

// A pending future keeps a single callback, so the second then() replaces the first, and the
// future returned by the first is never settled.
void TestAsync::onlyLastThenOnPendingFutureRuns()
{
    Promise<int> promise;
    Future<int> future = promise.getFuture();
    QObject context;
    Probe first;
    Probe second;
    Future<void> firstNext = future.then(&context, first.callback());
    Future<void> secondNext = future.then(&context, second.callback());

    promise.setResult(Try<int>(5));

    QCOMPARE(first.calls.load(), 0);
    QCOMPARE(second.calls.load(), 1);
    QCOMPARE(second.value.load(), 5);
    QCOMPARE(firstNext.status(), Pending);
    QCOMPARE(secondNext.status(), Done);
}

void TestAsync::failureEndsInReturnedFuture_data()
{
    QTest::addColumn<bool>("settledFirst");
    QTest::addColumn<bool>("callbackThrows");
    QTest::newRow("producer failure, settled future") << true << false;
    QTest::newRow("producer failure, pending future") << false << false;
    QTest::newRow("callback failure, settled future") << true << true;
    QTest::newRow("callback failure, pending future") << false << true;
}

// A failure ends in the returned future whether it comes from the producer or from the callback,
// and whether then() was called before or after settling.
void TestAsync::failureEndsInReturnedFuture()
{
    QFETCH(bool, settledFirst);
    QFETCH(bool, callbackThrows);

    Promise<int> promise;
    Future<int> future = promise.getFuture();
    const Try<int> result =
        callbackThrows ? Try<int>(9) : Try<int>(std::make_exception_ptr(std::runtime_error("request failed")));
    if (settledFirst)
        promise.setResult(result);

    QObject context;
    int calls = 0;
    // Throws whenever it runs. With a producer failure it must be skipped: calls stays 0 and the
    // text remains "request failed" instead of "callback failed".
    Future<void> next = future.then(&context, [&calls](int) {
        ++calls;
        throw std::invalid_argument("callback failed");
    });
    if (!settledFirst)
        promise.setResult(result);

    QCOMPARE(calls, callbackThrows ? 1 : 0);
    QCOMPARE(next.status(), Done);
    QVERIFY(next.result().hasException());
    QCOMPARE(exceptionText(next.result()), QString(callbackThrows ? "callback failed" : "request failed"));
}

// The value 4 gives the step "4", the second callback adds "second" and throws, and the third is
// passed over while its future takes on the exception. It all happens inside setResult(), as each
// context lives in this thread.
void TestAsync::voidFuturesChain()
{
    Promise<int> promise;
    QObject context;
    QStringList steps;
    Future<void> last = promise.getFuture()
                            .then(&context, [&steps](int v) { steps << QString::number(v); })
                            .then(&context,
                                  [&steps] {
                                      steps << "second";
                                      throw std::runtime_error("stop here");
                                  })
                            .then(&context, [&steps] { steps << "never"; });

    promise.setResult(Try<int>(4));

    QCOMPARE(steps, QStringList({"4", "second"}));
    QCOMPARE(last.status(), Done);
    QCOMPARE(exceptionText(last.result()), QString("stop here"));
}

void TestAsync::timeoutClimbsChainToRoot_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("hook of the first link") << 1;
    QTest::newRow("hook of the third link") << 3;
}

// timeout() on the last link marks what lies upstream, up to the root, as timed out, but leaves
// the link it was called on Pending.
void TestAsync::timeoutClimbsChainToRoot()
{
    QFETCH(int, depth);

    Promise<int> promise;
    Future<int> root = promise.getFuture();
    QObject context;
    Probe probe;
    Future<void> link = root.then(&context, probe.callback());
    QList<Future<void>> upstream{link};
    for (int i = 1; i < depth; ++i) {
        link = link.then(&context, [] {});
        upstream << link;
    }
    // The last entry is link itself. For depth 3 the first two links remain to be checked; for
    // depth 1 the list is empty.
    upstream.removeLast();

    int actions = 0;
    link.timeout([&actions] { ++actions; });
    QCOMPARE(actions, 1);
    // The chain has already timed out, so a second call must not run its action.
    link.timeout([&actions] { ++actions; });
    QCOMPARE(actions, 1);

    QCOMPARE(root.status(), TimedOut);
    for (const Future<void> &f : upstream)
        QCOMPARE(f.status(), TimedOut);
    QCOMPARE(link.status(), Pending);

    try {
        root.then(&context, probe.callback());
        QFAIL("then on a timed-out future did not throw");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString(e.what()), QString("Wrong state : Timeout"));
    }

    // A result that arrives after the time-out is dropped: the root stays TimedOut, its result
    // stays empty and the callback is not run.
    promise.setResult(Try<int>(8));
    QCOMPARE(probe.calls.load(), 0);
    QCOMPARE(root.status(), TimedOut);
    QVERIFY(root.result().isEmpty());
    QCOMPARE(link.status(), Pending);
}

// Once the root is settled there is nothing left to time out, so the action is not run and the
// root stays usable.
void TestAsync::timeoutAfterUpstreamSettledDoesNothing()
{
    Promise<int> promise;
    Future<int> root = promise.getFuture();
    QObject context;
    Probe probe;
    Future<void> next = root.then(&context, probe.callback());
    promise.setResult(Try<int>(6));

    int actions = 0;
    next.timeout([&actions] { ++actions; });

    QCOMPARE(actions, 0);
    QCOMPARE(root.status(), Done);
    QCOMPARE(probe.calls.load(), 1);
    // On a settled future each then() runs its callback, so the count goes from 1 to 2; on a
    // pending one the later callback would replace the earlier.
    root.then(&context, probe.callback());
    QCOMPARE(probe.calls.load(), 2);
}

// This future came from the promise, not from then(), so it has nothing upstream to time out. The
// call must leave it Pending and able to deliver.
void TestAsync::timeoutOnRootFutureDoesNothing()
{
    Promise<int> promise;
    Future<int> root = promise.getFuture();
    int actions = 0;
    root.timeout([&actions] { ++actions; });

    QCOMPARE(actions, 0);
    QCOMPARE(root.status(), Pending);
    QObject context;
    Probe probe;
    root.then(&context, probe.callback());
    promise.setResult(Try<int>(1));
    QCOMPARE(probe.calls.load(), 1);
}

void TestAsync::settleRacesContextDestruction_data()
{
    QTest::addColumn<bool>("contextInWorker");
    QTest::newRow("context here, settled in another thread") << false;
    QTest::newRow("context in a worker, settled here") << true;
}

// The result arrives from one thread while the context dies in its own: whatever the order,
// the callback runs at most once, in the context's thread, and only while the context lives.
void TestAsync::settleRacesContextDestruction()
{
    QFETCH(bool, contextInWorker);
    constexpr int Rounds = 4000;

    WorkerThread worker;
    QThread *contextThread = contextInWorker ? &worker.thread : QThread::currentThread();
    std::atomic<bool> alive{false};
    std::atomic<int> calls{0};
    std::atomic<int> wrongThread{0};
    std::atomic<int> afterDeath{0};
    // Fixed seeds repeat the spin counts, though not the scheduling. Each thread has its own
    // generator, since a std::mt19937 may not be shared without a lock.
    std::mt19937 random(7);       // this thread's
    std::mt19937 workerRandom(9); // the worker's

    // Another thread that settles when told to, after a little jitter.
    QSemaphore go;
    QSemaphore settled;
    std::atomic<bool> stop{false};
    // A plain pointer is enough: it is written before go is released and read after go is
    // acquired, and the semaphore orders the two.
    Promise<int> *pending = nullptr;
    std::thread settler([&]() {
        std::mt19937 own(11);
        for (;;) {
            go.acquire();
            // Tested after the wait, so the release at the end of the test wakes the thread just
            // to leave.
            if (stop)
                return;
            jitter(own);
            pending->setResult(Try<int>(1));
            settled.release();
        }
    });

    for (int round = 0; round < Rounds; ++round) {
        Promise<int> promise;
        Future<int> future = promise.getFuture();
        WatchedContext *context = nullptr;
        const int before = calls;
        auto attach = [&]() {
            // Created in whichever thread runs attach, which makes that thread the context's own.
            context = new WatchedContext(alive);
            future.then(context, [&](int) {
                if (QThread::currentThread() != contextThread)
                    ++wrongThread;
                if (!alive)
                    ++afterDeath;
                ++calls;
            });
        };

        if (contextInWorker) {
            // Blocks until context is set, because the next lambda copies the pointer.
            QMetaObject::invokeMethod(worker.object, attach, Qt::BlockingQueuedConnection);
            // The worker destroys the context while this thread settles.
            QMetaObject::invokeMethod(
                worker.object,
                [&workerRandom, context]() {
                    jitter(workerRandom);
                    // Sometimes the context's thread gets to the posted call first.
                    if (workerRandom() % 2)
                        QCoreApplication::sendPostedEvents(context);
                    delete context;
                },
                Qt::QueuedConnection);
            jitter(random);
            promise.setResult(Try<int>(1));
            // Lets whatever was queued to the worker run.
            QMetaObject::invokeMethod(
                worker.object, [] {}, Qt::BlockingQueuedConnection);
        } else {
            attach();
            pending = &promise;
            go.release();
            // Long enough to let the other thread wake up and settle in some rounds.
            jitter(random, 40000);
            if (random() % 2)
                QCoreApplication::sendPostedEvents(context);
            delete context;
            // The promise is local to the round, so the settling thread has to be finished with it
            // before the round ends.
            settled.acquire();
            // Runs what is still queued in this thread; a call that outlived its context would
            // show up here in afterDeath.
            QCoreApplication::sendPostedEvents();
        }
        // Zero calls is a valid outcome too: the context may die before the result reaches it.
        QVERIFY2(calls - before <= 1, qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // Set before the release, otherwise the thread could wake, miss the flag and settle through an
    // old pointer.
    stop = true;
    go.release();
    settler.join();

    QCOMPARE(wrongThread.load(), 0);
    QCOMPARE(afterDeath.load(), 0);
}

// Supplies a main() with a QCoreApplication: the queued calls need an event loop, but no window
// system.
QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
