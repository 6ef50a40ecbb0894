// The jump buttons and the sensitive-word tip over the message view: their sizes, presses and
// texts, which button gives way to which, and where they stand against the tip and the bar.
#include "MessageModelFixture.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "PaintRecorder.h"
#include "ViewFixture.h"

#include <KivChat/messageview/MessageStickWidget.h>
#include <KivChat/messageview/SWTipWidget.h>
#include <KivChat/messageview/ToolItem.h>
#include <KivChatEngine/ChatEngine.h>

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

using namespace KivEngine;
using namespace MessageModelFixture;
using ViewFixture::ViewPage;

namespace {

// Measures with a copy of the widget's own font set to 12 pixels, so the expected widths follow
// whatever font the platform supplies, and the widget's font stays as it was.
int advance12(const QWidget &widget, const QString &text)
{
    QFont font = widget.font();
    font.setPixelSize(12);
    return QFontMetrics(font).horizontalAdvance(text);
}

// A page on a long conversation, so that the vertical scroll bar shows.
void openLong(ViewPage &page)
{
    storeRun(Group, 10001, 10030);
    page.show();
    page.open(Group);
    // A failing QVERIFY returns from this helper alone, so the calling test is marked failed but
    // runs on. The page has to be shown first, since isVisible() is false for the child of a
    // hidden window.
    QVERIFY(page.view()->verticalScrollBar()->isVisible());
}

} // namespace

class TestMsgViewTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aButtonFitsItsText_data();
    void aButtonFitsItsText();
    void pressesOnAButton_data();
    void pressesOnAButton();
    void aButtonPaintsItsTextAfterTheArrow_data();
    void aButtonPaintsItsTextAfterTheArrow();
    void theTipFitsItsLines();
    void theTipShowsItsTextForKnownKindsOnly_data();
    void theTipShowsItsTextForKnownKindsOnly();

    void theMentionsButtonHoldsTheUnreadOnesBack_data();
    void theMentionsButtonHoldsTheUnreadOnesBack();
    void theNewButtonHidesTheTopOneAndKeepsItsCount();
    void theButtonsTellTheModel();
    void aSensitiveWordShowsTheTip();
    void theTipTellsWhateverTheNumberOfWords_data();
    void theTipTellsWhateverTheNumberOfWords();
    void theTopButtonStandsUnderTheTipAndTheBar();
    void aResizeMovesTheUnreadButtonsOnly();

private:
    // Has to stay alive while it is installed. As a member of the test object it lasts for the
    // whole run.
    IdTexts m_texts;
};

void TestMsgViewTools::initTestCase()
{
    // With these texts the tests compare ids and numbers instead of the wording of a language, as
    // in "ID_ChatMsgView_mention(2)".
    QCoreApplication::installTranslator(&m_texts);
}

void TestMsgViewTools::init()
{
    // QtTest calls this before every test function and again before every data row, so a row run
    // singly finds the same setup.
    addSchool();
}

void TestMsgViewTools::aButtonFitsItsText_data()
{
    QTest::addColumn<bool>("arrow");
    // The width a button needs beyond its text. The arrow accounts for 62 - 45 = 17 pixels of it.
    QTest::addColumn<int>("padding");
    QTest::newRow("with an arrow") << true << 62;
    QTest::newRow("without") << false << 45;
}

void TestMsgViewTools::aButtonFitsItsText()
{
    QFETCH(bool, arrow);
    QFETCH(int, padding);
    ToolItem button(true, arrow);
    button.setText(QStringLiteral("12 new messages"));
    // The button is neither shown nor put in a layout, so setText() itself has to give it this
    // size. The height is 24 whatever the text.
    QCOMPARE(button.size(), QSize(padding + advance12(button, "12 new messages"), 24));
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
}

void TestMsgViewTools::pressesOnAButton_data()
{
    QTest::addColumn<bool>("arrow");
    // Counted back from the right edge, because the cross stands there and the button's width
    // changes with font and text.
    QTest::addColumn<int>("fromRight");
    QTest::addColumn<QString>("fired");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("text of an unread button") << true << 40 << "click" << true;
    QTest::newRow("just before the cross") << true << 29 << "click" << true;
    // The border lies between this row and the one before: a press at width - 29 still counts as
    // text, one at width - 28 already as the cross.
    QTest::newRow("cross of an unread button") << true << 28 << "close" << true;
    // The one row in which the button stays after the press: the text of a button without an arrow
    // leaves it up, while its cross takes it away.
    QTest::newRow("text of the mentions button") << false << 40 << "click" << false;
    QTest::newRow("cross of the mentions button") << false << 5 << "close" << true;
}

void TestMsgViewTools::pressesOnAButton()
{
    QFETCH(bool, arrow);
    QFETCH(int, fromRight);
    QFETCH(QString, fired);
    QFETCH(bool, hidden);

    QWidget parent;
    // The parent owns the button, and showing the parent shows it too. isHidden() below can then
    // be true only if the button was hidden explicitly.
    auto *button = new ToolItem(true, arrow, &parent);
    button->setText(QStringLiteral("3"));
    parent.show();
    QSignalSpy clicked(button, &ToolItem::click);
    QSignalSpy closed(button, &ToolItem::close);
    // A press without a release is enough to fire. The y of 12 is the middle of the 24 pixel
    // height.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - fromRight, 12));
    // Both spies are compared, the silent one with 0, so a press that fired both signals would
    // fail.
    QCOMPARE(clicked.count(), fired == "click" ? 1 : 0);
    QCOMPARE(closed.count(), fired == "close" ? 1 : 0);
    QCOMPARE(button->isHidden(), hidden);
}

void TestMsgViewTools::aButtonPaintsItsTextAfterTheArrow_data()
{
    QTest::addColumn<bool>("arrow");
    // Together with the paddings of aButtonFitsItsText this gives the room right of the text: 62 -
    // 26 = 36 pixels with an arrow, 45 - 8 = 37 without.
    QTest::addColumn<int>("textLeft");
    QTest::newRow("with an arrow") << true << 26;
    QTest::newRow("without") << false << 8;
}

void TestMsgViewTools::aButtonPaintsItsTextAfterTheArrow()
{
    QFETCH(bool, arrow);
    QFETCH(int, textLeft);
    ToolItem button(false, arrow);
    button.setText(QStringLiteral("5 new messages"));
    // The recorder has the button's size, so the recorded rectangles are in the button's own
    // coordinates. render() needs no visible widget.
    PaintRecorder device(button.size());
    button.render(&device);
    const PaintRecorder::Text text = device.find(QStringLiteral("5 new messages"));
    QCOMPARE(text.pen, QColor("#FFFFFF"));
    QCOMPARE(text.font.pixelSize(), 12);
    QCOMPARE(qRound(text.rect.left()), textLeft);
    // The pill under it, opaque whatever row it floats over.
    const auto pill = std::find_if(device.fills().begin(), device.fills().end(),
                                   [](const PaintRecorder::Fill &fill) { return fill.colour == QColor("#4A4D55"); });
    // Has to come before the iterator is used, since find_if returns end() when no fill has the
    // colour.
    QVERIFY(pill != device.fills().end());
    QCOMPARE(pill->rect, QRectF(0, 0, button.width(), 24));
}

void TestMsgViewTools::theTipFitsItsLines()
{
    SWTipWidget tip;
    tip.setWidth(600);
    // The label is found by its object name, so renaming it breaks this test and the one on the
    // kinds.
    auto *label = tip.findChild<QLabel *>(QStringLiteral("textLabel"));
    QVERIFY(label);
    // Of the tip's 600 pixels, 74 go to what stands beside the text.
    QCOMPARE(label->width(), 526);
    const int lineSpacing = QFontMetrics(label->font()).lineSpacing();
    // Room for two lines, taken from the label's own font, and 15 pixels more for the tip around
    // it.
    QCOMPARE(label->height(), 2 * lineSpacing);
    QCOMPARE(tip.height(), label->height() + 15);
    QCOMPARE(tip.width(), 600);
}

void TestMsgViewTools::theTipShowsItsTextForKnownKindsOnly_data()
{
    QTest::addColumn<int>("infoType");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "ID_ChatMsgView_Tip1";
    // The last kind with a text; 4 in the next row is the first without. A negative kind has none
    // either.
    QTest::newRow("3") << 3 << "ID_ChatMsgView_Tip1";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("7") << 7 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestMsgViewTools::theTipShowsItsTextForKnownKindsOnly()
{
    QFETCH(int, infoType);
    QFETCH(QString, text);
    SWTipWidget tip;
    // A new tip already carries the text, so the rows that expect an empty one show that
    // setInfoType() clears it.
    QCOMPARE(tip.currentText(), QStringLiteral("ID_ChatMsgView_Tip1"));
    tip.setInfoType(infoType);
    QCOMPARE(tip.currentText(), text);
    // The label is checked beside currentText(), so that what is reported and what is on screen
    // cannot drift apart.
    QCOMPARE(tip.findChild<QLabel *>(QStringLiteral("textLabel"))->text(), text);
}

void TestMsgViewTools::theMentionsButtonHoldsTheUnreadOnesBack_data()
{
    QTest::addColumn<int>("newCount");
    QTest::addColumn<QString>("back"); // the button shown once the mentions are gone
    // Traced: the new button shows 3, the mentions button hides it, a top count of 5 arrives
    // meanwhile, and when the mentions go the new button returns with its 3, ahead of the top
    // button.
    QTest::newRow("new messages come back first") << 3 << "ID_ChatMsgView_new(3)";
    QTest::newRow("else the unread ones") << 0 << "ID_ChatInClassMsgView_NewMessage(5)";
}

void TestMsgViewTools::theMentionsButtonHoldsTheUnreadOnesBack()
{
    QFETCH(int, newCount);
    QFETCH(QString, back);
    ViewPage page;
    page.show();
    ChatMsgView *view = page.view();
    if (newCount > 0) {
        view->onUpdateNewTool(newCount);
        QVERIFY(view->newTool()->isVisible());
    }

    view->onUpdateMentionsTool(QStringLiteral("2"));
    QVERIFY(view->mentionsTool()->isVisible());
    QCOMPARE(view->mentionsTool()->text(), QStringLiteral("ID_ChatMsgView_mention(2)"));
    QVERIFY(view->newTool()->isHidden());
    // The count arrives while the mentions button is up: the top button stays hidden but has to
    // remember the 5, which the second data row expects to see afterwards.
    view->onUpdateTopTool(5);
    QVERIFY(view->topTool()->isHidden());
    QCOMPARE(view->topTool()->count(), 5);

    // The count is passed as text, and an empty one means that no mentions are left.
    view->onUpdateMentionsTool(QString());
    QVERIFY(view->mentionsTool()->isHidden());
    // If neither button came back, this picks the top one and the next check fails.
    ToolItem *shown = view->newTool()->isVisible() ? view->newTool() : view->topTool();
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), back);
}

void TestMsgViewTools::theNewButtonHidesTheTopOneAndKeepsItsCount()
{
    ViewPage page;
    page.show();
    ChatMsgView *view = page.view();
    view->onUpdateTopTool(4);
    QVERIFY(view->topTool()->isVisible());
    view->showNewTip(2);
    QVERIFY(view->topTool()->isHidden());
    QCOMPARE(view->topTool()->count(), 4);
    QVERIFY(view->newTool()->isVisible());
    QVERIFY(view->isNewToolVisible());

    // A count of zero hides the button and is stored as well, so no old number is left to come
    // back.
    view->onUpdateNewTool(0);
    QVERIFY(view->newTool()->isHidden());
    QVERIFY(!view->isNewToolVisible());
    QCOMPARE(view->newTool()->count(), 0);
}

void TestMsgViewTools::theButtonsTellTheModel()
{
    storeRun(Group, 10001, 10030);
    auto *chat = ChatEngine::instance();
    // The numbers agree with each other: of the messages 10001 to 10030 the last 12 are unread, so
    // the first unread one is 10019. They are set before the page opens the conversation.
    chat->setUnreadCount(Group, 12);
    chat->setTopMsgID(Group, 10019);
    ViewPage page;
    page.show();
    page.open(Group);
    ChatMsgView *view = page.view();
    QVERIFY(view->topTool()->isVisible());

    // A click on the top button takes the list to the divider.
    chat->recorder().clear();
    ToolItem *top = view->topTool();
    // Ten pixels from the left is far from the cross, so this press counts as a click.
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    QVERIFY(top->isHidden());
    QCOMPARE(engineCalls("setTopMsgID"), QStringList({"601 0"}));
    const QRect divider = view->visualRect(page.model()->separatorIndex());
    // The divider has to outlive the reset of the top message id just above, as the jump ends with
    // it at the upper edge of the viewport.
    QCOMPARE(divider.top(), 0);

    // The cross of the new button clears the conversation's unread state.
    view->onUpdateNewTool(3);
    chat->recorder().clear();
    ToolItem *newer = view->newTool();
    // Ten pixels from the right falls within the 28 of the cross.
    QTest::mousePress(newer, Qt::LeftButton, Qt::NoModifier, QPoint(newer->width() - 10, 12));
    QVERIFY(newer->isHidden());
    QCOMPARE(engineCalls("setNewMsgPending"), QStringList({"601 false"}));
    QCOMPARE(engineCalls("setUnreadCount"), QStringList({"601 0"}));
    // Closing the button also reports reading up to 10030, the newest message stored.
    QCOMPARE(engineCalls("reportReadPosition"), QStringList({"601 10030"}));
}

void TestMsgViewTools::aSensitiveWordShowsTheTip()
{
    ViewPage page;
    page.show();
    page.open(Friend);
    ChatMsgView *view = page.view();
    SWTipWidget *tip = view->tipWidget();
    auto *chat = ChatEngine::instance();
    chat->setSensitiveWords({QStringLiteral("password")});

    // A report for another conversation is left alone.
    chat->sendText(Group, QStringLiteral("my password is 1234"));
    // Without settling first, the hidden check could pass merely because a report was still under
    // way.
    settle();
    QVERIFY(tip->isHidden());

    chat->sendText(Friend, QStringLiteral("my password is 1234"));
    settle();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->currentText(), QStringLiteral("ID_ChatMsgView_Tip1"));
    // Twelve pixels narrower than the view and centred, so 6 stay free on either side.
    QCOMPARE(tip->width(), view->width() - 12);
    QCOMPARE(tip->pos(), QPoint((view->width() - tip->width()) / 2, 2));

    // Opening a conversation takes it away.
    view->setClusterID(Group);
    QVERIFY(tip->isHidden());
}

void TestMsgViewTools::theTipTellsWhateverTheNumberOfWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("infoType"); // what the engine says it caught
    QTest::addColumn<QString>("tip");
    QTest::newRow("one word") << "my password" << 0 << "ID_ChatMsgView_Tip1";
    QTest::newRow("four words") << "password, pin, login and key" << 0 << "ID_ChatMsgView_Tip1";
    QTest::newRow("four words of another kind") << "password, pin, login and key" << 3 << "ID_ChatMsgView_Tip1";
    // The tip still shows for such a kind, with an empty text: the test below expects it visible
    // in every row.
    QTest::newRow("a kind the tip has no text for") << "my password" << 4 << "";
}

void TestMsgViewTools::theTipTellsWhateverTheNumberOfWords()
{
    QFETCH(QString, text);
    QFETCH(int, infoType);
    QFETCH(QString, tip);
    ViewPage page;
    page.show();
    page.open(Friend);
    auto *chat = ChatEngine::instance();
    chat->setSensitiveWords({QStringLiteral("password"), QStringLiteral("pin"), QStringLiteral("login"),
                             QStringLiteral("key")},
                            infoType);
    chat->sendText(Friend, text);
    settle();
    QVERIFY(page.view()->tipWidget()->isVisible());
    QCOMPARE(page.view()->tipWidget()->currentText(), tip);
}

void TestMsgViewTools::theTopButtonStandsUnderTheTipAndTheBar()
{
    // The view's slots are called as the engine's reports would call them: the model's own
    // answers to the messages those reports bring would move the buttons too.
    ViewPage page;
    openLong(page);
    ChatMsgView *view = page.view();
    const int w = view->width();
    const int sb = view->verticalScrollBar()->width();
    ToolItem *top = view->topTool();
    view->onUpdateTopTool(7);
    // Centred in the width the scroll bar leaves: with a view of 500, a bar of 10 and a button of
    // 90, x is (500 - 90 - 10) / 2 = 200.
    const int x = (w - top->width() - sb) / 2;
    QCOMPARE(top->pos(), QPoint(x, 8));

    // Under the tip, keeping its place across.
    view->onCapturedSensitiveInfo(Group, 1);
    SWTipWidget *tip = view->tipWidget();
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->y(), 2);
    // QRect::bottom() is the last row inside the rectangle, so adding 5 leaves four clear rows. A
    // tip from y 2 with a height of 50 ends at 51, and the button starts at 56.
    QCOMPARE(top->pos(), QPoint(x, tip->geometry().bottom() + 5));

    // A pinned bar goes on top, the tip under its card, the button under the tip.
    ChatMsgPtr pinned;
    QVERIFY(ChatEngine::instance()->getChatMsg(Group, 10010, pinned));
    view->onStickMessage(pinned);
    MessageStickWidget *bar = view->stickWidget();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry(), QRect(10, 2, w - 20, 66));
    // The bar covers the rows 2 to 67, so the tip starts at 63 and overlaps the last five rows of
    // the bar's widget.
    QCOMPARE(tip->y(), bar->geometry().bottom() - 4);
    QCOMPARE(top->pos(), QPoint(x, tip->geometry().bottom() + 5));

    // The tip closes: the button goes under the bar.
    tip->hide();
    QCOMPARE(top->pos(), QPoint(x, bar->geometry().bottom() + 5));

    // The bar goes too: back to the top edge, centred beside the scroll bar.
    view->onHideStickMessage(Group);
    QVERIFY(bar->isHidden());
    QCOMPARE(top->pos(), QPoint(x, 8));
}

void TestMsgViewTools::aResizeMovesTheUnreadButtonsOnly()
{
    ViewPage page;
    openLong(page);
    ChatMsgView *view = page.view();
    view->onUpdateMentionsTool(QStringLiteral("1"));
    const QPoint mentionsAt = view->mentionsTool()->pos();
    // Eight pixels above the lower edge, for a button 24 high.
    QCOMPARE(mentionsAt.y(), view->height() - 24 - 8);

    page.widget()->resize(500, 300);
    settle();
    // Read again after the resize, as the expected places depend on the new width.
    const int w = view->width();
    const int sb = view->verticalScrollBar()->width();
    QCOMPARE(view->mentionsTool()->pos(), mentionsAt);
    // The mentions button is up and holds this one back, yet it is placed all the same, so it is
    // in the right spot when it returns. The 300 is the new height of the page.
    QCOMPARE(view->newTool()->pos(),
             QPoint((w - view->newTool()->width() - sb) / 2, 300 - view->newTool()->height() - 8));
    QCOMPARE(view->topTool()->pos(), QPoint((w - view->topTool()->width() - sb) / 2, 8));
    // No word was caught and nothing pinned here: the widths of the tip and the bar follow the
    // view even so.
    QCOMPARE(view->tipWidget()->width(), w - 12);
    QCOMPARE(view->stickWidget()->width(), w - 20);
}

QTEST_MAIN(TestMsgViewTools)
#include "tst_msgviewtools.moc"
