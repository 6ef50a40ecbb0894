// The pinned-message bar: its one-line preview by message kind, the notice title, and what a
// release on it reports.
#include "MessageModelFixture.h"
#include "EngineFixture.h"
#include "PaintRecorder.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivChat/messageview/MessageStickWidget.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivUtils/KivSettings.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace MessageModelFixture;

// Lets ChatMsgType be the type of a data column, so previewByKind_data() can store it and QFETCH
// can read it back. The macro has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(KivEngine::ChatMsgType)

namespace {

// In pixels. releases_data() counts its close-area positions back from this width, so they move
// with it.
constexpr int BarWidth = 600;

// The type goes into both type fields, so the bar sees the same kind whichever it reads. The
// content is handed over as given: plain text for some kinds, JSON text for others.
ChatMsgPtr messageOf(ChatMsgType type, const QString &content, quint64 talker = Peer, quint64 msgID = 10005)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(Group);
    msg->setMsgID(msgID);
    msg->setTalkerUID(talker);
    msg->setType(type);
    msg->setOriginnalType(type);
    msg->setContent(content);
    return msg;
}

// A line break inside a value is written as an escape here and becomes a real one again when the
// text is parsed, so the notice and activity rows do test how the bar treats breaks.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The preview as the bar's last paint left it.
QString preview(MessageStickWidget &bar)
{
    // grab() renders the widget at once, without a window on screen, so the document is read after
    // a paint with the current message and width.
    bar.grab();
    return bar.document()->toPlainText();
}

// The character formats of the preview's emoji objects, in order.
QList<QTextCharFormat> emojiFormats(const QTextDocument *document)
{
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // UserObject + 1 is the object type an emoji carries in this document; ordinary text
            // has another one and is passed over.
            if (fragment.charFormat().objectType() == QTextFormat::UserObject + 1) {
                // Neighbouring characters with equal formats share one fragment, so the same emoji
                // twice in a row is a single fragment of length 2. Adding the format once per
                // character keeps the list's size equal to the number of emoji.
                for (int i = 0; i < fragment.length(); ++i)
                    formats << fragment.charFormat();
            }
        }
    }
    return formats;
}

} // namespace

class TestStickWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void previewByKind_data();
    void previewByKind();
    void anEmojiCodeBecomesOneObject();
    void aLongTextEndsElided_data();
    void aLongTextEndsElided();
    void aStickerIsNamedInTheUsersLanguage_data();
    void aStickerIsNamedInTheUsersLanguage();
    void aNoticeShowsItsTitleBeforeTheText();
    void aBarWithoutAMessagePaintsNothing();
    void releases_data();
    void releases();

private:
    std::unique_ptr<MessageStickWidget> m_bar;
};

void TestStickWidget::init()
{
    // The expected previews depend on names that are not set in this file: "Amara Diallo" for Peer
    // and "conversation 601" for the group.
    addSchool();
    m_bar = std::make_unique<MessageStickWidget>();
    m_bar->setWidth(BarWidth);
    m_bar->setShowSender(true);
}

void TestStickWidget::cleanup()
{
    // The bar goes before the language is put back, so the change below reaches no living bar.
    m_bar.reset();
    // The settings object is shared by the whole process, and cleanup() runs after a failed row
    // too, so the Chinese sticker row cannot change what later tests read.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
}

// Expected strings that begin with ID_ are text keys, shown untranslated. Some kinds leave the
// sender out although showSender is true; those rows expect no name and no colon.
void TestStickWidget::previewByKind_data()
{
    QTest::addColumn<ChatMsgType>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<quint64>("talker");
    QTest::addColumn<bool>("showSender");
    QTest::addColumn<QString>("expected");

    QTest::newRow("text") << ChatMsgType::Text << "See you at ten" << Peer << true << "Amara Diallo: See you at ten";
    QTest::newRow("text without the sender")
        << ChatMsgType::Text << "See you at ten" << Peer << false << "See you at ten";
    // No user 9999 is known by name, so the conversation's name stands before the colon instead of
    // an empty one.
    QTest::newRow("a sender without a name: the conversation's")
        << ChatMsgType::Text << "hi" << quint64(9999) << true << "conversation 601: hi";
    // The newline, U+00A0 and U+2028 each end as one space. toPlainText() itself turns a no-break
    // space into a space, but it gives a line break for U+2028 and between blocks, so those two
    // would show here if the bar let them through.
    QTest::newRow("line breaks, no-break spaces and line separators")
        << ChatMsgType::Text << QString::fromUtf8("a\nb\u00A0c\u2028d") << Peer << true << "Amara Diallo: a b cd";
    // Brackets alone do not make an emoji: an unknown code stays in the text as typed.
    QTest::newRow("a code that names no emoji")
        << ChatMsgType::Text << "[nope] ok" << Peer << true << "Amara Diallo: [nope] ok";
    QTest::newRow("image") << ChatMsgType::Image << "" << Peer << true << "Amara Diallo: ID_MeetingChatList_Image";
    QTest::newRow("contact card") << ChatMsgType::Card << "{}" << Peer << true
                                  << "Amara Diallo: ID_MeetingChatList_Card";
    QTest::newRow("class card") << ChatMsgType::ClusterCard << "{}" << Peer << true
                                << "Amara Diallo: ID_MeetingChatList_Card";
    QTest::newRow("voice") << ChatMsgType::Audio << "{}" << Peer << true << "Amara Diallo: ID_MeetingChatList_Voice";
    QTest::newRow("trial classroom: no sender")
        << ChatMsgType::TrialClassroom << "{}" << Peer << true << "ID_MeetingChatList_FreeClassroom";
    QTest::newRow("micro-lecture") << ChatMsgType::MicrolectureInvite << "{}" << Peer << true
                                   << "ID_MeetingChatList_Microlecture";
    // The document holds only the notice's text, with its break turned into a space. The title is
    // painted apart from it, which aNoticeShowsItsTitleBeforeTheText() checks.
    QTest::newRow("class notice") << ChatMsgType::ClusterNotice
                                  << json({{"noticeContent", "Bring\nyour atlas"}, {"isConfirm", 1}}) << Peer << true
                                  << "Bring your atlas";
    // The link name goes in brackets before the title: "Reading" and "Week\n3" give "[Reading]
    // Week 3".
    QTest::newRow("activity card") << ChatMsgType::LmsActivityCard
                                   << json({{"linkName", "Reading"}, {"title", "Week\n3"}}) << Peer << true
                                   << "Amara Diallo: [Reading] Week 3";
    QTest::newRow("homepage card") << ChatMsgType::ClusterHomepage << json({{"title", "Our trip"}}) << Peer << true
                                   << "Amara Diallo: [ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our trip";
    QTest::newRow("blocked by the system")
        << ChatMsgType::Sensitive << "" << Peer << true << "ID_ChatMessageSensitive_SystemBlockedMessage";
    QTest::newRow("questionnaire") << ChatMsgType::Survey << "Lunch survey" << Peer << true << "Lunch survey";
    // A kind the bar has no preview for falls back to the "not supported" text in brackets, again
    // without a sender.
    QTest::newRow("assistant message: not shown")
        << ChatMsgType::Assistant << "{}" << Peer << true << "[ID_ChatMessageUnsupported_MessageNoSupported]";
}

void TestStickWidget::previewByKind()
{
    QFETCH(ChatMsgType, type);
    QFETCH(QString, content);
    QFETCH(quint64, talker);
    QFETCH(bool, showSender);
    QFETCH(QString, expected);

    // Replaces the true that init() set, before the message arrives.
    m_bar->setShowSender(showSender);
    m_bar->setMsg(messageOf(type, content, talker));
    QCOMPARE(preview(*m_bar), expected);
}

void TestStickWidget::anEmojiCodeBecomesOneObject()
{
    m_bar->setMsg(messageOf(ChatMsgType::Text, QStringLiteral("Well done [smile]")));
    // The seven characters of "[smile]" become one object replacement character, so positions in
    // the document no longer match those in the message.
    QCOMPARE(preview(*m_bar), QStringLiteral("Amara Diallo: Well done ") + QChar(QChar::ObjectReplacementCharacter));
    const QList<QTextCharFormat> emoji = emojiFormats(m_bar->document());
    QCOMPARE(emoji.size(), 1);
    // The code travels in the character's format, since the replacement character itself does not
    // tell which emoji it stands for.
    QCOMPARE(emoji.first().property(ChatObjectProperty::EmojiCodeProperty).toString(), QStringLiteral("[smile]"));
    QCOMPARE(emoji.first().property(ChatObjectProperty::EmojiSizeProperty).toSize(), QSize(16, 16));
    QCOMPARE(emoji.first().verticalAlignment(), QTextCharFormat::AlignBottom);
}

void TestStickWidget::aLongTextEndsElided_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("ending");
    // The two rows end differently: cut text gets the single character U+2026, while a line cut at
    // an emoji keeps that emoji and gets three separate dots.
    QTest::newRow("a piece of text reaches the width") << QString(200, QLatin1Char('x')) << QString(QChar(0x2026));
    QTest::newRow("an emoji reaches it") << QStringLiteral("[smile]").repeated(60)
                                         << QString(QChar(QChar::ObjectReplacementCharacter)) + "...";
}

void TestStickWidget::aLongTextEndsElided()
{
    QFETCH(QString, content);
    QFETCH(QString, ending);
    m_bar->setMsg(messageOf(ChatMsgType::Text, content));
    const QString shown = preview(*m_bar);
    QVERIFY2(shown.endsWith(ending), qPrintable(shown));
    // For the text row the sender's 14 characters count as well, so 200 letters pass only if more
    // than a dozen of them were dropped.
    QVERIFY(shown.size() < content.size());
}

void TestStickWidget::aStickerIsNamedInTheUsersLanguage_data()
{
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("English") << QLocale(QLocale::English) << "Amara Diallo: [Thumbs up]";
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese) << QString::fromUtf8("Amara Diallo: [点赞]");
}

void TestStickWidget::aStickerIsNamedInTheUsersLanguage()
{
    QFETCH(QLocale, language);
    QFETCH(QString, expected);
    // Set before the message, so the bar meets the new language from the start. The content
    // carries both names, and the language alone decides between them.
    KivSettings::instance()->setUiLocaleLang(language);
    m_bar->setMsg(
        messageOf(ChatMsgType::Emotion, json({{"name_en", "Thumbs up"}, {"name_zh", QString::fromUtf8("点赞")}})));
    QCOMPARE(preview(*m_bar), expected);
}

void TestStickWidget::aNoticeShowsItsTitleBeforeTheText()
{
    m_bar->setMsg(messageOf(ChatMsgType::ClusterNotice, json({{"noticeContent", "Trip on Friday"}})));
    // The title is not in the bar's document, so the test renders into a recording device and
    // looks up the strings drawn there.
    PaintRecorder device(m_bar->size());
    m_bar->render(&device);

    const PaintRecorder::Text title = device.find(QStringLiteral("ID_Cluster_Notice_Title_Notice:"));
    QCOMPARE(qRound(title.rect.left()), 32);
    QCOMPARE(title.font.weight(), 57);
    QCOMPARE(title.font.pixelSize(), 14);
    QCOMPARE(title.pen, QColor("#1A1A1A"));
    const int titleWidth =
        QFontMetrics(title.font).horizontalAdvance(QStringLiteral("ID_Cluster_Notice_Title_Notice:"));
    const PaintRecorder::Text text = device.find(QStringLiteral("Trip on Friday"));
    // The text starts 6 pixels after the title, which starts at 32: a title 200 pixels wide puts
    // it at 238. The width is measured with the recorded font, so the check holds whatever font
    // the machine has.
    QCOMPARE(qRound(text.rect.left()), 32 + titleWidth + 6);
    QCOMPARE(text.pen, QColor("#38404A"));
}

void TestStickWidget::aBarWithoutAMessagePaintsNothing()
{
    // A bar of its own, not m_bar, which never gets a message.
    MessageStickWidget bar;
    bar.setWidth(BarWidth);
    PaintRecorder device(bar.size());
    bar.render(&device);
    QCOMPARE(device.textStrings(), QStringList());
    QCOMPARE(bar.height(), 66);

    QSignalSpy clicked(&bar, &MessageStickWidget::clickStickWidget);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    QCOMPARE(clicked.count(), 1);
    // A click is reported even with no message set, and it carries a null pointer, so whoever
    // receives clickStickWidget has to check for that.
    QVERIFY(!clicked.at(0).at(0).value<ChatMsgPtr>());
}

void TestStickWidget::releases_data()
{
    // The corner rows give the close area as x from w - 27 to w - 11 and y from 25 to 38, edges
    // included: 573 to 589 in a bar 600 wide. One pixel further left or down already counts as a
    // click on the message.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("fired");

    const int w = BarWidth;
    QTest::newRow("on the close icon") << QPoint(w - 20, 30) << int(Qt::LeftButton) << "close";
    QTest::newRow("the close area's top left") << QPoint(w - 27, 25) << int(Qt::LeftButton) << "close";
    QTest::newRow("the close area's bottom right") << QPoint(w - 11, 38) << int(Qt::LeftButton) << "close";
    QTest::newRow("left of the close area") << QPoint(w - 28, 30) << int(Qt::LeftButton) << "click";
    QTest::newRow("below it") << QPoint(w - 20, 39) << int(Qt::LeftButton) << "click";
    QTest::newRow("on the text") << QPoint(100, 30) << int(Qt::LeftButton) << "click";
    QTest::newRow("on the shadow") << QPoint(100, 3) << int(Qt::LeftButton) << "click";
    QTest::newRow("right button on the close icon") << QPoint(w - 20, 30) << int(Qt::RightButton) << "";
    QTest::newRow("right button on the text") << QPoint(100, 30) << int(Qt::RightButton) << "";
}

void TestStickWidget::releases()
{
    QFETCH(QPoint, pos);
    QFETCH(int, button);
    QFETCH(QString, fired);

    // Kept in a variable because the last check compares pointers: the signal must carry this very
    // message, not an equal one.
    const ChatMsgPtr msg = messageOf(ChatMsgType::Text, QStringLiteral("pinned"));
    m_bar->setMsg(msg);
    QSignalSpy closed(m_bar.get(), &MessageStickWidget::closeStickWidget);
    QSignalSpy clicked(m_bar.get(), &MessageStickWidget::clickStickWidget);
    // No press comes first; the bar reacts to the release alone.
    QTest::mouseRelease(m_bar.get(), Qt::MouseButton(button), Qt::NoModifier, pos);
    // Both counts are checked in each row, so a release on the close icon must not report a click
    // as well.
    QCOMPARE(closed.count(), fired == "close" ? 1 : 0);
    QCOMPARE(clicked.count(), fired == "click" ? 1 : 0);
    const QSignalSpy &spy = fired == "close" ? closed : clicked;
    // With the right button neither spy has an entry, and reading at(0) would fail.
    if (!fired.isEmpty())
        QCOMPARE(spy.at(0).at(0).value<ChatMsgPtr>(), msg);
}

QTEST_MAIN(TestStickWidget)
#include "tst_stickwidget.moc"
