// What each kind of message says in the conversation list's line, the pinned bar and the quote
// block, side by side (the sender's name, emoji and measuring are the places' own).
#include "EngineFixture.h"
#include "IdTexts.h"

#include <KivChat/common/MessageTexts.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/Session.h>
#include <KivUtils/KivSettings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QtTest>

using namespace KivEngine;
using Place = MessageTexts::Place;

namespace {

// The table's messages and the hand-built conversation record both belong to this one group, so no
// expected text depends on a change of conversation.
const ClusterID Group(501, ClusterType::Group);

// Goes through a real ChatMsg and Message::of instead of filling a Message by hand, so every row
// of the table checks that conversion as well. The talker is fixed to MyUid, which is why the
// recalled row expects the "you" wording.
MessageTexts::Message messageOf(int type, const QString &content, const QString &extra, bool undone, quint64 msgId)
{
    ChatMsg msg;
    msg.setClusterID(Group);
    msg.setMsgID(msgId);
    msg.setTalkerUID(EngineFixture::MyUid);
    // The cast from a plain int lets a row pass a number such as 77, for which the table expects
    // the unsupported text.
    msg.setType(ChatMsgType(type));
    msg.setContent(content);
    msg.setExtra(extra);
    msg.setIsUndone(undone);
    return MessageTexts::Message::of(msg);
}

} // namespace

class TestMessageTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void byPlace_data();
    void byPlace();
    void aConversationRecordReadsAsItsLastMessage();

private:
    // installTranslator() keeps only a pointer and takes no ownership, so the translator is a
    // member and lives as long as the test functions that ask for texts.
    IdTexts m_texts;
};

void TestMessageTexts::initTestCase()
{
    // The expected values are text ids, not wording in some language, so this has to be in place
    // before the first summary is asked for.
    QCoreApplication::installTranslator(&m_texts);
}

// Qt Test calls this before every row, not just once per function, so no row sees engine state
// left by the one before.
void TestMessageTexts::init()
{
    EngineFixture::reset();
    // The sticker row carries an English and a Chinese name and expects "[Star]", so the language
    // must not come from the machine's settings.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
}

// Each row gives one message and the three texts expected of it, in the order list, pinned bar,
// quote. An empty expected text means that summary() itself returns nothing for that place.
void TestMessageTexts::byPlace_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<quint64>("msgId");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("pinnedBar");
    QTest::addColumn<QString>("quote");

    const QString none;
    const quint64 id = 20001;
    // A fixed moment in spite of the name. It is built in local time and turned into epoch
    // seconds, so reading it back in local time gives 08:30 in whatever zone the test runs.
    const QString now = QString::number(QDateTime(QDate(2026, 3, 2), QTime(8, 30)).toSecsSinceEpoch());
    // Text is walked for emoji by each place itself.
    QTest::newRow("text") << 0 << "Hello" << none << false << id << "" << "" << "";
    QTest::newRow("picture") << 1 << "{}" << none << false << id << "ID_MeetingChatList_Image"
                             << "ID_MeetingChatList_Image" << "";
    QTest::newRow("contact card") << 3 << "{}" << none << false << id << "ID_MeetingChatList_Card"
                                  << "ID_MeetingChatList_Card" << "ID_MeetingChatList_Card";
    QTest::newRow("class card") << 13 << "{}" << none << false << id << "ID_MeetingChatList_Card"
                                << "ID_MeetingChatList_Card" << "ID_MeetingChatList_Card";
    QTest::newRow("voice") << 4 << "{}" << none << false << id << "ID_MeetingChatList_Voice"
                           << "ID_MeetingChatList_Voice" << "ID_MeetingChatList_Voice";
    // Only the quote reads fileName from the content; the list and the pinned bar keep to the
    // general word for the kind.
    QTest::newRow("file: the quote names it") << 6 << "{\"fileName\":\"notes.pdf\"}" << none << false << id
                                              << "ID_MeetingChatList_File" << "ID_MeetingChatList_File"
                                              << "notes.pdf";
    QTest::newRow("homework") << 9 << "{\"fileName\":\"hw.docx\"}" << none << false << id
                              << "ID_MeetingChatList_TaskTemplate" << "ID_MeetingChatList_TaskTemplate" << "hw.docx";
    QTest::newRow("trial classroom") << 10 << "{}" << none << false << id << "ID_MeetingChatList_FreeClassroom"
                                     << "ID_MeetingChatList_FreeClassroom" << "ID_MeetingChatList_FreeClassroom";
    QTest::newRow("micro-lecture") << 20 << "{}" << none << false << id << "ID_MeetingChatList_Microlecture"
                                   << "ID_MeetingChatList_Microlecture" << "ID_MeetingChatList_Microlecture";
    // The name is put in brackets for the list and the pinned bar, while the quote gets no text at
    // all.
    QTest::newRow("sticker") << 8 << "{\"name_en\":\"Star\",\"name_zh\":\"x\"}" << none << false << id << "[Star]"
                             << "[Star]" << "";
    // Events, mutes, system blocks and questionnaires have a text of their own in the first two
    // places, but a quote of them falls back to the unsupported text.
    QTest::newRow("event") << 7 << "{\"type\":1,\"clusterStatus\":1}" << none << false << id
                           << "ID_ChatMessage_Locked" << "ID_ChatMessage_Locked"
                           << "[ID_ChatMessageUnsupported_MessageNoSupported]";
    QTest::newRow("mute") << 11 << "{\"Type\":0,\"OperatorUID\":1000,\"IsMute\":true}" << none << false << id
                          << "ID_ChatMessageMute_MutedStudentMSG" << "ID_ChatMessageMute_MutedStudentMSG"
                          << "[ID_ChatMessageUnsupported_MessageNoSupported]";
    // Three forms of one notice: the list joins label and text without a space, the pinned bar
    // drops the label, and the quote puts a space between them. The JSON escape becomes a real
    // line break when parsed, and it must come out as a space so that the text stays on one line.
    QTest::newRow("class notice") << 21 << "{\"noticeContent\":\"Bring\\nforms\"}" << none << false << id
                                  << "[ID_Cluster_Notice_Title_Notice]Bring forms" << "Bring forms"
                                  << "[ID_Cluster_Notice_Title_Notice] Bring forms";
    // The bracketed label comes from linkName in the content here, not from a translated id, and
    // the line break in the title again becomes a space.
    QTest::newRow("activity card") << 23 << "{\"linkName\":\"Reading\",\"title\":\"Week\\n3\"}" << none << false
                                   << id << "[Reading] Week 3" << "[Reading] Week 3" << "[Reading] Week 3";
    QTest::newRow("homepage card") << 24 << "{\"title\":\"Our trip\"}" << none << false << id
                                   << "[ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our trip"
                                   << "[ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our trip"
                                   << "[ID_CLUSTER_HOMEPAGE_CREATE_TOGETHER] Our trip";
    // The time shown comes from opTime in the extra data, not from the message itself. The quote
    // leaves it out and uses a shorter text.
    QTest::newRow("blocked by me") << 103 << "{}" << QStringLiteral("{\"opUID\":1000,\"opTime\":%1}").arg(now)
                                   << false << id << "ID_ChatMessageShielding_BlockedMessage(08:30)"
                                   << "ID_ChatMessageShielding_BlockedMessage(08:30)" << "[ID_MsgReply_MsgBlocked]";
    QTest::newRow("blocked by the system")
        << 105 << "{}" << none << false << id << "ID_ChatMessageSensitive_SystemBlockedMessage"
        << "ID_ChatMessageSensitive_SystemBlockedMessage" << "[ID_ChatMessageUnsupported_MessageNoSupported]";
    // The content is plain text here, not JSON, and is shown as it stands.
    QTest::newRow("questionnaire") << 201 << "Lunch survey" << none << false << id << "Lunch survey"
                                   << "Lunch survey" << "[ID_ChatMessageUnsupported_MessageNoSupported]";
    // The reverse of most rows: only the list words the notice, and the pinned bar joins the quote
    // in calling it unsupported.
    QTest::newRow("pin notice") << 109 << "{}" << "{\"operation\":1}" << false << id << "ID_yoursID_MessageToped"
                                << "[ID_ChatMessageUnsupported_MessageNoSupported]"
                                << "[ID_ChatMessageUnsupported_MessageNoSupported]";
    // Being recalled outweighs the type: this is an ordinary text message, yet "oops" must not
    // show in any place. The pinned bar stays empty.
    QTest::newRow("recalled by me") << 0 << "oops" << none << true << id << "ID_YouRetractedAMessage" << ""
                                    << "[ID_MsgReply_MsgRecalled]";
    QTest::newRow("a kind this version does not know")
        << 77 << "{}" << none << false << id << "[ID_ChatMessageUnsupported_MessageNoSupported]"
        << "[ID_ChatMessageUnsupported_MessageNoSupported]" << "[ID_ChatMessageUnsupported_MessageNoSupported]";
    // Differs from the row above only in the message id, and that alone turns the unsupported text
    // into nothing. The cast is needed because a row's value must have exactly the column's type,
    // and a bare 0 would be an int.
    QTest::newRow("an unknown kind with neither id says nothing")
        << 77 << "{}" << none << false << quint64(0) << "" << "" << "";
}

void TestMessageTexts::byPlace()
{
    QFETCH(int, type);
    QFETCH(QString, content);
    QFETCH(QString, extra);
    QFETCH(bool, undone);
    QFETCH(quint64, msgId);
    QFETCH(QString, list);
    QFETCH(QString, pinnedBar);
    QFETCH(QString, quote);

    // One Message serves all three places, so the texts can differ only through the Place passed
    // in.
    const MessageTexts::Message message = messageOf(type, content, extra, undone, msgId);
    QCOMPARE(MessageTexts::summary(Place::List, message), list);
    QCOMPARE(MessageTexts::summary(Place::PinnedBar, message), pinnedBar);
    QCOMPARE(MessageTexts::summary(Place::Quote, message), quote);
}

// Fills a Session with the fields of its last message and takes the other overload of Message::of.
// The result must have the list form of the class notice row, with label and text joined without a
// space.
void TestMessageTexts::aConversationRecordReadsAsItsLastMessage()
{
    Session session(Group);
    session.setMsgType(ChatMsgType::ClusterNotice);
    session.setMsgContent(QStringLiteral("{\"noticeContent\":\"Trip\"}"));
    session.setMsgID(20001);
    session.setTalkerUID(EngineFixture::MyUid);
    QCOMPARE(MessageTexts::summary(Place::List, MessageTexts::Message::of(session)),
             QStringLiteral("[ID_Cluster_Notice_Title_Notice]Trip"));
}

QTEST_MAIN(TestMessageTexts)
#include "tst_messagetexts.moc"
