// Promise chains: settling once, then / fail / finally, errors thrown by continuations, and
// continuations run later in their receiver's thread, or not at all once it is gone.
#include "WorkerThread.h"

#include <QtPromise/QtPromise.h>

#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

using QtPromise::Promise;
using QtPromise::PromiseError;

namespace {

// A promise of T and the functions that settle it, kept for later.
template<typename T>
struct Deferred
{
    // The executor runs while promise is being constructed and stores copies of both functions in
    // the members. They are declared before promise, so they already exist by then; declared after
    // it, they would be initialised afterwards and lose what was stored.
    Deferred()
        : promise([this](const QtPromise::Resolve<T> &resolve, const QtPromise::Reject<T> &reject) {
            // The parameters have the same names as the members and hide them, so this-> is needed
            // to reach the members.
            this->resolve = std::make_unique<QtPromise::Resolve<T>>(resolve);
            this->reject = std::make_unique<QtPromise::Reject<T>>(reject);
        })
    {
    }
    std::unique_ptr<QtPromise::Resolve<T>> resolve;
    std::unique_ptr<QtPromise::Reject<T>> reject;
    Promise<T> promise;
};

// Fulfilled with value, or rejected with error.
Promise<int> settledWith(bool fulfil, int value, const QString &error)
{
    // The executor runs inside the constructor, so the promise returned is already settled. Only
    // one of value and error is used, chosen by fulfil.
    return Promise<int>([=](const auto &resolve, const auto &reject) {
        if (fulfil)
            resolve(value);
        else
            reject(PromiseError(error));
    });
}

// Runs the posted continuations of this thread.
void settle()
{
    // A continuation that runs settles the next promise, which can post another continuation, so
    // several passes are made to carry a chain to its end. Only events posted to objects of the
    // calling thread are sent; nothing here waits for another thread.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

} // namespace

// The test object is itself the receiver in most chains, so their continuations are posted to the
// thread the tests run in and wait until settle() delivers them. Results are written to locals
// captured by reference, which is why each test delivers the continuations before it returns.
class TestQtPromise : public QObject
{
    Q_OBJECT

private slots:
    void valueFlowsThroughTheChain();
    void continuationsRunOnALaterTurn();
    void rejectionSkipsThenAndReachesFail();
    void thrownErrorsRejectTheNextPromise_data();
    void thrownErrorsRejectTheNextPromise();
    void failRecoversWithAValue();
    void thenWithTwoHandlers_data();
    void thenWithTwoHandlers();
    void finallyRunsEitherWayAndPassesTheOutcomeOn_data();
    void finallyRunsEitherWayAndPassesTheOutcomeOn();
    void settledOnlyOnce();
    void executorThatThrowsRejects();
    void chainedAfterSettlingStillRuns();
    void voidPromises();
    void continuationRunsInTheReceiversThread();
    void settledFromAnotherThread();
    void goneReceiverRunsNothing();
};

void TestQtPromise::valueFlowsThroughTheChain()
{
    QString seen;
    int length = 0;
    Promise<QString>([](const auto &resolve, const auto &) { resolve(QStringLiteral("fine")); })
        .then(this,
              [&seen](const QString &text) {
                  seen = text;
                  // The next promise takes its type from what the handler returns: the size of
                  // "fine" is an int, 4, which the second handler receives.
                  return text.size();
              })
        .then(this, [&length](int size) { length = size; });
    settle();
    QCOMPARE(seen, QStringLiteral("fine"));
    QCOMPARE(length, 4);
}

void TestQtPromise::continuationsRunOnALaterTurn()
{
    Deferred<int> deferred;
    int seen = 0;
    deferred.promise.then(this, [&seen](int value) { seen = value; });
    (*deferred.resolve)(7);
    // Resolving changes the state of the promise at once but only posts the continuation, so seen
    // is still 0 here while isFulfilled() is already true.
    QCOMPARE(seen, 0);
    QVERIFY(deferred.promise.isFulfilled());
    settle();
    QCOMPARE(seen, 7);
}

void TestQtPromise::rejectionSkipsThenAndReachesFail()
{
    bool thenRan = false;
    QString text;
    // Starts as true so that the false expected below can come only from the fail handler having
    // run.
    bool isException = true;
    const Promise<int> failed =
        Promise<QString>([](const auto &, const auto &reject) { reject(PromiseError(QStringLiteral("errno 3"))); })
            .then(this,
                  [&thenRan](const QString &) {
                      thenRan = true;
                      return 1;
                  })
            .fail(this, [&](const PromiseError &error) {
                text = error.text();
                isException = error.isException();
                return -1;
            });
    settle();
    QVERIFY(!thenRan);
    QCOMPARE(text, QStringLiteral("errno 3"));
    QVERIFY(!isException);
    // The value returned by the fail handler, -1, fulfils the last promise: a handled error ends
    // there.
    QVERIFY(failed.isFulfilled());
}

void TestQtPromise::thrownErrorsRejectTheNextPromise_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isException");
    // The numbers in the first column choose what the handler throws. A PromiseError keeps its
    // text and is not marked as an exception; the other two are marked, and a thrown int has no
    // text, so it gets a fixed one.
    QTest::newRow("a promise error, as it is") << 0 << "no conclusion" << false;
    QTest::newRow("a standard exception, with its text") << 1 << "bad reply" << true;
    QTest::newRow("anything else") << 2 << "unknown exception" << true;
}

void TestQtPromise::thrownErrorsRejectTheNextPromise()
{
    QFETCH(int, what);
    QFETCH(QString, text);
    QFETCH(bool, isException);
    PromiseError seen;
    bool reached = false;
    Promise<int>([](const auto &resolve, const auto &) { resolve(1); })
        .then(this,
              [what](int) -> int {
                  // Every path throws, so the int return type has to be written out: deduced, it
                  // would be void, and the next handler takes an int.
                  if (what == 0)
                      throw PromiseError(QStringLiteral("no conclusion"));
                  if (what == 1)
                      throw std::runtime_error("bad reply");
                  throw 42;
              })
        .then(this, [&reached](int) { reached = true; })
        .fail(this, [&seen](const PromiseError &error) { seen = error; });
    settle();
    QVERIFY(!reached);
    QCOMPARE(seen.text(), text);
    QCOMPARE(seen.isException(), isException);
}

void TestQtPromise::failRecoversWithAValue()
{
    int seen = 0;
    Promise<int>([](const auto &, const auto &reject) {
        reject(PromiseError());
    }).fail(this, [](const PromiseError &) {
          // The handler returns the promise's own type, so the then behind it runs with 5 as if
          // nothing had failed.
          return 5;
      }).then(this, [&seen](int value) { seen = value; });
    settle();
    QCOMPARE(seen, 5);
}

void TestQtPromise::thenWithTwoHandlers_data()
{
    QTest::addColumn<bool>("fulfil");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fulfilled") << true << "value 2";
    QTest::newRow("rejected") << false << "error lost";
}

void TestQtPromise::thenWithTwoHandlers()
{
    QFETCH(bool, fulfil);
    QFETCH(QString, expected);
    QString seen;
    // Exactly one of the two handlers runs, and both return a QString, so the handler behind them
    // gets its text either way: "value 2" or "error lost".
    settledWith(fulfil, 2, QStringLiteral("lost"))
        .then(
            this, [](int value) { return QStringLiteral("value %1").arg(value); },
            [](const PromiseError &error) { return QStringLiteral("error ") + error.text(); })
        .then(this, [&seen](const QString &text) { seen = text; });
    settle();
    QCOMPARE(seen, expected);
}

void TestQtPromise::finallyRunsEitherWayAndPassesTheOutcomeOn_data()
{
    QTest::addColumn<bool>("fulfil");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("expected");
    // Without a throw the handler's own end does not touch the outcome: 3 or "first" passes
    // through. A throw replaces even a fulfilled outcome with the new error.
    QTest::newRow("fulfilled") << true << false << "value 3";
    QTest::newRow("rejected") << false << false << "error first";
    QTest::newRow("fulfilled, finally throws") << true << true << "error in finally";
}

void TestQtPromise::finallyRunsEitherWayAndPassesTheOutcomeOn()
{
    QFETCH(bool, fulfil);
    QFETCH(bool, throws);
    QFETCH(QString, expected);
    int finallyRuns = 0;
    QString seen;
    settledWith(fulfil, 3, QStringLiteral("first"))
        .finally(this,
                 [&finallyRuns, throws]() {
                     ++finallyRuns;
                     if (throws)
                         throw PromiseError(QStringLiteral("in finally"));
                 })
        .then(
            this, [&seen](int value) { seen = QStringLiteral("value %1").arg(value); },
            [&seen](const PromiseError &error) { seen = QStringLiteral("error ") + error.text(); });
    settle();
    // Checked as a count, since a handler attached for both outcomes must still run once only.
    QCOMPARE(finallyRuns, 1);
    QCOMPARE(seen, expected);
}

void TestQtPromise::settledOnlyOnce()
{
    Deferred<int> deferred;
    QList<int> values;
    int errors = 0;
    deferred.promise.then(
        this, [&values](int value) { values << value; }, [&errors](const PromiseError &) { ++errors; });
    (*deferred.resolve)(1);
    (*deferred.resolve)(2);
    (*deferred.reject)(PromiseError());
    // The first call, with 1, decided the outcome. The second value and the rejection are ignored
    // without an error, so the list holds one entry and the reject handler did not run.
    settle();
    QCOMPARE(values, QList<int>{1});
    QCOMPARE(errors, 0);
}

void TestQtPromise::executorThatThrowsRejects()
{
    // The exception does not leave the constructor: it is turned into a rejection, visible before
    // any event is delivered.
    const Promise<int> promise([](const auto &, const auto &) { throw std::runtime_error("no reply"); });
    QVERIFY(promise.isRejected());
    QString seen;
    promise.fail(this, [&seen](const PromiseError &error) {
        seen = error.text();
        return 0;
    });
    settle();
    QCOMPARE(seen, QStringLiteral("no reply"));
}

void TestQtPromise::chainedAfterSettlingStillRuns()
{
    const Promise<int> done([](const auto &resolve, const auto &) { resolve(9); });
    settle();
    int seen = 0;
    // The promise has long been fulfilled and its events delivered, yet the new continuation is
    // still posted rather than called inside then(), as the 0 on the next check shows.
    done.then(this, [&seen](int value) { seen = value; });
    QCOMPARE(seen, 0);
    settle();
    QCOMPARE(seen, 9);
}

void TestQtPromise::voidPromises()
{
    Deferred<void> deferred;
    QStringList steps;
    // Nothing is rejected, so fail is passed over and its step is absent from the list, while the
    // fulfilment goes on through it to finally.
    const Promise<void> last = deferred.promise.then(this, [&steps]() { steps << QStringLiteral("then"); })
                                   .fail(this, [&steps](const PromiseError &) { steps << QStringLiteral("fail"); })
                                   .finally(this, [&steps]() { steps << QStringLiteral("finally"); });
    QVERIFY(last.isPending());
    (*deferred.resolve)();
    settle();
    // The parentheses keep the preprocessor from taking the comma inside the braces as one between
    // macro arguments.
    QCOMPARE(steps, (QStringList{"then", "finally"}));
    QVERIFY(last.isFulfilled());
}

void TestQtPromise::continuationRunsInTheReceiversThread()
{
    WorkerThread worker;
    // Written in the worker's thread and read here, hence atomic.
    std::atomic<QThread *> ranIn{nullptr};
    Promise<int>([](const auto &resolve, const auto &) { resolve(1); }).then(worker.object, [&ranIn](int) {
        ranIn = QThread::currentThread();
    });
    // settle() would not help, because the continuation is posted to the worker's thread; this
    // polls until that thread has run it.
    QTRY_VERIFY(ranIn.load() != nullptr);
    QCOMPARE(ranIn.load(), &worker.thread);
}

void TestQtPromise::settledFromAnotherThread()
{
    Deferred<QString> deferred;
    QThread *ranIn = nullptr;
    QString seen;
    // Plain variables are enough here: the continuation runs in the receiver's thread, which is
    // the one that reads them, and not in the thread that settles.
    deferred.promise.then(this, [&](const QString &text) {
        ranIn = QThread::currentThread();
        seen = text;
    });
    std::unique_ptr<QThread> settler(QThread::create([&deferred]() { (*deferred.resolve)(QStringLiteral("late")); }));
    settler->start();
    // Waiting for the thread to end keeps deferred alive while it is used there. No events are
    // delivered during the wait, so the continuation runs only in the check that follows.
    QVERIFY(settler->wait(5000));
    QTRY_COMPARE(seen, QStringLiteral("late"));
    QCOMPARE(ranIn, QThread::currentThread());
}

void TestQtPromise::goneReceiverRunsNothing()
{
    // Gone before the promise is settled, and gone after it was settled but before the turn
    // on which the continuation would have run.
    for (const bool settleFirst : {false, true}) {
        Deferred<int> deferred;
        auto receiver = std::make_unique<QObject>();
        bool ran = false;
        const Promise<void> next = deferred.promise.then(receiver.get(), [&ran](int) { ran = true; });
        if (settleFirst)
            (*deferred.resolve)(1);
        // In the second round the continuation is already posted at this point, and destroying the
        // receiver has to cancel it.
        receiver.reset();
        if (!settleFirst)
            (*deferred.resolve)(1);
        settle();
        QVERIFY(!ran);
        // A continuation that did not run has no outcome to pass on, so the next promise is
        // neither fulfilled nor rejected.
        QVERIFY(next.isPending());
    }
}

// Creates a QCoreApplication only, which is enough to deliver posted events without a display.
QTEST_GUILESS_MAIN(TestQtPromise)
#include "tst_qtpromise.moc"
