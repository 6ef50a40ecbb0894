// The message list of one conversation against the 16.7 ms of a frame at 60 Hz: opening a
// conversation (the newest page built into rows and laid out at a width of 600, in a list view
// with the row delegate and in the message view), and a burst of new messages into the open
// conversation, each merge timed on its own. The burst runs into the newest page and into lists
// already holding 5,000 and 50,000 rows (200,000 without the list views); and four ways: the
// model without a view, the list view asking each row for its size, a list view that keeps the
// sizes it was given, and the message view, whose rows keep their measured sizes and which lays
// out only the rows that come; beside them a stock QAbstractListModel appending each message in
// a QListView with a QStyledItemDelegate. And older pages of 30 loaded one after another from a
// store of 50,000, each timed from the click on the More row to its rows laid out (in the list
// views and in the message view), the store read by the model's loading thread. The summary
// gives how the cost of a new message grows with the list.
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include "BenchClass.h"
#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(901, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr quint64 Peer = 2001;
constexpr quint64 FirstID = 10001;
constexpr int Width = 600;
const int BurstSize = KivBench::count(1000, 40);
const int BigListBurst = KivBench::count(50, 5);    // messages timed into each big list
const int OlderPageCount = KivBench::count(100, 3); // pages of 30 loaded one after another
const int OlderStore = KivBench::count(50000, 300);
const int BigStore = KivBench::count(5000, 100); // the big lists: BigStore and OlderStore rows
const int HugeStore = KivBench::count(200000, 400); // the longest list, without the slow list views
constexpr double FrameMs = 1000.0 / 60.0;
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

ChatMsg textOf(quint64 msgID)
{
    ChatMsg msg;
    msg.setClusterID(Class);
    msg.setMsgID(msgID);
    msg.setTalkerUID(Peer);
    msg.setTime(BaseTime + uint(msgID - FirstID) * 45);
    msg.setType(ChatMsgType::Text);
    msg.setContent(QStringLiteral("message number %1 of the class").arg(msgID));
    return msg;
}

// The class with the user and a peer, and a store of count messages.
void fillStore(int count)
{
    KivBench::setUpClassOfTwo(Class, Me, Peer, BaseTime);
    auto *chat = ChatEngine::instance();
    for (int i = 0; i < count; ++i)
        chat->addMessage(textOf(FirstID + quint64(i)));
}

enum class ViewMode : int {
    None,        // the model alone
    AskRows,     // the row delegate: each layout asks every row for its size
    KeptSizes,   // the row delegate, with the sizes it was given kept per row and width
    MessageView, // the message view with the row delegate
    Stock,       // what a Qt developer would write first: messages appended to a vector in a list view
};

const char *modeName(ViewMode mode)
{
    switch (mode) {
    case ViewMode::None:
        return "no view";
    case ViewMode::AskRows:
        return "list view";
    case ViewMode::KeptSizes:
        return "list view, sizes kept";
    case ViewMode::MessageView:
        return "message view";
    case ViewMode::Stock:
        return "stock list view";
    }
    return "";
}

// The row delegate with a memory of the sizes its rows gave; no row changes during a burst.
class KeptSizesDelegate : public ChatMsgViewItem
{
public:
    using ChatMsgViewItem::ChatMsgViewItem;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto key =
            qMakePair(index.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>(), option.rect.width());
        auto it = m_sizes.find(key);
        if (it == m_sizes.end())
            it = m_sizes.insert(key, ChatMsgViewItem::sizeHint(option, index));
        return it.value();
    }

private:
    mutable QHash<QPair<ChatMessageItem *, int>, QSize> m_sizes;
};

// The stock side: the messages in a stock model, in a QListView with a QStyledItemDelegate, 600
// wide, following the new messages.
struct StockPage
{
    StockPage(int stored, int rowsBefore)
        : model(Class)
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setWordWrap(true);
        view.setItemDelegate(new QStyledItemDelegate(&view));
        view.resize(Width, 720);
        ChatMsgs shown;
        ChatEngine::instance()->queryChatMsgs(Class, shown, FirstID + quint64(stored - 31 - rowsBefore),
                                              FirstID + quint64(stored));
        model.open(shown);
        model.followNewMessages();
        view.setModel(&model);
        view.show();
    }
    ~StockPage() { view.setModel(nullptr); }

    QListView view;
    KivBench::StockMessageModel model;
};

// A conversation page: the list view, 600 wide, with the row delegate over the model.
struct Page
{
    explicit Page(ViewMode mode = ViewMode::AskRows)
        : view(mode == ViewMode::MessageView ? new ChatMsgView : new QListView)
    {
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        if (mode == ViewMode::KeptSizes)
            view->setItemDelegate(new KeptSizesDelegate(view.get()));
        else
            view->setItemDelegate(new ChatMsgViewItem(view.get()));
        view->resize(Width, 720);
        model = new ChatMsgViewModel(view.get(), mode == ViewMode::None ? nullptr : view.get());
        view->setModel(model);
        view->show();
    }
    // The model goes first: as a child of the view it would look at the view half destroyed.
    ~Page() { delete model; }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;
    // Opened and laid out.
    void open()
    {
        model->chatWith(Class, true, false);
        benchmark::DoNotOptimize(view->visualRect(model->index(model->rowCount() - 1)));
    }
    int viewportWidth() const { return view->viewport()->width(); }

    std::unique_ptr<QListView> view;
    ChatMsgViewModel *model = nullptr;
};

struct Merges
{
    double meanMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
    int rows = 0;
    int count = 0;
    double firstMs = 0;
    double lastMs = 0;
};

Merges summarize(const std::vector<double> &times, int rows)
{
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    Merges merges;
    for (double t : times)
        merges.meanMs += t;
    merges.meanMs /= std::max<size_t>(1, times.size());
    merges.p99Ms = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    merges.maxMs = sorted.empty() ? 0 : sorted.back();
    merges.firstMs = times.empty() ? 0 : times.front();
    merges.lastMs = times.empty() ? 0 : times.back();
    merges.rows = rows;
    merges.count = int(times.size());
    return merges;
}

std::map<std::pair<int, int>, Merges> g_bursts; // by rows before the burst and view mode
std::map<int, Merges> g_olderPages;             // by view mode
std::map<std::pair<int, int>, double> g_openMs; // by store size and view mode
std::map<std::pair<int, int>, int> g_openRows;  // by store size and view mode
std::vector<std::string> g_errors;

void BM_OpenConversation(benchmark::State &state)
{
    const int stored = int(state.range(0));
    const auto mode = ViewMode(state.range(1));
    fillStore(stored);
    Page page(mode);
    if (page.viewportWidth() != Width)
        state.SkipWithError("the rows are not 600 wide");
    double totalMs = 0;
    int opens = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page.open();
        totalMs += timer.nsecsElapsed() / 1e6;
        ++opens;
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    g_openMs[{stored, int(mode)}] = totalMs / std::max(1, opens);
    g_openRows[{stored, int(mode)}] = page.model->rowCount();
    state.counters["rows"] = page.model->rowCount();
}

// Arguments: rows before the burst (0: the newest page just opened) and the view mode.
void BM_ReceiveBurst(benchmark::State &state)
{
    const int rowsBefore = int(state.range(0));
    const auto mode = ViewMode(state.range(1));
    const int burst = rowsBefore > 0 ? BigListBurst : BurstSize;
    const int stored = std::max(BigStore, rowsBefore + 30);
    std::vector<double> times;
    int rowsAfterOpen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(stored);
        std::unique_ptr<Page> page;
        std::unique_ptr<StockPage> stock;
        if (mode == ViewMode::Stock) {
            stock = std::make_unique<StockPage>(stored, rowsBefore);
        } else {
            page = std::make_unique<Page>(mode);
            page->open();
            if (rowsBefore > 0) {
                // The older rows as the history loader merges them: one page above the newest.
                ChatMsgs older;
                ChatEngine::instance()->queryChatMsgs(Class, older, FirstID + quint64(stored - 30 - rowsBefore),
                                                      FirstID + quint64(stored - 31));
                page->model->onAppendTop(older, false);
            }
        }
        QListView *view = page ? page->view.get() : &stock->view;
        QAbstractItemModel *model = page ? static_cast<QAbstractItemModel *>(page->model) : &stock->model;
        rowsAfterOpen = model->rowCount();
        benchmark::DoNotOptimize(view->visualRect(model->index(rowsAfterOpen - 1, 0)));
        QCoreApplication::processEvents();
        state.ResumeTiming();

        auto *chat = ChatEngine::instance();
        for (int i = 0; i < burst; ++i) {
            QElapsedTimer timer;
            timer.start();
            chat->receiveMessage(textOf(FirstID + quint64(stored + i)));
            // A stock list view lays its rows out when asked for a place.
            if (stock)
                benchmark::DoNotOptimize(view->visualRect(model->index(model->rowCount() - 1, 0)));
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        state.PauseTiming();
        if (model->rowCount() < rowsAfterOpen + burst)
            g_errors.push_back("a received message got no row");
        stock.reset();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    const Merges merges = summarize(times, rowsAfterOpen);
    g_bursts[{rowsBefore, int(mode)}] = merges;
    state.counters["mean_ms"] = merges.meanMs;
    state.counters["max_ms"] = merges.maxMs;
}

// Older pages one after another, each from the More row's click until its rows are laid out.
void BM_OlderPages(benchmark::State &state)
{
    const auto mode = ViewMode(state.range(0));
    std::vector<double> times;
    int rowsAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(OlderStore);
        Page page(mode);
        page.open();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < OlderPageCount; ++i) {
            const QModelIndex top = page.model->index(0);
            auto *more =
                qobject_cast<ChatMessageMoreItem *>(top.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>());
            if (!more) {
                g_errors.push_back("no More row to click");
                break;
            }
            QElapsedTimer timer;
            timer.start();
            page.model->setData(top, 30, ChatItemModelRole::ShowMoreRole);
            const QDeadlineTimer deadline(5000);
            while (more->isLoading() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            benchmark::DoNotOptimize(page.view->visualRect(page.model->index(0)));
            times.push_back(timer.nsecsElapsed() / 1e6);
            if (more->isLoading()) {
                g_errors.push_back("an older page never came");
                break;
            }
        }
        rowsAfter = page.model->rowCount();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    g_olderPages[int(mode)] = summarize(times, rowsAfter);
    state.counters["mean_ms"] = g_olderPages[int(mode)].meanMs;
    state.counters["max_ms"] = g_olderPages[int(mode)].maxMs;
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.registerBenchmarks = [] {
        for (ViewMode mode : {ViewMode::AskRows, ViewMode::MessageView}) {
            benchmark::RegisterBenchmark("BM_OpenConversation", BM_OpenConversation)
                ->Args({BigStore, int(mode)})
                ->Args({OlderStore, int(mode)})
                ->Iterations(KivBench::iterations(50))
                ->Unit(benchmark::kMillisecond);
        }
        for (int rows : {0, BigStore, OlderStore}) {
            for (ViewMode mode :
                 {ViewMode::None, ViewMode::AskRows, ViewMode::KeptSizes, ViewMode::MessageView, ViewMode::Stock}) {
                benchmark::RegisterBenchmark("BM_ReceiveBurst", BM_ReceiveBurst)
                    ->Args({rows, int(mode)})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
        // The longest list only where the cost of a row does not grow with the list.
        for (ViewMode mode : {ViewMode::None, ViewMode::MessageView}) {
            benchmark::RegisterBenchmark("BM_ReceiveBurst", BM_ReceiveBurst)
                ->Args({HugeStore, int(mode)})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
        for (ViewMode mode : {ViewMode::AskRows, ViewMode::KeptSizes, ViewMode::MessageView}) {
            benchmark::RegisterBenchmark("BM_OlderPages", BM_OlderPages)
                ->Arg(int(mode))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter frame: %.1f ms.\n", FrameMs, FrameMs / 4);
        for (const auto &open : g_openMs) {
            std::printf("  open, store of %d, %s: %.2f ms per open (%d rows laid out at %d px), %.1f%% of a frame\n",
                        open.first.first, modeName(ViewMode(open.first.second)), open.second, g_openRows[open.first],
                        Width, 100.0 * open.second / FrameMs);
        }
        for (const auto &burst : g_bursts) {
            const Merges &m = burst.second;
            std::printf("  %d messages into %d rows, %s: mean %.3f ms, p99 %.3f ms, slowest %.3f ms per message (%s a "
                        "quarter frame)\n",
                        m.count, m.rows, modeName(ViewMode(burst.first.second)), m.meanMs, m.p99Ms, m.maxMs,
                        m.maxMs < FrameMs / 4 ? "under" : "OVER");
        }
        const auto small = g_bursts.find({BigStore, int(ViewMode::MessageView)});
        for (int rows : {OlderStore, HugeStore}) {
            const auto big = g_bursts.find({rows, int(ViewMode::MessageView)});
            if (big != g_bursts.end() && small != g_bursts.end() && small->second.meanMs > 0) {
                std::printf("  a new message into %d rows costs %.2fx what it costs into %d rows (message view, mean; "
                            "target at most 1.5x)\n",
                            big->second.rows, big->second.meanMs / small->second.meanMs, small->second.rows);
            }
        }
        const auto stock = g_bursts.find({0, int(ViewMode::Stock)});
        const auto product = g_bursts.find({0, int(ViewMode::MessageView)});
        if (stock != g_bursts.end() && product != g_bursts.end() && product->second.meanMs > 0) {
            std::printf("  into the newest page the message view is %.2fx as fast as the stock list view (mean; "
                        "target at least 1x)\n",
                        stock->second.meanMs / product->second.meanMs);
        }
        for (const auto &older : g_olderPages) {
            const Merges &m = older.second;
            std::printf(
                "  %d older pages of 30 from a store of %d, %s, click to rows laid out: mean %.2f ms, p99 %.2f ms, "
                "slowest %.2f ms, first %.2f ms, last %.2f ms (%d rows at the end; the slowest %s a frame)\n",
                m.count, OlderStore, modeName(ViewMode(older.first)), m.meanMs, m.p99Ms, m.maxMs, m.firstMs, m.lastMs,
                m.rows, m.maxMs < FrameMs ? "under" : "OVER");
        }
        for (const std::string &error : g_errors)
            std::printf("  ERROR %s\n", error.c_str());
        return g_errors.empty() ? 0 : 1;
    };
    return program;
}
