// What a long conversation keeps per row: documents only for the rows painted, and after a
// scroll through it only for the rows near the screen; a loading animation only for the message
// being sent; and the same pixels as before either way.
#include "EngineFixture.h"
#include "MessageModelFixture.h"
#include "ViewFixture.h"

#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QImage>
#include <QMovie>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest>

using namespace KivEngine;
using namespace MessageModelFixture;
using namespace ViewFixture;

class TestRowWeight : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void documentsAndAnimationsOnlyWhereNeeded();
    void rowsFarOffScreenLetTheirDocumentsGo();
    void rowsPaintTheSameWithTheirOwnDocument_data();
    void rowsPaintTheSameWithTheirOwnDocument();
    void quotingRowsFollowTheirQuote();

private:
    template <class T>
    static int childrenOfRows(const ViewPage &page);
};

namespace {

constexpr int StoredRows = 1000;

// Texts with a link or an emoji now and then, event lines and recalled messages among them.
ChatMsg mixed(quint64 msgID)
{
    ChatMsg msg = text(Group, msgID, msgID % 4 == 0 ? CoreEngine::instance()->myUid() : Peer);
    if (msgID % 9 == 0) {
        msg.setType(ChatMsgType::Event);
        msg.setContent(QStringLiteral("{\"type\":1,\"clusterStatus\":0}"));
    } else if (msgID % 11 == 0) {
        msg.setIsUndone(true);
    } else if (msgID % 5 == 0) {
        msg.setContent(QStringLiteral("see https://www.example.org/page/%1 [smile]").arg(msgID));
    }
    return msg;
}

QImage paintViewport(const ViewPage &page)
{
    QImage image(page.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    page.view()->viewport()->render(&image);
    return image;
}

} // namespace

template <class T>
int TestRowWeight::childrenOfRows(const ViewPage &page)
{
    int count = 0;
    for (int row = 0; row < page.model()->rowCount(); ++row)
        count += page.item(row)->findChildren<T>().size();
    return count;
}

void TestRowWeight::init()
{
    addSchool();
    for (quint64 id = 10001; id < 10001 + StoredRows; ++id)
        store(mixed(id));
}

void TestRowWeight::documentsAndAnimationsOnlyWhereNeeded()
{
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgs older;
    ChatEngine::instance()->queryChatMsgs(Group, older, 10001, 10001 + StoredRows - 31);
    page.model()->onAppendTop(older, false);
    auto *chat = ChatEngine::instance();
    chat->setSendAnswer(ChatEngine::SendAnswer::Hold);
    const ChatMsgPtr sending = chat->sendText(Group, QStringLiteral("on my way"));
    QVERIFY(sending);
    settle();
    page.view()->scrollToBottom();
    settle();
    paintViewport(page);
    QVERIFY(page.model()->rowCount() > StoredRows);

    // Every row was measured; only those on screen made a document of their own.
    const int onScreen = page.rowsOnScreen().size();
    QVERIFY(onScreen > 3);
    QVERIFY(onScreen < 30);
    QVERIFY2(childrenOfRows<QTextDocument *>(page) <= onScreen,
             qPrintable(QStringLiteral("%1 documents for %2 rows on screen")
                            .arg(childrenOfRows<QTextDocument *>(page))
                            .arg(onScreen)));
    QCOMPARE(childrenOfRows<QMovie *>(page), 1);
    QCOMPARE(page.item(page.model()->rowCount() - 1)->findChildren<QMovie *>().size(), 1);

    // The animation goes with the sending.
    QVERIFY(chat->completeSend(sending, true));
    settle();
    QCOMPARE(childrenOfRows<QMovie *>(page), 0);
}

void TestRowWeight::rowsFarOffScreenLetTheirDocumentsGo()
{
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgs older;
    ChatEngine::instance()->queryChatMsgs(Group, older, 10001, 10001 + StoredRows - 31);
    page.model()->onAppendTop(older, false);
    settle();
    QScrollBar *bar = page.view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const QImage newest = paintViewport(page);

    // A page at a time up to the oldest row, each page painted.
    int painted = 0;
    while (bar->value() > 0) {
        bar->setValue(qMax(0, bar->value() - page.view()->viewport()->height()));
        paintViewport(page);
        ++painted;
    }
    QVERIFY(painted > 20);
    int heavy = 0;
    for (int row = 0; row < page.model()->rowCount(); ++row)
        heavy += page.item(row)->hasHeavyPart() ? 1 : 0;
    // The rows near the screen keep theirs (a bounded number), every other row let it go.
    QVERIFY2(heavy > 0 && heavy <= 40, qPrintable(QString::number(heavy)));
    QCOMPARE(childrenOfRows<QTextDocument *>(page), heavy);

    // Back at the newest rows, each makes its document again and paints as before.
    bar->setValue(bar->maximum());
    QCOMPARE(paintViewport(page), newest);
}

void TestRowWeight::rowsPaintTheSameWithTheirOwnDocument_data()
{
    QTest::addColumn<int>("scrollSteps");
    QTest::newRow("the newest rows") << 0;
    QTest::newRow("after scrolling up") << 3;
}

void TestRowWeight::rowsPaintTheSameWithTheirOwnDocument()
{
    // A row laid out on the shared document and painted with its own one looks the same as a
    // row whose document was made before it was laid out.
    QFETCH(int, scrollSteps);
    ViewPage lazy;
    lazy.show();
    lazy.open(Group);
    lazy.wheel(scrollSteps);
    settle();
    const QImage first = paintViewport(lazy);

    ViewPage eager;
    eager.show();
    eager.open(Group);
    // Each row makes its own document first (asked for its text) and is then laid out on it.
    int remade = 0;
    for (int row = 0; row < eager.model()->rowCount(); ++row) {
        ChatMessageItem *item = eager.item(row);
        if (auto *text = qobject_cast<ChatMessageTextItem *>(item))
            text->getTextString();
        else if (auto *event = qobject_cast<ChatMessageEventItem *>(item))
            event->text();
        else if (auto *recalled = qobject_cast<ChatMessageUndoneItem *>(item))
            recalled->text();
        else
            continue;
        item->analyzeMessage();
        item->invalidateSize();
        ++remade;
    }
    QVERIFY(remade > 10);
    eager.view()->doItemsLayout();
    eager.wheel(scrollSteps);
    settle();
    QCOMPARE(paintViewport(eager), first);
}

void TestRowWeight::quotingRowsFollowTheirQuote()
{
    // Rows quoting one message learn of its recall; a row deleted before it is left out.
    ChatMsgPtr quoting = std::make_shared<ChatMsg>(text(Group, 10001 + StoredRows, Peer));
    quoting->setQuoteMsgID(10002);
    auto kept = std::make_unique<ChatMessageTextItem>(quoting, nullptr);
    auto gone = std::make_unique<ChatMessageTextItem>(std::make_shared<ChatMsg>(*quoting), nullptr);
    QVERIFY(kept->quoteMessage());
    gone.reset();
    QVERIFY(ChatEngine::instance()->recallMessage(Group, 10002));
    QVERIFY(kept->quoteMessage()->isUndone());
}

QTEST_MAIN(TestRowWeight)
#include "tst_rowweight.moc"
