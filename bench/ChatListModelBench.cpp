// Conversation updates: the list model's own re-placing against a sorting proxy with dynamic
// sorting over a standard item model that holds the same rows in the same order. Four workloads
// run on both sides with the same operations, in lists of 1,000, 10,000 and 100,000
// conversations; each side's final order is checked, and the two orders must be the same. Then
// the initial fill and the memory per row.
//
// The runs of a list size take turns (every workload and side once, then again): a run's figure
// is the least of its runs, and taking turns spreads them over the whole block, so that a moment
// of a busy machine slows one of them, not all. At 10,000 conversations drafts and the mix must
// be at least 30 times as fast as the proxy.
#include <KivChat/chatlist/ChatListModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTextDocumentFragment>

#include "BenchMain.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace KivEngine;

namespace {

const int OpsPerIteration = KivBench::count(1000, 100);

// A list size and its turns. A run of the list model takes about a millisecond per iteration, one
// of the proxy tens of them: the model runs in every turn, the proxy in some, so that the model's
// figure, the least of its runs, does not hang on one moment of a busy machine. Each run starts
// from the same records and the same operations, so the last one's order is the same whichever
// side ran more.
struct ListSize
{
    int rows;
    int iterations; // per run, the same on both sides
    int turns;      // model runs
    int proxyRuns;
};
const ListSize Sizes[] = {
    {KivBench::count(1000, 100), 10, KivBench::repetitions(41), KivBench::repetitions(7)},
    {KivBench::count(10000, 1000), 10, KivBench::repetitions(41), KivBench::repetitions(7)},
    {KivBench::count(100000, 2000), 2, KivBench::repetitions(11), KivBench::repetitions(3)},
};
const int TargetRows = Sizes[1].rows;
constexpr double TargetRatio = 30;

// The list the engine holds now.
int g_rows = 0;

int openRow() // the conversation open in the mixed workload
{
    return int(qint64(g_rows) * 4321 / 10000);
}

const uint BaseTime = uint(QDateTime(QDate(2026, 3, 2), QTime(9, 0)).toSecsSinceEpoch());

quint64 idOf(int i)
{
    return quint64(100000 + i);
}

// Row i at the start: spread over the past weeks, a few of them pinned.
uint initialTime(int i)
{
    return BaseTime - uint(i) * 97;
}

bool initiallyPinned(int i)
{
    return i % 500 == 0;
}

// ---- The operations, the same on both sides ----

enum class Workload : int {
    Moves,
    Unread,
    Drafts,
    Mix
};

const char *workloadName(Workload workload)
{
    switch (workload) {
    case Workload::Moves:
        return "new-message moves";
    case Workload::Unread:
        return "unread changes";
    case Workload::Drafts:
        return "drafts set and cleared";
    case Workload::Mix:
        return "mix 60/30/10, one open";
    }
    return "";
}

struct Op
{
    enum Kind {
        Move,   // a new last message: msgTime = time
        Unread, // unread count = value
        Draft   // a draft with text (value 1) or an empty composer (value 0), at time
    };
    Kind kind = Move;
    int row = 0; // the conversation, by its index at the start
    uint value = 0;
    uint time = 0;
};

class OpStream
{
public:
    explicit OpStream(Workload workload)
        : m_workload(workload)
    {
    }

    Op next()
    {
        Op op;
        op.row = std::uniform_int_distribution<int>(0, g_rows - 1)(m_random);
        op.time = ++m_clock;
        const int roll = std::uniform_int_distribution<int>(0, 99)(m_random);
        switch (m_workload) {
        case Workload::Moves:
            op.kind = Op::Move;
            break;
        case Workload::Unread:
            op.kind = Op::Unread;
            break;
        case Workload::Drafts:
            op.kind = Op::Draft;
            break;
        case Workload::Mix:
            op.kind = roll < 60 ? Op::Move : roll < 90 ? Op::Unread : Op::Draft;
            break;
        }
        op.value = op.kind == Op::Unread ? uint(roll % 9) : uint(roll % 2);
        return op;
    }

private:
    Workload m_workload;
    std::mt19937 m_random{42};
    uint m_clock = BaseTime;
};

// The final orders as conversation ids, per list size, workload and side, from the last run.
std::map<std::tuple<int, int, bool>, std::vector<quint64>> g_finalOrders;

// ---- The list model ----

// The chat engine's records, listed once; each run puts their fields back.
Sessions g_records;

// The engine's list of that many conversations, made when the size changes.
void fillEngine(int rows)
{
    if (rows == g_rows)
        return;
    auto *chat = ChatEngine::instance();
    chat->reset();
    for (int i = 0; i < rows; ++i)
        chat->addSession(Session(ClusterID(idOf(i), ClusterType::Group)));
    chat->sessions(g_records);
    g_rows = rows;
}

void restoreRecords()
{
    for (int i = 0; i < g_rows; ++i) {
        Session session(ClusterID(idOf(i), ClusterType::Group));
        session.setMsgTime(initialTime(i));
        session.setIsTop(initiallyPinned(i));
        *g_records[size_t(i)] = session;
    }
}

ChatListModel *openModel()
{
    restoreRecords();
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime, Qt::UTC));
    ChatListModel *model = ChatListModel::instance();
    QCoreApplication::processEvents(); // the model's engine connections
    return model;
}

void closeModel()
{
    ChatListModel::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A row's time in the order, as the list model keeps it: its latest activity, the last message
// or the draft, whichever is later (a cleared draft keeps its time).
uint sortTime(uint draftTime, uint msgTime)
{
    return std::max(draftTime, msgTime);
}

// The rows in order by the record fields the workloads change and the bench's own draft times.
// The time each conversation's draft sorts it by, as the model keeps it: a draft taken out keeps
// its time, and so does the same draft put back; a new draft takes the time it was written.
class DraftTimes
{
public:
    explicit DraftTimes(size_t rows)
        : m_times(rows)
        , m_drafted(rows)
        , m_takenOut(rows)
    {
    }

    // The row's draft set (or cleared) at now: the time it sorts by from then on.
    uint set(size_t row, bool hasDraft, uint now)
    {
        if (m_drafted[row] && !hasDraft) {
            m_takenOut[row] = true;
        } else if (!m_drafted[row] && hasDraft && m_takenOut[row]) {
            m_takenOut[row] = false;
        } else {
            m_times[row] = !m_drafted[row] && !hasDraft ? 0 : now;
            m_takenOut[row] = false;
        }
        m_drafted[row] = hasDraft;
        return m_times[row];
    }
    const std::vector<uint> &times() const { return m_times; }

private:
    std::vector<uint> m_times;
    std::vector<bool> m_drafted;
    std::vector<bool> m_takenOut;
};

bool modelInOrder(const ChatListModel *model, const std::vector<uint> &draftTimes, std::vector<quint64> *ids)
{
    ids->clear();
    bool ordered = true;
    const Session *previous = nullptr;
    uint previousTime = 0;
    for (const SessionPtr &session : model->sessions()) {
        if (session->fsType() != FakeSessionType::None)
            continue; // the add-friends row closes the list
        const uint draft = draftTimes[size_t(session->clusterID().id() - idOf(0))];
        const uint time = sortTime(draft, session->msgTime());
        if (previous) {
            if (previous->isTop() != session->isTop())
                ordered = ordered && previous->isTop();
            else if (previousTime != time)
                ordered = ordered && previousTime > time;
            else
                ordered = ordered && previous->clusterID().id() > session->clusterID().id();
        }
        ids->push_back(session->clusterID().id());
        previous = session.get();
        previousTime = time;
    }
    return ordered;
}

void BM_ChatListModel(benchmark::State &state)
{
    fillEngine(int(state.range(0)));
    const auto workload = Workload(state.range(1));
    const int openAt = openRow();
    auto *chat = ChatEngine::instance();
    auto *core = CoreEngine::instance();
    ChatListModel *model = openModel();
    // The list view selects the open conversation wherever the model says it is.
    QPersistentModelIndex open;
    QObject view;
    QObject::connect(model, &ChatListModel::chatWith, &view, [&open](const QModelIndex &index) { open = index; });
    if (workload == Workload::Mix)
        model->onChatWith(g_records[openAt]->clusterID(), true);
    const QTextDocumentFragment text = QTextDocumentFragment::fromPlainText(QStringLiteral("see you at nine"));
    const QTextDocumentFragment empty;
    DraftTimes draftTimes(static_cast<size_t>(g_rows)); // what the model stores, for the order check
    Sessions one(1); // the engine's announcement of one changed record

    OpStream ops(workload);
    for (auto _ : state) {
        for (int i = 0; i < OpsPerIteration; ++i) {
            const Op op = ops.next();
            const SessionPtr &record = g_records[size_t(op.row)];
            switch (op.kind) {
            case Op::Move:
            case Op::Unread:
                // The engine changes its record, then says so (its own look-up is not measured).
                if (op.kind == Op::Move)
                    record->setMsgTime(op.time);
                else
                    record->setUnreadCount(op.value);
                one[0] = record;
                emit chat->updateSessions(one);
                break;
            case Op::Draft: {
                core->setClock(QDateTime::fromSecsSinceEpoch(op.time, Qt::UTC));
                model->setDraft(record->clusterID(), op.value ? text : empty);
                draftTimes.set(size_t(op.row), op.value != 0, op.time);
                break;
            }
            }
        }
    }
    std::vector<quint64> ids;
    if (!modelInOrder(model, draftTimes.times(), &ids))
        state.SkipWithError("the list model's rows are out of order");
    else if (workload == Workload::Mix
             && (!open.isValid() || open.data(ChatListRole::SessionRole).value<SessionPtr>() != g_records[openAt]))
        state.SkipWithError("the open conversation's index was lost");
    g_finalOrders[{g_rows, int(workload), true}] = ids;
    closeModel();
}

// ---- The sorting proxy ----

enum ProxyRole : int {
    TopRole = Qt::UserRole + 1,
    LessonRole,
    TaskRole,
    MsgTimeRole,
    IdRole,
    UnreadRole,
    DraftRole,
    DraftTimeRole
};

// The conversation order over the roles of a standard item model.
class OrderProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const bool topA = left.data(TopRole).toBool();
        const bool topB = right.data(TopRole).toBool();
        if (topA != topB)
            return topA;
        const uint lessonA = left.data(LessonRole).toUInt();
        const uint lessonB = right.data(LessonRole).toUInt();
        if (lessonA != lessonB)
            return lessonA != 0 && lessonB != 0 ? lessonA < lessonB : lessonA != 0;
        const bool taskA = left.data(TaskRole).toBool();
        const bool taskB = right.data(TaskRole).toBool();
        if (taskA != taskB)
            return taskA;
        const uint draftA = left.data(DraftTimeRole).toUInt();
        const uint draftB = right.data(DraftTimeRole).toUInt();
        const uint timeA = sortTime(draftA, left.data(MsgTimeRole).toUInt());
        const uint timeB = sortTime(draftB, right.data(MsgTimeRole).toUInt());
        if (timeA != timeB)
            return timeA > timeB;
        return left.data(IdRole).toULongLong() > right.data(IdRole).toULongLong();
    }
};

struct ProxySide
{
    ProxySide()
    {
        source.setColumnCount(1);
        for (int i = 0; i < g_rows; ++i) {
            auto *item = new QStandardItem;
            item->setData(initiallyPinned(i), TopRole);
            item->setData(0u, LessonRole);
            item->setData(false, TaskRole);
            item->setData(initialTime(i), MsgTimeRole);
            item->setData(idOf(i), IdRole);
            item->setData(0u, UnreadRole);
            item->setData(0u, DraftTimeRole);
            source.appendRow(item);
        }
        proxy.setDynamicSortFilter(true);
        proxy.setSourceModel(&source);
        proxy.sort(0, Qt::AscendingOrder);
    }

    QStandardItemModel source;
    OrderProxy proxy;
};

bool proxyInOrder(const QSortFilterProxyModel &proxy, std::vector<quint64> *ids)
{
    ids->clear();
    bool ordered = true;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QModelIndex at = proxy.index(row, 0);
        ids->push_back(at.data(IdRole).toULongLong());
        if (row > 0) {
            const QModelIndex before = proxy.index(row - 1, 0);
            const bool topA = before.data(TopRole).toBool();
            const bool topB = at.data(TopRole).toBool();
            const uint draftA = before.data(DraftTimeRole).toUInt();
            const uint draftB = at.data(DraftTimeRole).toUInt();
            const uint timeA = sortTime(draftA, before.data(MsgTimeRole).toUInt());
            const uint timeB = sortTime(draftB, at.data(MsgTimeRole).toUInt());
            if (topA != topB)
                ordered = ordered && topA;
            else if (timeA != timeB)
                ordered = ordered && timeA > timeB;
            else
                ordered = ordered && ids->at(size_t(row - 1)) > ids->back();
        }
    }
    return ordered;
}

void BM_SortFilterProxy(benchmark::State &state)
{
    fillEngine(int(state.range(0)));
    const auto workload = Workload(state.range(1));
    const int openAt = openRow();
    ProxySide side;
    QPersistentModelIndex open; // the view's selection of the open conversation
    if (workload == Workload::Mix)
        open = side.proxy.mapFromSource(side.source.index(openAt, 0));
    const QString text = QStringLiteral("see you at nine");
    DraftTimes draftTimes(static_cast<size_t>(g_rows));

    OpStream ops(workload);
    for (auto _ : state) {
        for (int i = 0; i < OpsPerIteration; ++i) {
            const Op op = ops.next();
            QStandardItem *item = side.source.item(op.row);
            switch (op.kind) {
            case Op::Move:
                item->setData(op.time, MsgTimeRole);
                break;
            case Op::Unread:
                item->setData(op.value, UnreadRole);
                break;
            case Op::Draft: {
                item->setData(op.value ? text : QString(), DraftRole);
                item->setData(draftTimes.set(size_t(op.row), op.value != 0, op.time), DraftTimeRole);
                break;
            }
            }
        }
    }
    std::vector<quint64> ids;
    if (!proxyInOrder(side.proxy, &ids))
        state.SkipWithError("the proxy's rows are out of order");
    else if (workload == Workload::Mix && (!open.isValid() || open.data(IdRole).toULongLong() != idOf(openAt)))
        state.SkipWithError("the open conversation's index was lost");
    g_finalOrders[{g_rows, int(workload), false}] = ids;
}

// ---- The initial fill ----

void BM_FillChatListModel(benchmark::State &state)
{
    fillEngine(int(state.range(0)));
    restoreRecords();
    for (auto _ : state) {
        ChatListModel *model = ChatListModel::instance();
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        closeModel();
        state.ResumeTiming();
    }
}

void BM_FillSortFilterProxy(benchmark::State &state)
{
    fillEngine(int(state.range(0)));
    for (auto _ : state) {
        auto *side = new ProxySide;
        benchmark::DoNotOptimize(side->proxy.rowCount());
        state.PauseTiming();
        delete side;
        state.ResumeTiming();
    }
}

const Workload Workloads[] = {Workload::Moves, Workload::Unread, Workload::Drafts, Workload::Mix};

// Per list size, in turns: every workload on the model, and on the proxy in some turns; then the
// fills. Each registration is one run.
void registerBenchmarks()
{
    for (const ListSize &size : Sizes) {
        const int proxyEvery = std::max(1, size.turns / std::max(1, size.proxyRuns));
        int proxyRuns = 0;
        for (int turn = 0; turn < size.turns; ++turn) {
            const bool proxyTurn = turn % proxyEvery == 0 && proxyRuns < size.proxyRuns;
            proxyRuns += proxyTurn ? 1 : 0;
            for (Workload workload : Workloads) {
                benchmark::RegisterBenchmark("BM_ChatListModel", &BM_ChatListModel)
                    ->Args({size.rows, int(workload)})
                    ->Iterations(KivBench::iterations(size.iterations))
                    ->Unit(benchmark::kMillisecond);
                if (proxyTurn) {
                    benchmark::RegisterBenchmark("BM_SortFilterProxy", &BM_SortFilterProxy)
                        ->Args({size.rows, int(workload)})
                        ->Iterations(KivBench::iterations(size.iterations))
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
        for (auto function : {&BM_FillChatListModel, &BM_FillSortFilterProxy}) {
            benchmark::RegisterBenchmark(
                function == &BM_FillChatListModel ? "BM_FillChatListModel" : "BM_FillSortFilterProxy", function)
                ->Arg(size.rows)
                ->Iterations(KivBench::iterations(3))
                ->Repetitions(KivBench::repetitions(size.proxyRuns))
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Keeps the time per iteration of every run, by benchmark and arguments, and prints only the
// aggregates of the fills (the turns are many; the summary gives their figures).
class TurnsReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown;
        for (const Run &run : runs) {
            if (run.error_occurred)
                m_errors.push_back(run.benchmark_name() + ": " + run.error_message);
            else if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name + "/" + run.run_name.args].push_back(run.GetAdjustedRealTime());
            if (run.run_type == Run::RT_Aggregate) {
                shown.push_back(run);
                if (run.aggregate_name == "median")
                    m_times[run.run_name.function_name + "/" + run.run_name.args + "/median"].push_back(
                        run.GetAdjustedRealTime());
            }
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // The least and the median of a benchmark's runs, in milliseconds per iteration; 0 for none.
    double least(const std::string &name, const std::string &args) const
    {
        const std::vector<double> times = timesOf(name, args);
        return times.empty() ? 0.0 : times.front();
    }
    double median(const std::string &name, const std::string &args) const
    {
        const std::vector<double> times = timesOf(name, args);
        if (times.empty())
            return 0.0;
        const size_t half = times.size() / 2;
        return times.size() % 2 ? times[half] : (times[half - 1] + times[half]) / 2;
    }
    int runs(const std::string &name, const std::string &args) const { return int(timesOf(name, args).size()); }
    const std::vector<std::string> &errors() const { return m_errors; }

private:
    std::vector<double> timesOf(const std::string &name, const std::string &args) const
    {
        const auto it = m_times.find(name + "/" + args);
        if (it == m_times.end())
            return {};
        std::vector<double> times = it->second;
        std::sort(times.begin(), times.end());
        return times;
    }

    std::map<std::string, std::vector<double>> m_times;
    std::vector<std::string> m_errors;
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Bytes per row that the list adds over the engine's records, and that the proxy side holds.
std::pair<double, double> memoryPerRow(int rows)
{
    fillEngine(rows);
    restoreRecords();
    const size_t beforeModel = heapInUse();
    ChatListModel *model = ChatListModel::instance();
    benchmark::DoNotOptimize(model->rowCount());
    const size_t modelBytes = heapInUse() - beforeModel;
    closeModel();

    const size_t beforeProxy = heapInUse();
    auto *side = new ProxySide;
    const size_t proxyBytes = heapInUse() - beforeProxy;
    delete side;
    return {double(modelBytes) / g_rows, double(proxyBytes) / g_rows};
}

int summarize(const TurnsReporter &reporter)
{
    bool ok = reporter.errors().empty();
    for (const ListSize &size : Sizes) {
        const std::string rows = std::to_string(size.rows);
        std::printf("\n%d operations per iteration in a list of %d conversations, %d iterations per run; the least of"
                    " %d runs of the model and of %d of the proxy (the medians' ratio beside it):\n",
                    OpsPerIteration, size.rows, KivBench::iterations(size.iterations),
                    reporter.runs("BM_ChatListModel", rows + "/0"), reporter.runs("BM_SortFilterProxy", rows + "/0"));
        std::printf("  %-26s %10s %10s %12s %12s %9s %9s  %s\n", "workload", "model ms", "median", "proxy ms", "median",
                    "ratio", "medians", "final order");
        for (Workload workload : Workloads) {
            const std::string args = rows + "/" + std::to_string(int(workload));
            const double own = reporter.least("BM_ChatListModel", args);
            const double proxy = reporter.least("BM_SortFilterProxy", args);
            const double ownMedian = reporter.median("BM_ChatListModel", args);
            const double proxyMedian = reporter.median("BM_SortFilterProxy", args);
            const auto modelOrder = g_finalOrders.find({size.rows, int(workload), true});
            const auto proxyOrder = g_finalOrders.find({size.rows, int(workload), false});
            const bool same = modelOrder != g_finalOrders.end() && proxyOrder != g_finalOrders.end()
                && !modelOrder->second.empty() && modelOrder->second == proxyOrder->second;
            ok = ok && same;
            if (own > 0 && proxy > 0 && ownMedian > 0) {
                std::printf("  %-26s %10.3f %10.3f %12.3f %12.3f %8.1fx %8.1fx  %s\n", workloadName(workload), own,
                            ownMedian, proxy, proxyMedian, proxy / own, proxyMedian / ownMedian,
                            same ? "in order, the same on both sides" : "DIFFERS between the sides");
                if (size.rows == TargetRows && (workload == Workload::Drafts || workload == Workload::Mix))
                    KivBench::checkTarget(proxy / own >= TargetRatio,
                                          "drafts and the mix at least 30 times the proxy's speed at 10,000 rows");
            } else {
                std::printf("  %-26s not measured\n", workloadName(workload));
            }
        }
        const double fillModel = reporter.least("BM_FillChatListModel", rows + "/median");
        const double fillProxy = reporter.least("BM_FillSortFilterProxy", rows + "/median");
        std::printf("  initial fill: model %.2f ms, proxy %.2f ms (medians)\n", fillModel, fillProxy);
        const auto memory = memoryPerRow(size.rows);
        std::printf("  memory per row: model %.0f bytes (over the engine's records), proxy %.0f bytes\n", memory.first,
                    memory.second);
    }
    for (const std::string &error : reporter.errors())
        std::printf("  ERROR %s\n", error.c_str());
    return ok && !KivBench::checksFailed() ? 0 : 1;
}

} // namespace

KivBench::Program KivBench::program()
{
    static TurnsReporter reporter;
    Program program;
    program.setUp = [] {
        CoreEngine::instance()->setMe(1000, QStringLiteral("Me"));
        // A clock in UTC: the stand-in's clock then costs no time-zone look-ups.
        CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime, Qt::UTC));
    };
    program.registerBenchmarks = registerBenchmarks;
    program.reporter = &reporter;
    program.summarize = [] { return summarize(reporter); };
    return program;
}
