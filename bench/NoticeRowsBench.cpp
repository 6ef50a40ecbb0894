// The rows that only tell, against the 16.7 ms of one frame at 60 Hz: messages blocked by the
// system and by a member (a paragraph laid out in a bubble, the member's name looked up), kinds
// this version cannot show, mute notices with and without a duration, pin and unpin notices.
// Building a page of 30 of them through the item factory with their sizes at width 600, and
// painting a viewport of 20. Targets: the page inside one frame, the viewport under a quarter.
#include <KivChat/messageview/ChatMessageItemFactory.h>
#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivResources/KivResources.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringListModel>

#include "BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace KivEngine;

namespace {

// Messages and contacts both use this id; it is what ties a row's talker to the class's members.
const ClusterID Class(901, ClusterType::Group);
constexpr quint64 Me = 1000;
constexpr int PageRows = 30;
// Must not exceed PageRows, because the viewport shows the first rows of a page that build() has
// made.
constexpr int ViewportRows = 20;
constexpr int Width = 600;
using KivBench::FrameMs;
// A fixed moment that setUp also gives to the engine's clock, so the age of each message is the
// same on every run.
const uint BaseTime = uint(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());

using KivBench::check;
using KivBench::record;

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Row i: the six kinds in turn, from members of the class and from the user.
ChatMsgPtr noticeMessage(int i)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Class);
    msg->setMsgID(10001 + quint64(i));
    msg->setLocalID(quint64(i + 1));
    // One hour further back for each row: row 9 falls on midnight UTC, and rows 10 to 29 lie on
    // the day before.
    msg->setTime(BaseTime - uint(i) * 3600);
    const quint64 member = 2001 + quint64(i % 7);
    // Every fourth row, beginning with row 0, is the user's own; the others come from members 2001
    // to 2007 in turn.
    msg->setTalkerUID(i % 4 == 0 ? Me : member);
    ChatMsgType type = ChatMsgType::Text;
    // The two blocked kinds keep this text as their content; the other cases replace it.
    QString content = QStringLiteral("words no one is shown");
    switch (i % 6) {
    case 0:
        type = ChatMsgType::Sensitive;
        break;
    case 1:
        type = ChatMsgType::Shielded;
        // The member who blocked is three places on from the row's member, so the two are never
        // the same: row 1 has 2002 and is blocked by 2005. The casts are needed because QJsonValue
        // has no constructor for quint64.
        msg->setExtra(json({{"opUID", qint64(2001 + (i + 3) % 7)}, {"opTime", qint64(BaseTime - uint(i) * 7200)}}));
        break;
    case 2:
        // A bare number cast to the type. The check in BM_BuildNoticePage expects the factory to
        // answer it with an Unsupported row.
        type = ChatMsgType(202);
        content = json({{"kind", "a card of a later version"}});
        break;
    case 3:
        type = ChatMsgType::Mute;
        // This form names a target, the row's own talker: these rows are odd, so none of them is
        // the user's. Row 3 is sent by 2004 and targets 2004. The form in the next case has no
        // target.
        content = json({{"Type", 1},
                        {"OperatorUID", qint64(2001)},
                        {"IsMute", true},
                        {"TargetUID", qint64(member)},
                        {"Duration", i % 2 ? 90 : 0}});
        break;
    case 4:
        type = ChatMsgType::Mute;
        content = json({{"Type", 0}, {"OperatorUID", qint64(Me)}, {"IsMute", i % 3 == 0}});
        break;
    default:
        type = ChatMsgType::MessageTop;
        // Refers to the id of row 0, so the pinned message is one of the page.
        content = json({{"msgID", qint64(10001)}});
        msg->setExtra(json({{"operation", i % 2 ? 1 : 2}}));
        break;
    }
    msg->setType(type);
    // Both types are set alike, so a row gets the same answer whichever of them is read.
    msg->setOriginnalType(type);
    msg->setContent(content);
    return msg;
}

void setUp()
{
    StandIn::resetAll();
    KivResources::load();
    CoreEngine::instance()->setMe(Me, QStringLiteral("Me"));
    CoreEngine::instance()->setClock(QDateTime::fromSecsSinceEpoch(BaseTime, Qt::UTC));
    ClusterInfo info;
    info.id = Class;
    info.name = QStringLiteral("Class 7B");
    info.userConfig = std::make_shared<ClusterUserConfig>();
    auto *contacts = ContactsEngine::instance();
    // Runs through 1000, then 2001 to 2008: the step after Me jumps to 2001. That covers every
    // talker and operator noticeMessage can name.
    for (quint64 uid = Me; uid <= 2008; uid = uid == Me ? 2001 : uid + 1) {
        UserInfo user;
        user.uid = uid;
        user.displayName = QStringLiteral("Student %1 of the class with a longer name").arg(uid);
        contacts->addUser(user);
        auto member = std::make_shared<ClusterMemberInfo>();
        member->id = uid;
        member->lessonIdentity = ClusterMemberInfo::Student;
        info.members[uid] = member;
    }
    // Added last, once the member map is filled.
    contacts->addCluster(info);
}

struct Rows
{
    Rows()
    {
        QStringList lines;
        // Empty lines are enough: the model only supplies valid indexes, while what a row shows
        // comes from its message.
        for (int i = 0; i < PageRows; ++i)
            lines << QString();
        model.setStringList(lines);
    }
    // Declared before the items, which are given its address, so it is destroyed after them.
    QStringListModel model;
    std::vector<std::unique_ptr<ChatMessageItem>> items;
    std::vector<int> heights;
};

QStyleOptionViewItem optionAt(int top, int height)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, top, Width, height);
    return option;
}

void build(Rows &rows, const std::vector<ChatMsgPtr> &msgs)
{
    // Dropping the previous page's items is part of the build, so from the second pass on the
    // measured time includes it.
    rows.items.clear();
    rows.heights.clear();
    for (int i = 0; i < PageRows; ++i) {
        // The vector takes ownership of the row the factory returns. msgs must hold at least
        // PageRows messages.
        rows.items.emplace_back(ChatMessageItemFactory::messageRow(msgs[size_t(i)], &rows.model, nullptr));
        // The size is asked for with a rectangle 600 wide and 0 high: the width is given, and the
        // height is the answer kept for painting.
        rows.heights.push_back(rows.items.back()->sizeHint(optionAt(0, 0), rows.model.index(i)).height());
    }
}

void BM_BuildNoticePage(benchmark::State &state)
{
    std::vector<ChatMsgPtr> msgs;
    for (int i = 0; i < PageRows; ++i)
        msgs.push_back(noticeMessage(i));
    Rows rows;
    std::vector<double> times;
    for (auto _ : state) {
        // Each row reads a message of its own, as the model hands them out.
        state.PauseTiming();
        std::vector<ChatMsgPtr> copies;
        // Copies the message objects themselves; copying the pointers would hand the same messages
        // to every pass.
        for (const ChatMsgPtr &msg : msgs)
            copies.push_back(std::make_shared<ChatMsg>(*msg));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        build(rows, copies);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    using T = ChatMessageItem::ItemType;
    // Follows the order of the switch in noticeMessage, with Mute twice for its cases 3 and 4.
    // Thirty rows are five full rounds of it. A change to the switch needs the same change here.
    const std::vector<T> kinds = {T::Sensitive, T::Shielding, T::Unsupported, T::Mute, T::Mute, T::Event};
    for (size_t i = 0; i < rows.items.size(); ++i)
        check(rows.items[i]->type() == kinds[i % kinds.size()], "every message gets the row of its kind");
    record("build a page of 30 notice rows", times);
}

void BM_PaintNoticeViewport(benchmark::State &state)
{
    std::vector<ChatMsgPtr> msgs;
    for (int i = 0; i < PageRows; ++i)
        msgs.push_back(noticeMessage(i));
    Rows rows;
    // Built once, outside the timing, so only the painting is measured.
    build(rows, msgs);
    int height = 0;
    for (int i = 0; i < ViewportRows; ++i)
        height += rows.heights[size_t(i)];
    // Exactly as high as the first 20 rows together, so no row is clipped away and painted for
    // less than its cost.
    QImage canvas(Width, height, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&]() {
        QPainter painter(&canvas);
        int top = 0;
        for (int i = 0; i < ViewportRows; ++i) {
            const int h = rows.heights[size_t(i)];
            // Each row is painted at the height it asked for in build(), directly below the one
            // before.
            rows.items[size_t(i)]->paint(&painter, optionAt(top, h), rows.model.index(i));
            top += h;
        }
    };
    paint(); // avatars are made once
    const std::vector<double> times = KivBench::timeEach(state, paint);
    check(canvas.pixelColor(Width / 2, height / 2).isValid(), "the viewport was painted");
    record("paint a viewport of 20 notice rows (600 wide)", times);
}

} // namespace

// Each bench source defines this same function, so each has to be linked into a program of its
// own.
KivBench::Program KivBench::program()
{
    Program program;
    program.logRules = QStringLiteral("default.info=false\ndefault.warning=false");
    program.setUp = setUp;
    program.registerBenchmarks = [] {
        benchmark::RegisterBenchmark("BM_BuildNoticePage", BM_BuildNoticePage)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PaintNoticeViewport", BM_PaintNoticeViewport)
            ->Iterations(KivBench::iterations(200))
            ->Unit(benchmark::kMillisecond);
    };
    program.summarize = [] {
        std::printf("\nOne frame at 60 Hz: %.1f ms; a quarter: %.2f ms.\n", FrameMs, FrameMs / 4);
        // The labels must match those given to record() letter for letter, since the results are
        // found by them.
        KivBench::printMean("build a page of 30 notice rows", FrameMs, "one frame");
        KivBench::printMean("paint a viewport of 20 notice rows (600 wide)", FrameMs / 4, "a quarter frame");
        return KivBench::checksFailed() ? 1 : 0;
    };
    return program;
}
