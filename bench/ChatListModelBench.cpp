// Conversation updates: the list model's own re-placing against a sorting proxy over a standard
// item model holding the same rows in the same order.
#include <KivChat/chatlist/ChatListModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace KivEngine;

namespace {

constexpr int ListSize = 10000;
constexpr int UpdatesPerRun = 1000;

const uint BaseTime = uint(QDateTime(QDate(2026, 3, 2), QTime(9, 0)).toSecsSinceEpoch());

// The start time of row i: rows are spread over the past weeks, a few of them pinned.
uint initialTime(int i)
{
    return BaseTime - uint(i) * 97;
}

bool initiallyPinned(int i)
{
    return i % 500 == 0;
}

enum ProxyRole : int {
    TopRole = Qt::UserRole + 1,
    LessonRole,
    TaskRole,
    MsgTimeRole,
    IdRole
};

// The conversation order without drafts, over the roles of a standard item model.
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
        const uint timeA = left.data(MsgTimeRole).toUInt();
        const uint timeB = right.data(MsgTimeRole).toUInt();
        if (timeA != timeB)
            return timeA > timeB;
        return left.data(IdRole).toULongLong() > right.data(IdRole).toULongLong();
    }
};

void BM_ChatListModel(benchmark::State &state)
{
    auto *chat = ChatEngine::instance();
    chat->reset();
    for (int i = 0; i < ListSize; ++i) {
        Session session(ClusterID(quint64(100000 + i), ClusterType::Group));
        session.setMsgTime(initialTime(i));
        session.setIsTop(initiallyPinned(i));
        chat->addSession(session);
    }
    ChatListModel *model = ChatListModel::instance();
    QCoreApplication::processEvents(); // the model's engine connections
    Sessions records;
    chat->sessions(records);

    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, ListSize - 1);
    uint clock = BaseTime;
    for (auto _ : state) {
        for (int i = 0; i < UpdatesPerRun; ++i) {
            const SessionPtr &record = records[size_t(pick(random))];
            record->setMsgTime(++clock); // a new last message
            emit chat->updateSessions({record});
        }
    }
    benchmark::DoNotOptimize(model->rowCount());
    ChatListModel::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    chat->reset();
}

void BM_SortFilterProxy(benchmark::State &state)
{
    QStandardItemModel source;
    source.setColumnCount(1);
    for (int i = 0; i < ListSize; ++i) {
        auto *item = new QStandardItem;
        item->setData(initiallyPinned(i), TopRole);
        item->setData(0u, LessonRole);
        item->setData(false, TaskRole);
        item->setData(initialTime(i), MsgTimeRole);
        item->setData(quint64(100000 + i), IdRole);
        source.appendRow(item);
    }
    OrderProxy proxy;
    proxy.setDynamicSortFilter(true);
    proxy.setSourceModel(&source);
    proxy.sort(0, Qt::AscendingOrder);

    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, ListSize - 1);
    uint clock = BaseTime;
    for (auto _ : state) {
        for (int i = 0; i < UpdatesPerRun; ++i)
            source.item(pick(random))->setData(++clock, MsgTimeRole);
    }
    benchmark::DoNotOptimize(proxy.rowCount());
}

BENCHMARK(BM_ChatListModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFilterProxy)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's time per run for the comparison.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double time(const std::string &name) const
    {
        const auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    CoreEngine::instance()->setMe(1000, QStringLiteral("Me"));
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double own = reporter.time("BM_ChatListModel");
    const double proxy = reporter.time("BM_SortFilterProxy");
    if (own > 0 && proxy > 0) {
        std::printf("%d updateSessions in a list of %d: ChatListModel %.3f ms, "
                    "QSortFilterProxyModel over QStandardItemModel %.3f ms, ratio (proxy / model) %.2f\n",
                    UpdatesPerRun, ListSize, own, proxy, proxy / own);
    }
    return 0;
}
