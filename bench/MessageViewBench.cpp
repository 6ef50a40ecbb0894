// The message view against the 16.7 ms of one frame at 60 Hz: painting a full viewport of
// 800 by 1,000 pixels of mixed message rows (texts short and long, with emoji and a quote, the
// user's own, pictures, files, voice, cards: test paper, micro-lecture, invitation, questionnaire;
// notices, event, pin and recall lines, time rows), and one wheel step up through a conversation
// of 5,000 rows with the pass that tells every row whether it is on screen, with and without the
// paint of the strip that the step uncovers. A page up through rows never painted before, against
// a stock QListView with a QStyledItemDelegate over the same messages; and a resize of the window
// with 100,000 rows loaded, the rows in view measured at the new width and painted.
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/messageview/ChatMsgViewItem.h>
#include <KivChat/messageview/ChatMsgViewModel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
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
constexpr quint64 FirstID = 10001;
constexpr int Width = 800;
constexpr int Height = 1000;
const int LongRows = KivBench::count(5000, 300);
const int HugeRows = KivBench::count(100000, 2000);
constexpr int PageUps = 60;   // pages of never-painted rows in the 5,000 rows, on either side
constexpr int WheelStep = 60; // one notch: three lines of 20 pixels
using KivBench::FrameMs;
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Message i of the conversation: a mix that repeats every 16 messages, a few minutes apart now
// and then so that time rows come between.
ChatMsg mixedMessage(int i)
{
    ChatMsg msg;
    msg.setClusterID(Class);
    msg.setMsgID(FirstID + quint64(i));
    msg.setTalkerUID(i % 5 == 0 ? Me : 2001 + quint64(i % 7));
    msg.setTime(BaseTime + uint(i) * 50);
    ChatMsgType type = ChatMsgType::Text;
    QString content = QStringLiteral("message %1: see you at the library at ten [smile]").arg(i);
    switch (i % 16) {
    case 1:
        content = QStringLiteral("A longer note for the class: the trip leaves at 8:15 from the main gate, bring a "
                                 "packed lunch, water, your atlas and a pencil [thumbsup]; parents who want to come "
                                 "along please tell me by Wednesday so that I can book the seats. ")
                      .repeated(2);
        break;
    case 3:
        type = ChatMsgType::Image;
        content = json({{"fileID", QStringLiteral("img%1").arg(i)}, {"width", 320}, {"height", 200}});
        break;
    // Shared cards: a test paper (a document laid out per paint) and a micro-lecture.
    case 4:
        type = ChatMsgType::TestPaper;
        content = json({{"shareId", QStringLiteral("%1").arg(i)}, {"fileName", "Fractions quiz, week 3"}});
        break;
    case 6:
        type = ChatMsgType::MicrolectureShare;
        content = json({{"lectureId", i}, {"authorUid", 2001}, {"title", "Photosynthesis in five minutes"}});
        break;
    // The invitation to a collection, and the questionnaire card (its picture read per paint).
    case 10:
        type = ChatMsgType::MicrolectureInvite;
        content = json({{"collectionId", 6600}, {"title", "Fractions, step by step"}});
        break;
    case 2:
        type = ChatMsgType::Survey;
        content = QString();
        break;
    case 5:
        type = ChatMsgType::File;
        content = json({{"fileName", "worksheet.pdf"}, {"fileSize", 204800}, {"fileID", QStringLiteral("f%1").arg(i)}});
        break;
    case 7:
        type = ChatMsgType::Audio;
        content = json({{"duration", 12}});
        break;
    case 8:
        msg.setQuoteMsgID(FirstID + quint64(i - 2));
        content = QStringLiteral("Replying to that: yes, room 12");
        break;
    case 9:
        type = ChatMsgType::Card;
        content = json({{"uid", 2003}, {"name", "Lukas Brandt"}});
        break;
    case 11:
        type = ChatMsgType::ClusterNotice;
        content = json({{"noticeContent", "Parents' evening on Thursday at 18:00"}, {"isConfirm", 1}});
        break;
    case 12:
        type = ChatMsgType::Event;
        content = json({{"type", 2}, {"name", "Class 7B"}, {"operatorUID", 2001}});
        break;
    case 13:
        type = ChatMsgType::MessageTop;
        content = json({{"msgID", qint64(FirstID + quint64(i - 1))}});
        break;
    case 14:
        msg.setIsUndone(true);
        break;
    case 15:
        msg.setTime(BaseTime + uint(i) * 50 + 600);
        break;
    default:
        break;
    }
    msg.setType(type);
    msg.setOriginnalType(type);
    msg.setContent(content);
    return msg;
}

void fillStore(int count)
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime, Qt::UTC));
    auto *contacts = ContactsEngine::instance();
    ClusterInfo info;
    info.id = Class;
    info.name = QStringLiteral("Class 7B");
    info.userConfig = std::make_shared<ClusterUserConfig>();
    for (quint64 uid = Me; uid <= 2008; uid = uid == Me ? 2001 : uid + 1) {
        UserInfo user;
        user.uid = uid;
        user.displayName = QStringLiteral("Student %1").arg(uid);
        contacts->addUser(user);
        auto member = std::make_shared<ClusterMemberInfo>();
        member->id = uid;
        member->lessonIdentity = ClusterMemberInfo::Student;
        info.members[uid] = member;
    }
    contacts->addCluster(info);
    auto *chat = ChatEngine::instance();
    chat->addSession(Session(Class));
    chat->setCurrentChat(Class, ClusterID());
    for (int i = 0; i < count; ++i)
        chat->addMessage(mixedMessage(i));
    // The questionnaire card's picture, cached as the manager names it.
    const QString picture = QStringLiteral("bench-survey");
    QImage banner(428, 240, QImage::Format_RGB32);
    banner.fill(QColor(0xF2, 0xB6, 0x32));
    chat->saveImage(chat->imagePath(picture), banner);
    SurveyManager::instance()->setCard(QStringLiteral("Five minutes, twelve questions: tell us how the term went."),
                                       QStringLiteral("Start"), QStringLiteral("https://survey.example.com/term"),
                                       picture);
}

// The chat page: the message view at 800 by 1,000 over the model, as the page body sets it up.
struct Page
{
    Page()
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.setAutoScroll(false);
        view.setItemDelegate(new ChatMsgViewItem(&view));
        model = new ChatMsgViewModel(&view, &view);
        view.setModel(model);
        view.resize(Width, Height);
        view.show();
    }
    // The model goes first: as a child of the view it would look at the view half destroyed.
    ~Page() { delete model; }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;
    // The newest page, and older rows merged above it as the history loader does.
    void open(int rows)
    {
        model->chatWith(Class, true, false);
        if (rows > 30) {
            ChatMsgs older;
            ChatEngine::instance()->queryChatMsgs(Class, older, FirstID, FirstID + quint64(rows - 31));
            model->onAppendTop(older, false);
        }
        QCoreApplication::processEvents();
    }
    // The whole viewport, or only the strip a wheel step uncovers at its top (the rest is moved).
    void paint(int stripHeight = Height)
    {
        QPainter painter(&canvas);
        view.viewport()->render(&painter, QPoint(), QRegion(0, 0, Width, stripHeight));
    }

    ChatMsgView view;
    ChatMsgViewModel *model = nullptr;
    QImage canvas{Width, Height, QImage::Format_ARGB32_Premultiplied};
};

std::map<std::string, double> g_meanMs;
std::map<std::string, double> g_maxMs;

void record(const std::string &name, const std::vector<double> &times)
{
    double sum = 0;
    for (double t : times)
        sum += t;
    g_meanMs[name] = sum / std::max<size_t>(1, times.size());
    g_maxMs[name] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
}

void BM_PaintViewport(benchmark::State &state)
{
    fillStore(200);
    Page page;
    page.open(30);
    page.view.scrollToBottom();
    page.paint(); // pictures and fonts that rows keep are made once
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page.paint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = page.model->rowCount();
    record("paint a full viewport (800x1000)", times);
}

// Argument: 1 to paint what each step uncovers.
void BM_WheelStep(benchmark::State &state)
{
    const bool paint = state.range(0) != 0;
    fillStore(LongRows);
    Page page;
    page.open(LongRows);
    QScrollBar *bar = page.view.verticalScrollBar();
    bar->setValue(bar->maximum());
    if (paint)
        page.paint();
    std::vector<double> times;
    for (auto _ : state) {
        if (bar->value() < WheelStep) {
            state.PauseTiming();
            bar->setValue(bar->maximum());
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() - WheelStep);
        if (paint)
            page.paint(WheelStep);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = page.model->rowCount();
    record(paint ? "wheel step in 5,000 rows, pass and uncovered strip" : "wheel step in 5,000 rows, on-screen pass",
           times);
}

// The stock side: the same messages, their contents as text, in a list view that wraps them.
struct StockPage
{
    StockPage()
        : model(Class)
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.setWordWrap(true);
        view.setItemDelegate(new QStyledItemDelegate(&view));
        view.setModel(&model);
        view.resize(Width, Height);
        view.show();
    }
    void open(int rows)
    {
        ChatMsgs msgs;
        ChatEngine::instance()->queryChatMsgs(Class, msgs, FirstID, FirstID + quint64(rows));
        model.open(std::move(msgs));
        QCoreApplication::processEvents();
    }
    void paint()
    {
        QPainter painter(&canvas);
        view.viewport()->render(&painter);
    }

    KivBench::StockMessageModel model;
    QListView view;
    QImage canvas{Width, Height, QImage::Format_ARGB32_Premultiplied};
};

const std::string PageUpProduct("page up through never-painted rows, message view");
const std::string PageUpStock("page up through never-painted rows, stock list view");

// From the newest row up, a page at a time, each page painted whole: none of its rows was
// painted before. Argument: 1 for the stock side.
void BM_PageUp(benchmark::State &state)
{
    const bool stock = state.range(0) != 0;
    fillStore(LongRows);
    std::unique_ptr<Page> page;
    std::unique_ptr<StockPage> stockPage;
    QAbstractItemView *view = nullptr;
    if (stock) {
        stockPage = std::make_unique<StockPage>();
        stockPage->open(LongRows);
        view = &stockPage->view;
    } else {
        page = std::make_unique<Page>();
        page->open(LongRows);
        view = &page->view;
    }
    const auto paint = [&]() { stock ? stockPage->paint() : page->paint(); };
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    paint();
    std::vector<double> times;
    for (auto _ : state) {
        if (bar->value() == 0) {
            state.SkipWithError("the list ran out of never-painted rows");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() - bar->pageStep());
        paint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    KivBench::check(bar->pageStep() >= Height - 20, "a page is the viewport's height");
    state.counters["rows"] = view->model()->rowCount();
    record(stock ? PageUpStock : PageUpProduct, times);
}

const std::string Resize("resize with 100,000 rows, rows in view measured and painted");

// The window made narrower and wider again, in turn, with 100,000 rows loaded and the newest in
// view; what is not in view is measured as it comes, between the steps.
void BM_ResizeHugeList(benchmark::State &state)
{
    fillStore(HugeRows);
    Page page;
    page.open(HugeRows);
    QScrollBar *bar = page.view.verticalScrollBar();
    bar->setValue(bar->maximum());
    page.paint();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const int width = ++step % 2 ? Width - 40 : Width;
        QElapsedTimer timer;
        timer.start();
        page.view.resize(width, Height);
        page.paint();
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Every row ends at the height it has at the last width, the newest still in view.
    QCoreApplication::processEvents();
    const QModelIndex last = page.model->index(page.model->rowCount() - 1);
    KivBench::check(page.view.rect().intersects(page.view.visualRect(last)), "the newest row stays in view");
    state.counters["rows"] = page.model->rowCount();
    record(Resize, times);
}

} // namespace

KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_PaintViewport", BM_PaintViewport)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WheelStep", BM_WheelStep)
            ->Arg(0)
            ->Iterations(KivBench::iterations(500))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_WheelStep", BM_WheelStep)
            ->Arg(1)
            ->Iterations(KivBench::iterations(500))
            ->Unit(benchmark::kMillisecond);
        for (int stock : {0, 1}) {
            benchmark::RegisterBenchmark("BM_PageUp", BM_PageUp)
                ->Arg(stock)
                ->Iterations(KivBench::iterations(PageUps))
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("BM_ResizeHugeList", BM_ResizeHugeList)
            ->Iterations(KivBench::iterations(20))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms; an eighth: %.2f ms.\n", FrameMs, FrameMs / 4,
                    FrameMs / 8);
        const auto line = [](const std::string &name, double target, const char *targetName) {
            std::printf("  %s: mean %.3f ms, slowest %.3f ms (%.1f%% of a frame; mean %s %s)\n", name.c_str(),
                        g_meanMs[name], g_maxMs[name], 100.0 * g_meanMs[name] / FrameMs,
                        g_meanMs[name] < target ? "under" : "OVER", targetName);
        };
        line("paint a full viewport (800x1000)", FrameMs / 4, "a quarter frame");
        line("wheel step in 5,000 rows, on-screen pass", FrameMs / 8, "an eighth of a frame");
        line("wheel step in 5,000 rows, pass and uncovered strip", FrameMs / 8, "an eighth of a frame");
        line(PageUpProduct, FrameMs / 4, "a quarter frame");
        line(PageUpStock, FrameMs / 4, "a quarter frame");
        line(Resize, FrameMs, "a frame");
        KivBench::checkTarget(g_meanMs[PageUpProduct] < FrameMs / 4, "a page up under a quarter frame");
        KivBench::checkTarget(g_meanMs[Resize] < FrameMs, "a resize with 100,000 rows under a frame");
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
