// Conversation updates: the list model's own re-placing against a sorting proxy with dynamic
// sorting over a standard item model that holds the same rows in the same order. Four workloads
// run on both sides in one run with the same operations; each side's final order is checked, and
// the two orders must be the same. Then the initial fill and the memory per row.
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
#include <vector>

using namespace KivEngine;

namespace {

const int ListSize = KivBench::count(10000, 1000);
const int OpsPerIteration = KivBench::count(1000, 100);
constexpr int IterationsPerRun = 10;
constexpr int Repetitions = 7;
// A run of the list model takes about a millisecond per iteration, one of the proxy tens of
// them: the model runs more often, so that its figure, the least of its runs, does not hang on
// one moment of a busy machine. Each run starts from the same records and the same operations,
// so the last one's order is the same whichever side ran more.
constexpr int ModelRepetitions = 41;
const int OpenRow = KivBench::count(4321, 432); // the conversation open in the mixed workload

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
        op.row = std::uniform_int_distribution<int>(0, ListSize - 1)(m_random);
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

// The final orders as conversation ids, per workload and side, from the last repetition.
std::map<std::pair<int, bool>, std::vector<quint64>> g_finalOrders;

// ---- The list model ----

// The chat engine's records, listed once; each run puts their fields back.
Sessions g_records;

void fillEngine()
{
    auto *chat = ChatEngine::instance();
    chat->reset();
    for (int i = 0; i < ListSize; ++i)
        chat->addSession(Session(ClusterID(idOf(i), ClusterType::Group)));
    chat->sessions(g_records);
}

void restoreRecords()
{
    for (int i = 0; i < ListSize; ++i) {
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
    const auto workload = Workload(state.range(0));
    auto *chat = ChatEngine::instance();
    auto *core = CoreEngine::instance();
    ChatListModel *model = openModel();
    // The list view selects the open conversation wherever the model says it is.
    QPersistentModelIndex open;
    QObject view;
    QObject::connect(model, &ChatListModel::chatWith, &view, [&open](const QModelIndex &index) { open = index; });
    if (workload == Workload::Mix)
        model->onChatWith(g_records[OpenRow]->clusterID(), true);
    const QTextDocumentFragment text = QTextDocumentFragment::fromPlainText(QStringLiteral("see you at nine"));
    const QTextDocumentFragment empty;
    std::vector<uint> draftTimes(ListSize); // what the model stores, for the order check
    std::vector<bool> drafted(ListSize);
    std::vector<bool> takenOut(ListSize); // a draft cleared that the same text may put back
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
                const size_t row = size_t(op.row);
                // A draft taken out keeps its time, and so does the same draft put back.
                if (drafted[row] && !op.value) {
                    takenOut[row] = true;
                } else if (!drafted[row] && op.value && takenOut[row]) {
                    takenOut[row] = false;
                } else {
                    draftTimes[row] = !drafted[row] && !op.value ? 0 : op.time;
                    takenOut[row] = false;
                }
                drafted[row] = op.value != 0;
                break;
            }
            }
        }
    }
    std::vector<quint64> ids;
    if (!modelInOrder(model, draftTimes, &ids))
        state.SkipWithError("the list model's rows are out of order");
    else if (workload == Workload::Mix
             && (!open.isValid() || open.data(ChatListRole::SessionRole).value<SessionPtr>() != g_records[OpenRow]))
        state.SkipWithError("the open conversation's index was lost");
    g_finalOrders[{int(workload), true}] = ids;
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
        for (int i = 0; i < ListSize; ++i) {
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
    const auto workload = Workload(state.range(0));
    ProxySide side;
    QPersistentModelIndex open; // the view's selection of the open conversation
    if (workload == Workload::Mix)
        open = side.proxy.mapFromSource(side.source.index(OpenRow, 0));
    const QString text = QStringLiteral("see you at nine");
    std::vector<bool> drafted(ListSize);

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
                item->setData(!drafted[size_t(op.row)] && !op.value ? 0u : op.time, DraftTimeRole);
                drafted[size_t(op.row)] = op.value != 0;
                break;
            }
            }
        }
    }
    std::vector<quint64> ids;
    if (!proxyInOrder(side.proxy, &ids))
        state.SkipWithError("the proxy's rows are out of order");
    else if (workload == Workload::Mix && (!open.isValid() || open.data(IdRole).toULongLong() != idOf(OpenRow)))
        state.SkipWithError("the open conversation's index was lost");
    g_finalOrders[{int(workload), false}] = ids;
}

// ---- The initial fill ----

void BM_FillChatListModel(benchmark::State &state)
{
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
    for (auto _ : state) {
        auto *side = new ProxySide;
        benchmark::DoNotOptimize(side->proxy.rowCount());
        state.PauseTiming();
        delete side;
        state.ResumeTiming();
    }
}

double leastOf(const std::vector<double> &times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

void registerBenchmarks()
{
    for (Workload workload : {Workload::Moves, Workload::Unread, Workload::Drafts, Workload::Mix}) {
        for (auto function : {&BM_ChatListModel, &BM_SortFilterProxy}) {
            const bool model = function == &BM_ChatListModel;
            benchmark::RegisterBenchmark(model ? "BM_ChatListModel" : "BM_SortFilterProxy", function)
                ->Arg(int(workload))
                ->Iterations(KivBench::iterations(IterationsPerRun))
                ->Repetitions(KivBench::repetitions(model ? ModelRepetitions : Repetitions))
                ->ComputeStatistics("min", leastOf)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (auto function : {&BM_FillChatListModel, &BM_FillSortFilterProxy}) {
        benchmark::RegisterBenchmark(
            function == &BM_FillChatListModel ? "BM_FillChatListModel" : "BM_FillSortFilterProxy", function)
            ->Iterations(KivBench::iterations(3))
            ->Repetitions(KivBench::repetitions(Repetitions))
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
}

// Prints as usual and keeps each benchmark's median and least time per iteration.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                m_errors.push_back(run.benchmark_name() + ": " + run.error_message);
            else if (run.run_type == Run::RT_Aggregate && (run.aggregate_name == "median" || run.aggregate_name == "min"))
                m_aggregates[run.aggregate_name + ":" + run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string &name, const std::string &args = std::string()) const
    {
        return aggregate("median", name, args);
    }
    double least(const std::string &name, const std::string &args) const { return aggregate("min", name, args); }
    const std::vector<std::string> &errors() const { return m_errors; }

private:
    double aggregate(const std::string &which, const std::string &name, const std::string &args) const
    {
        const auto it = m_aggregates.find(which + ":" + name + "/" + args);
        return it == m_aggregates.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> m_aggregates;
    std::vector<std::string> m_errors;
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Bytes per row that the list adds over the engine's records, and that the proxy side holds.
std::pair<double, double> memoryPerRow()
{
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
    return {double(modelBytes) / ListSize, double(proxyBytes) / ListSize};
}

int summarize(const MedianReporter &reporter)
{
    std::printf("\n%d operations per run in a list of %d conversations, the least of %d runs of the model and of %d of"
                " the proxy (the median's ratio beside it):\n",
                OpsPerIteration, ListSize, KivBench::repetitions(ModelRepetitions), KivBench::repetitions(Repetitions));
    std::printf("  %-26s %12s %12s %10s %10s  %s\n", "workload", "model ms", "proxy ms", "ratio", "median", "final order");
    for (Workload workload : {Workload::Moves, Workload::Unread, Workload::Drafts, Workload::Mix}) {
        const std::string arg = std::to_string(int(workload));
        const double own = reporter.least("BM_ChatListModel", arg);
        const double proxy = reporter.least("BM_SortFilterProxy", arg);
        const double ownMedian = reporter.median("BM_ChatListModel", arg);
        const double proxyMedian = reporter.median("BM_SortFilterProxy", arg);
        const auto modelOrder = g_finalOrders.find({int(workload), true});
        const auto proxyOrder = g_finalOrders.find({int(workload), false});
        const bool same = modelOrder != g_finalOrders.end() && proxyOrder != g_finalOrders.end()
            && !modelOrder->second.empty() && modelOrder->second == proxyOrder->second;
        if (own > 0 && proxy > 0 && ownMedian > 0)
            std::printf("  %-26s %12.3f %12.3f %9.1fx %9.1fx  %s\n", workloadName(workload), own, proxy, proxy / own,
                        proxyMedian / ownMedian, same ? "in order, the same on both sides" : "DIFFERS between the sides");
        else
            std::printf("  %-26s not measured\n", workloadName(workload));
    }
    const double fillModel = reporter.median("BM_FillChatListModel");
    const double fillProxy = reporter.median("BM_FillSortFilterProxy");
    std::printf("  initial fill of %d: model %.2f ms, proxy %.2f ms\n", ListSize, fillModel, fillProxy);
    const auto memory = memoryPerRow();
    std::printf("  memory per row: model %.0f bytes (over the engine's records), proxy %.0f bytes\n", memory.first,
                memory.second);
    for (const std::string &error : reporter.errors())
        std::printf("  ERROR %s\n", error.c_str());
    return reporter.errors().empty() ? 0 : 1;
}

} // namespace

KivBench::Program KivBench::program()
{
    static MedianReporter reporter;
    Program program;
    program.setUp = [] {
        CoreEngine::instance()->setMe(1000, QStringLiteral("Me"));
        // A clock in UTC: the stand-in's clock then costs no time-zone look-ups.
        CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime, Qt::UTC));
        fillEngine();
    };
    program.registerBenchmarks = registerBenchmarks;
    program.reporter = &reporter;
    program.summarize = [] { return summarize(reporter); };
    return program;
}
