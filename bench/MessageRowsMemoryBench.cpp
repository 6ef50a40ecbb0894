// What a message row costs in memory: a conversation of 1,000 rows laid out at a width of 600 in
// the message view with its row delegate and painted once (about ten rows on screen), then
// scrolled through from the newest row to the oldest a page at a time, each page painted, as a
// user reads back; against a stock QAbstractListModel holding the same messages in a QListView
// with a QStyledItemDelegate, opened and scrolled the same way. The heap in use (glibc's
// allocation counters) is read once the empty page is shown and painted, after its rows are laid
// out and painted, and after the scroll; the difference over the rows is the cost of a row, the
// messages' own copies included on both sides (and given without them). The demo's kinds mixed
// (text, file, picture and event rows, with the model's time rows), then each kind alone. The
// rows' documents and loading animations are counted too. Target: 2 KB a row of the demo's kinds
// after the scroll.
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QListView>
#include <QMovie>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include "BenchClass.h"
#include "BenchMain.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace KivEngine;

namespace {

const ClusterID Class(902, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr quint64 Peer = 2001;
constexpr quint64 FirstID = 10001;
constexpr int Width = 600;
constexpr double TargetBytes = 2048;
const int Rows = KivBench::count(1000, 60);
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

enum class Mix : int {
    DemoKinds,
    TextOnly,
    FileOnly,
    ImageOnly,
    EventOnly
};
const Mix Mixes[] = {Mix::DemoKinds, Mix::TextOnly, Mix::FileOnly, Mix::ImageOnly, Mix::EventOnly};

enum class Side : int {
    Product,
    Stock
};

const char *mixName(Mix mix)
{
    switch (mix) {
    case Mix::DemoKinds:
        return "the demo's kinds";
    case Mix::TextOnly:
        return "text rows";
    case Mix::FileOnly:
        return "file rows";
    case Mix::ImageOnly:
        return "picture rows";
    case Mix::EventOnly:
        return "event rows";
    }
    return "";
}

ChatMsg messageOf(int i, Mix mix)
{
    ChatMsg msg;
    msg.setClusterID(Class);
    msg.setMsgID(FirstID + quint64(i));
    msg.setTalkerUID(i % 3 == 0 ? Me : Peer);
    // Every fifth message far from the one before it: the model dates it with a Time row.
    msg.setTime(BaseTime + uint(i) * 45 + uint(i / 5) * 600);
    const int kinds[] = {i % 10, 0, 7, 8, 9};
    const int kind = kinds[int(mix)];
    if (kind == 7) {
        msg.setType(ChatMsgType::File);
        msg.setContent(QStringLiteral("{\"fileId\":\"f%1\",\"fileName\":\"worksheet-%1.pdf\",\"fileSize\":183211}").arg(i));
    } else if (kind == 8) {
        msg.setType(ChatMsgType::Image);
        msg.setContent(QStringLiteral("{\"fileId\":\"p%1\",\"fileName\":\"board-%1.png\",\"fileSize\":48211,"
                                      "\"width\":640,\"height\":480}")
                           .arg(i));
    } else if (kind == 9) {
        msg.setType(ChatMsgType::Event);
        msg.setContent(QStringLiteral("{\"type\":1,\"clusterStatus\":0}"));
    } else {
        msg.setType(ChatMsgType::Text);
        msg.setContent(QStringLiteral("Please bring the signed form for the trip on Friday [smile] (%1)").arg(i));
    }
    msg.setOriginnalType(msg.type());
    return msg;
}

void fillStore(Mix mix)
{
    KivBench::setUpClassOfTwo(Class, Me, Peer, BaseTime);
    auto *chat = ChatEngine::instance();
    for (int i = 0; i < Rows; ++i)
        chat->addMessage(messageOf(i, mix));
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap the messages' own copies take, as the engine hands them out.
double copiesBytes()
{
    const size_t before = heapInUse();
    ChatMsgs msgs;
    ChatEngine::instance()->queryChatMsgs(Class, msgs, FirstID, FirstID + quint64(Rows));
    return double(heapInUse() - before);
}

enum class State : int {
    Opened,
    Scrolled
};
const State States[] = {State::Opened, State::Scrolled};

const char *stateName(State state)
{
    return state == State::Opened ? "just opened" : "after the scroll";
}

struct Measure
{
    double bytesPerRow = 0;
    double rowAlone = 0; // without the messages' copies
    int rows = 0;
    int documents = 0;
    int animations = 0;
};

void paintOnce(QListView &view)
{
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From the newest row to the oldest, a page at a time, each page painted.
void scrollThrough(QListView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    while (true) {
        paintOnce(view);
        settle();
        if (bar->value() == 0)
            break;
        bar->setValue(std::max(0, bar->value() - view.viewport()->height()));
    }
}

// The heap used since before, per row; with and without the messages' copies.
void measureUsed(Measure *measure, size_t before, int rows)
{
    const double used = double(heapInUse() - before);
    measure->bytesPerRow = used / std::max(1, rows);
    measure->rowAlone = (used - copiesBytes()) / std::max(1, rows);
    measure->rows = rows;
}

Measure measureProduct(State state)
{
    Measure measure;
    {
        auto view = std::make_unique<ChatMsgView>();
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setItemDelegate(new ChatMsgViewItem(view.get()));
        view->resize(Width, 720);
        auto *model = new ChatMsgViewModel(view.get(), view.get());
        view->setModel(model);
        view->show();
        // The window and its backing store are not the rows': painted empty before the count.
        paintOnce(*view);
        settle();
        const size_t before = heapInUse();
        model->chatWith(Class, true, false);
        ChatMsgs older;
        ChatEngine::instance()->queryChatMsgs(Class, older, FirstID, FirstID + quint64(std::max(0, Rows - 31)));
        model->onAppendTop(older, false);
        benchmark::DoNotOptimize(view->visualRect(model->index(model->rowCount() - 1)));
        settle();
        paintOnce(*view);
        settle();
        if (state == State::Scrolled)
            scrollThrough(*view);
        measureUsed(&measure, before, model->rowCount());
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto *item = model->index(row).data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>();
            if (!item)
                continue;
            measure.documents += item->findChildren<QTextDocument *>().size();
            measure.animations += item->findChildren<QMovie *>().size();
        }
        delete model;
    }
    settle();
    return measure;
}

Measure measureStock(State state)
{
    Measure measure;
    {
        QListView view;
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setWordWrap(true);
        view.setItemDelegate(new QStyledItemDelegate(&view));
        view.resize(Width, 720);
        KivBench::StockMessageModel model(Class);
        view.setModel(&model);
        view.show();
        paintOnce(view);
        settle();
        const size_t before = heapInUse();
        ChatMsgs msgs;
        ChatEngine::instance()->queryChatMsgs(Class, msgs, FirstID, FirstID + quint64(Rows));
        model.open(std::move(msgs));
        benchmark::DoNotOptimize(view.visualRect(model.index(model.rowCount(QModelIndex()) - 1)));
        settle();
        paintOnce(view);
        settle();
        if (state == State::Scrolled)
            scrollThrough(view);
        measureUsed(&measure, before, model.rowCount(QModelIndex()));
        view.setModel(nullptr);
    }
    settle();
    return measure;
}

std::map<std::tuple<int, int, int>, std::vector<Measure>> g_measures; // by mix, side and state

// One page made, laid out and painted (and scrolled through) per iteration; the heap is read
// around it.
void BM_RowMemory(benchmark::State &state)
{
    const auto mix = Mix(state.range(0));
    const auto side = Side(state.range(1));
    const auto when = State(state.range(2));
    fillStore(mix);
    const auto measure = [side, when]() { return side == Side::Product ? measureProduct(when) : measureStock(when); };
    // The first page warms Qt's own caches (fonts, glyphs, pictures) for those measured after it.
    measure();
    for (auto _ : state) {
        const Measure measured = measure();
        g_measures[{int(mix), int(side), int(when)}].push_back(measured);
        state.counters["bytes_per_row"] = measured.bytesPerRow;
    }
}

double minimumOf(const std::vector<Measure> &measures, double Measure::*figure)
{
    double least = measures.empty() ? 0 : measures.front().*figure;
    for (const Measure &m : measures)
        least = std::min(least, m.*figure);
    return least;
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.registerBenchmarks = [] {
        for (State when : States) {
            for (Mix mix : Mixes) {
                for (Side side : {Side::Product, Side::Stock}) {
                    benchmark::RegisterBenchmark("BM_RowMemory", BM_RowMemory)
                        ->Args({int(mix), int(side), int(when)})
                        ->Iterations(KivBench::iterations(3))
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    };
    program.summarize = [] {
        std::printf("\nBytes per row, the least of the pages measured (target for the demo's kinds after the scroll: "
                    "%.0f):\n",
                    TargetBytes);
        for (State when : States) {
            std::printf(" %s:\n", stateName(when));
            for (Mix mix : Mixes) {
                const auto &product = g_measures[{int(mix), int(Side::Product), int(when)}];
                const auto &stock = g_measures[{int(mix), int(Side::Stock), int(when)}];
                if (product.empty() || stock.empty())
                    continue;
                const Measure &last = product.back();
                const double bytes = minimumOf(product, &Measure::bytesPerRow);
                std::printf("  %s: message view %.0f bytes (%.0f without the messages' copies) over %d rows, %d "
                            "documents and %d loading animations alive; stock view %.0f bytes (%.0f) over %d rows\n",
                            mixName(mix), bytes, minimumOf(product, &Measure::rowAlone), last.rows, last.documents,
                            last.animations, minimumOf(stock, &Measure::bytesPerRow),
                            minimumOf(stock, &Measure::rowAlone), stock.back().rows);
                if (mix == Mix::DemoKinds && when == State::Scrolled)
                    KivBench::checkTarget(bytes <= TargetBytes, "2 KB a row of the demo's kinds after the scroll");
            }
        }
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
