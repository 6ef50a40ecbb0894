// The class card: the course's avatar and name, viewing its information at the mouse (once at a
// time), forwarding, and a failed fetch told in a warning.
#include "IdTexts.h"
#include "MessageItemsFixture.h"
#include "ModalAnswerer.h"
#include "PaintRecorder.h"

#include <KivChat/carditems/ChatMessageClusterCardItem.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivProfileCards/OpenCourseInfoWidget.h>

#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace {

// Puts one class card in a row of m_rows, sends it mouse releases and reads the outcome from the
// item's own state, the requests recorded by the row model and the calls recorded by
// OpenCourseInfoWidget. make() lays out and paints a card, release() clicks it, and actions() and
// viewTextPen() read back what followed. The widget's answer and its hold switch are static state
// shared by the tests, so init() sets the answer and cleanup() lifts the hold. Holding a request
// keeps the card between click and answer, where its busy state can be seen.
constexpr quint64 Course = 4401;

ChatMsgPtr cardMessage(const QJsonValue &courseId, const QString &name)
{
    const QJsonObject content{{QStringLiteral("courseId"), courseId}, {QStringLiteral("name"), name}};
    return message(Teacher, ChatMsgType::ClusterCard,
                   QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
}

} // namespace

class TestClassCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void content_data();
    void content();
    void viewing_data();
    void viewing();
    void forwardingAlsoWhileBusy();
    void failedFetchWarnsAndFreesTheCard();
    void longNameIsElided();

private:
    // Lives in the test function, so the item is destroyed before cleanup() stops the rows whose
    // model it was given.
    struct Card
    {
        std::unique_ptr<ChatMessageClusterCardItem> item;
        QModelIndex index;
        QStyleOptionViewItem option;
        QRect lookInfo;
        QRect transmit;
    };
    Card make(const QString &name = QStringLiteral("Algebra 8A"));
    void release(Card &card, const QPoint &pos);
    QList<int> actions() const;
    QColor viewTextPen(Card &card);

    // Restarted by init() and stopped by cleanup(), so one data row's requests do not reach the
    // next.
    Rows m_rows;
    IdTexts m_texts;
};

void TestClassCard::initTestCase()
{
    // The tests look for painted and warned texts by their ID_ keys, so this must be in place
    // before anything is painted. The application does not take ownership, which is why
    // cleanupTestCase() takes the translator out again.
    QCoreApplication::installTranslator(&m_texts);
}

void TestClassCard::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_texts);
}

void TestClassCard::init()
{
    m_rows.start();
    // The answer a fetch gets unless the test sets another, as failedFetchWarnsAndFreesTheCard()
    // does with 304.
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, 1, QStringLiteral("Algebra 8A"));
}

void TestClassCard::cleanup()
{
    // Two tests turn holding on, and forwardingAlsoWhileBusy() ends with its request still held;
    // left on, the next test's fetch would never be answered.
    OpenCourseInfoWidget::holdOpenCourseRequests(false);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<OpenCourseInfoWidget *>(window))
            window->close();
    }
    // Runs the event loop briefly, so that closing windows and deferred deletions are finished
    // before the rows stop.
    QTest::qWait(10);
    m_rows.stop();
}

// The steps depend on each other: the index is needed for the height, the height for the option,
// and the option for the two button rectangles.
TestClassCard::Card TestClassCard::make(const QString &name)
{
    Card card;
    // The id goes through qint64 because QJsonValue has no constructor for quint64.
    card.item = std::make_unique<ChatMessageClusterCardItem>(cardMessage(qint64(Course), name), m_rows.model());
    card.index = m_rows.add(false);
    // Asked with a rectangle of height 0, since only the width is known at this point.
    const int h = card.item->sizeHint(optionFor(QRect(0, 0, Width, 0)), card.index).height();
    card.option = optionFor(QRect(0, 0, Width, h));
    paintRow(card.item.get(), card.index); // the row keeps its index from its paint
    card.item->calcButtonsRect(card.option, card.index, card.lookInfo, card.transmit);
    // Drops what layout and painting asked of the model, so that the roles read later come from
    // the test's clicks alone.
    m_rows.model()->clearRequests();
    return card;
}

// Hands the event straight to the item without a press before it. No button is listed as held, as
// is usual for the release of the only one pressed.
void TestClassCard::release(Card &card, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    card.item->processEvent(&event, m_rows.model(), card.option, card.index);
}

// Leaves out the two housekeeping roles, so tests can compare with an exact list: Clear, Transmit,
// Update comes back as Transmit alone.
QList<int> TestClassCard::actions() const
{
    QList<int> roles = m_rows.model()->roles();
    roles.removeAll(ChatItemModelRole::ClearSelectingStateRole);
    roles.removeAll(ChatItemModelRole::UpdateRole);
    return roles;
}

// Paints the card anew in its present state and returns the pen its view text was drawn with, so a
// call before and after an answer shows the change of colour.
QColor TestClassCard::viewTextPen(Card &card)
{
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    QPainter painter(&recorder);
    card.item->paint(&painter, card.option, card.index);
    // The painter must let go of the recorder before its contents are read.
    painter.end();
    return recorder.find(QStringLiteral("ID_ChatMessageClusterCard_LookInfo")).pen;
}

void TestClassCard::content_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<quint64>("courseId");
    QTest::addColumn<QString>("name");

    QTest::newRow("number") << R"({"courseId":4401,"name":"Algebra"})" << quint64(4401) << "Algebra";
    QTest::newRow("decimal text") << R"({"courseId":"4401","name":"Algebra"})" << quint64(4401) << "Algebra";
    // The two keys are read independently: without an id the name still comes through.
    QTest::newRow("missing") << R"({"name":"Algebra"})" << quint64(0) << "Algebra";
    // A negative id becomes 0 and does not wrap round to 18446744073709551613.
    QTest::newRow("negative") << R"({"courseId":-3})" << quint64(0) << QString();
    QTest::newRow("not an object") << "[4401]" << quint64(0) << QString();
    QTest::newRow("broken") << R"({"courseId":)" << quint64(0) << QString();
}

void TestClassCard::content()
{
    QFETCH(QString, content);
    QFETCH(quint64, courseId);
    QFETCH(QString, name);
    // No paint is needed here, as the id and the name can be read straight after construction.
    ChatMessageClusterCardItem item(message(Teacher, ChatMsgType::ClusterCard, content), m_rows.model());
    QCOMPARE(item.courseId(), courseId);
    QCOMPARE(item.name(), name);
}

void TestClassCard::viewing_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("the body") << "body";
    QTest::newRow("the view text") << "view";
}

void TestClassCard::viewing()
{
    QFETCH(QString, where);
    Card card = make();
    // Above the foot, inside the bubble (the forward text ends 10 px in from its right).
    const QPoint pos = where == QLatin1String("body") ? QPoint(card.transmit.right() - 20, card.transmit.top() - 30)
                                                      : card.lookInfo.center();
    // Must come before the click, or the answer could arrive before the busy state is looked at.
    OpenCourseInfoWidget::holdOpenCourseRequests(true);
    release(card, pos);
    QVERIFY(card.item->isBusy());
    QCOMPARE(viewTextPen(card), QColor(0xD3D3D3));
    release(card, pos); // a second click before the answer does nothing
    QCOMPARE(OpenCourseInfoWidget::recorder().calls(QStringLiteral("requestOpenCourse")).size(), 1);
    QCOMPARE(OpenCourseInfoWidget::recorder().calls(QStringLiteral("requestOpenCourse")).first().args.value(0)
                 .toULongLong(),
             Course);
    // Its true result also shows that a request was really waiting for this course.
    QVERIFY(OpenCourseInfoWidget::answerHeldOpenCourseRequest(Course));
    QTRY_VERIFY(!card.item->isBusy());
    const QList<EngineCall> popups = OpenCourseInfoWidget::recorder().calls(QStringLiteral("popup"));
    QCOMPARE(popups.size(), 1);
    QCOMPARE(popups.first().args.value(0).toULongLong(), Course);
    // Compared with the real pointer and not with pos, because a synthetic event does not move the
    // cursor.
    QCOMPARE(popups.first().args.value(1).toPoint(), QCursor::pos());
    QCOMPARE(viewTextPen(card), QColor(0x009265));
    QVERIFY(actions().isEmpty());
}

void TestClassCard::forwardingAlsoWhileBusy()
{
    Card card = make();
    OpenCourseInfoWidget::holdOpenCourseRequests(true);
    release(card, card.lookInfo.center());
    QVERIFY(card.item->isBusy());
    release(card, card.transmit.center());
    // The exact list shows that the view click before it asked the model for nothing.
    QCOMPARE(actions(), QList<int>{ChatItemModelRole::TransmitRole});
    // The two rectangles sit side by side at the foot's right, 10 px apart.
    QCOMPARE(card.lookInfo.right() + 1 + 10, card.transmit.left());
    QCOMPARE(card.lookInfo.center().y(), card.transmit.center().y());
}

void TestClassCard::failedFetchWarnsAndFreesTheCard()
{
    OpenCourseInfoWidget::setOpenCourseAnswer(Course, 0, 304);
    // Set up before the click so that it is there when the warning opens.
    ModalAnswerer modal;
    Card card = make();
    release(card, card.lookInfo.center());
    QTRY_VERIFY(!card.item->isBusy());
    const auto dialogs = modal.asked(KivModal::Kind::Dialog);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first().text, QStringLiteral("ID_OpenCourseError_Dissolved"));
    QVERIFY(OpenCourseInfoWidget::recorder().calls(QStringLiteral("popup")).isEmpty());
    // The pen is back to the idle colour, so the card no longer shows itself as busy.
    QCOMPARE(viewTextPen(card), QColor(0x009265));
}

void TestClassCard::longNameIsElided()
{
    const QString longName = QStringLiteral("A course whose name is much too long for the space beside the avatar");
    Card card = make(longName);
    PaintRecorder recorder(QSize(Width, card.option.rect.height()));
    QPainter painter(&recorder);
    card.item->paint(&painter, card.option, card.index);
    painter.end();
    const QStringList texts = recorder.textStrings();
    // Searched by its beginning, since the end is cut off at a place that depends on the font.
    const auto shown = std::find_if(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith("A course"); });
    QVERIFY(shown != texts.end());
    // The character is the ellipsis; the full name ends in "avatar" and would fail here.
    QVERIFY2(shown->endsWith(QChar(0x2026)), qPrintable(*shown));
    QCOMPARE(recorder.find(*shown).font.pixelSize(), 14);
}

QTEST_MAIN(TestClassCard)
#include "tst_classcard.moc"
