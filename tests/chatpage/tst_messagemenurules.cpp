// The message menu's rules without a menu: the entries by kind, send state, transfer bits and
// role, and who may recall what and when.
#include "ClusterBuilder.h"

#include <KivChat/chatpage/MessageMenuRules.h>
#include <KivChat/chatpage/MessageOperationEvent.h>
#include <KivUtils/FileTransferStatus.h>

#include <QMetaEnum>
#include <QtTest>

using namespace KivEngine;
using namespace MessageMenuRules;

namespace {

// The ids are told apart by what classWith() does with them: it enters the first four as members
// and leaves the fifth out. That makes Stranger the case of a sender whose role cannot be looked
// up.
constexpr quint64 Me = 1000;
constexpr quint64 Student = 2001;
constexpr quint64 Teacher = 2002;
constexpr quint64 Owner = 2003;
constexpr quint64 Stranger = 2004; // no member
// A fixed moment that is handed to the rules as an argument, so an age of 86400 or 86401 s is
// exact and does not depend on how fast the test runs.
const QDateTime Now = QDateTime::fromSecsSinceEpoch(1772442000);
// Not a value of the member roles. classWith() turns it into ownership plus a student membership,
// so a rule that reads the member role alone would treat the owner as a student.
constexpr int Owned = -1; // my role: the owner

// Turns the word in a data row into a sender. Any word not listed, "student" included, ends as
// Student, so a misspelt one passes without notice.
quint64 talkerOf(const QString &from)
{
    if (from == QLatin1String("me"))
        return Me;
    if (from == QLatin1String("teacher"))
        return Teacher;
    if (from == QLatin1String("owner"))
        return Owner;
    if (from == QLatin1String("stranger"))
        return Stranger;
    return Student;
}

// A class of the kind with me in the role, a student, a teacher and an owner of their own.
ClusterInfoPtr classWith(bool course, int myRole)
{
    // Owner is entered as a teacher member even when the user owns the class. A row about "the
    // owner" as sender therefore tests ownership against a plain teacher's membership.
    ClusterBuilder info(ClusterID(801, course ? ClusterType::Course : ClusterType::Group));
    info.member(Student, ClusterMemberInfo::Student)
        .member(Teacher, ClusterMemberInfo::Teacher)
        .member(Owner, ClusterMemberInfo::Teacher)
        .owner(myRole == Owned ? Me : Owner)
        .member(Me, myRole == Owned ? int(ClusterMemberInfo::Student) : myRole);
    // Each call gives a record of its own, which lets recallRule() erase the user from it without
    // touching other rows.
    return std::make_shared<ClusterInfo>(info.info());
}

// Writes the entries as their enum names in menu order, so a row's expected text checks the order
// as well as the set. An entry without a name in the meta-enum would show as an empty word, and an
// empty menu gives an empty string.
QString names(const std::vector<Entry> &entries)
{
    const QMetaEnum meta = QMetaEnum::fromType<Entry>();
    QStringList out;
    for (const Entry entry : entries)
        out << QString::fromLatin1(meta.valueToKey(int(entry)));
    return out.join(QLatin1Char(' '));
}

} // namespace

// Three tables with a function each: the entries of a menu, the right to recall, and the
// properties of the tracked event. No page or engine is set up; what the rules need is passed in
// as plain values.
class TestMessageMenuRules : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void recallRule_data();
    void recallRule();
    void operationEvent_data();
    void operationEvent();
};

// flags: sel1 / sel2 (text rows with a selection), link, emojiOnly, item (the row's class
// fits its kind), full, thumb, qr, card (pointer on the file card), kivdoc, kivppt, ended,
// invalidIndex, pinned, translated, hidden (translation hidden), noRevoke.
void TestMessageMenuRules::entries_data()
{
    // entries() fetches the columns by name, and QFETCH insists on the exact type. That is why the
    // enum values below are converted to int.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("myRole");
    QTest::addColumn<bool>("course");
    // Seconds between the sending of the message and Now.
    QTest::addColumn<int>("age");
    // Transfer bits combined with OR: a kind such as Upload, Download or Share, together with how
    // far it has come. 0 means that no transfer is known.
    QTest::addColumn<int>("transfer");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("expected");

    const int text = int(ChatMsgType::Text);
    const int image = int(ChatMsgType::Image);
    const int file = int(ChatMsgType::File);
    const int notice = int(ChatMsgType::ClusterNotice);
    const int sent = ChatMsg::Sent;
    const int failed = ChatMsg::SendFailed;
    const int sending = ChatMsg::Sending;
    const int student = ClusterMemberInfo::Student;
    const int teacher = ClusterMemberInfo::Teacher;
    const int second = ClusterMemberInfo::AssistantTeacher;
    const int role193 = ClusterMemberInfo::TeachingRole;
    // What a student gets for someone else's sent text that is selected and can be translated.
    // Many rows are written as this plus what their case adds in front or behind.
    const QString basicText = QStringLiteral("Copy Forward Reply MultiSelect Translate");

    // Texts.
    QTest::newRow("text without a selection: nothing") << text << sent << "student" << student << false << 60 << 0
                                                       << "" << "";
    QTest::newRow("someone's text") << text << sent << "student" << student << false << 60 << 0 << "sel1"
                                    << basicText;
    // With two rows selected, what concerns a single message falls away: no Forward, Reply,
    // MultiSelect or Translate. Block is missing as well, although the teacher could block this
    // student on a single row.
    QTest::newRow("two selected texts: Copy, Pin, never Block")
        << text << sent << "student" << teacher << false << 60 << 0 << "sel2" << "Copy Pin";
    // The failed state puts Resend in front and takes away what needs a message that has been
    // sent. The teacher would otherwise get Pin here.
    QTest::newRow("failed own text: Resend first, no Recall, Multi-select or Pin")
        << text << failed << "me" << teacher << false << 60 << 0 << "sel1" << "Resend Copy Forward Reply Translate";
    // While the message is on its way there is neither Resend nor Recall, and it cannot be picked
    // for a multiple selection.
    QTest::newRow("own text being sent") << text << sending << "me" << student << false << 60 << 0 << "sel1"
                                         << "Copy Forward Reply Translate";
    // Restore stands in Translate's place; the two do not appear together.
    QTest::newRow("translation shown: Restore")
        << text << sent << "student" << student << false << 60 << 0 << "sel1 translated"
        << "Copy Forward Reply MultiSelect Restore";
    // A translation exists, but its hidden status makes the row count as untranslated again, so
    // the entry is Translate.
    QTest::newRow("translation hidden (status 2): Translate")
        << text << sent << "student" << student << false << 60 << 0 << "sel1 translated hidden" << basicText;
    QTest::newRow("emoji codes only: no Translate")
        << text << sent << "student" << student << false << 60 << 0 << "sel1 emojiOnly"
        << "Copy Forward Reply MultiSelect";
    // The link entry goes in front of everything else and leaves the rest of the list unchanged.
    QTest::newRow("link the classroom opens") << text << sent << "student" << student << false << 60 << 0
                                              << "sel1 link" << "OpenLinkInClassroom " + basicText;
    // The limit is inclusive: at 86400 s a course student may still recall, and one second later,
    // in the next row, the entry is gone while the others stay.
    QTest::newRow("own course text of a student, 86400 s: Recall")
        << text << sent << "me" << student << true << 86400 << 0 << "sel1"
        << "Copy Recall Forward Reply MultiSelect Translate";
    QTest::newRow("own course text of a student, 86401 s: none")
        << text << sent << "me" << student << true << 86401 << 0 << "sel1" << basicText;
    // The limit does not bind the owner, although the member role in the record is a student's.
    QTest::newRow("own course text of the owner, a week old: Recall")
        << text << sent << "me" << Owned << true << 604800 << 0 << "sel1"
        << "Copy Recall Forward Reply MultiSelect Translate";
    // AssistantTeacher counts as teaching staff twice in this row: the limit does not apply, and
    // Pin is offered.
    QTest::newRow("own course text of a teacher, a week old: Recall, Pin")
        << text << sent << "me" << second << true << 604800 << 0 << "sel1"
        << "Copy Recall Forward Reply MultiSelect Translate Pin";
    // In a group the time limit does not apply even to a student.
    QTest::newRow("own group text, a week old: Recall")
        << text << sent << "me" << student << false << 604800 << 0 << "sel1"
        << "Copy Recall Forward Reply MultiSelect Translate";

    // Who blocks whom.
    QTest::newRow("teacher on a student's text: Block, Pin")
        << text << sent << "student" << teacher << false << 60 << 0 << "sel1" << basicText + " Block Pin";
    // Equal rank does not block: a teacher may still pin the text but cannot block its sender.
    QTest::newRow("teacher on a teacher's text: no Block")
        << text << sent << "teacher" << teacher << false << 60 << 0 << "sel1" << basicText + " Pin";
    QTest::newRow("teacher on the owner's text: no Block")
        << text << sent << "owner" << second << false << 60 << 0 << "sel1" << basicText + " Pin";
    // The owner stands above the teachers and may block them.
    QTest::newRow("owner on a teacher's text: Block")
        << text << sent << "teacher" << Owned << false << 60 << 0 << "sel1" << basicText + " Block";
    // A sender who is not in the member list has no role that could protect the message, so it can
    // be blocked like a student's.
    QTest::newRow("teacher on a sender who is no member: Block")
        << text << sent << "stranger" << teacher << false << 60 << 0 << "sel1" << basicText + " Block Pin";
    QTest::newRow("student on a student's text: no Block")
        << text << sent << "student" << student << false << 60 << 0 << "sel1" << basicText;
    // This role lies between student and teacher for texts: it may pin but not block. On a notice,
    // further down, it gets neither.
    QTest::newRow("193 on a student's text: Pin, no Block")
        << text << sent << "student" << role193 << false << 60 << 0 << "sel1" << basicText + " Pin";
    // The pinned state swaps Pin for Unpin in the same place and leaves Block alone.
    QTest::newRow("pinned text: Unpin")
        << text << sent << "student" << teacher << false << 60 << 0 << "sel1 pinned" << basicText + " Block Unpin";

    // Images.
    QTest::newRow("image with thumbnail only")
        << image << sent << "student" << student << false << 60 << 0 << "item thumb"
        << "SaveToCloud SaveAs Forward Reply MultiSelect";
    // The full picture adds Copy and, with a code found in it, IdentifyQRCode at the end. With the
    // thumbnail alone, in the row before, SaveAs and SaveToCloud are there but Copy is not.
    QTest::newRow("cached image with a code")
        << image << sent << "student" << student << false << 60 << 0 << "item full thumb qr"
        << "SaveToCloud Copy SaveAs Forward Reply MultiSelect IdentifyQRCode";
    // The same picture flags as above, but without "item": the entries that need the row's own
    // image class go, and IdentifyQRCode goes with them. The failed state adds Resend in front and
    // drops MultiSelect.
    QTest::newRow("image row of another class: Save as and the tail")
        << image << failed << "me" << student << false << 60 << 0 << "full thumb qr" << "Resend SaveAs Reply";

    // Files.
    const int uploaded = int(FileTransferStatus::Upload) | int(FileTransferStatus::Uploaded);
    // Even the owner gets nothing here. The pointer has to be on the card before role, sender or
    // transfer are looked at.
    QTest::newRow("file clicked beside its card: nothing at all")
        << file << sent << "student" << Owned << false << 60 << uploaded << "item" << "";
    QTest::newRow("own uploaded file")
        << file << sent << "me" << student << false << 60 << uploaded << "item card"
        << "Copy Recall Open SaveAs OpenFolder Forward Reply MultiSelect";
    // Against the row before, this kind of document loses Copy, SaveAs, OpenFolder and Forward and
    // keeps Open. Pin comes from the teacher's role and not from the file.
    QTest::newRow("own uploaded kivdoc") << file << sent << "me" << teacher << false << 60 << uploaded
                                         << "item card kivdoc" << "Recall Open Reply MultiSelect Pin";
    // A running transfer hides everything except the way to stop it.
    QTest::newRow("uploading") << file << sending << "me" << student << false << 60
                               << (int(FileTransferStatus::Upload) | int(FileTransferStatus::Uploading)) << "item card"
                               << "CancelUpload";
    // A failed upload offers Upload and not Resend, although the message's own state is failed
    // too.
    QTest::newRow("upload failed") << file << failed << "me" << student << false << 60
                                   << (int(FileTransferStatus::Upload) | int(FileTransferStatus::UploadFailed))
                                   << "item card" << "Upload";
    // Both the download and the share are complete, and the download decides: the local file can
    // be opened, and its folder too. SaveToCloud then follows the local entries.
    QTest::newRow("download before share")
        << file << sent << "student" << student << false << 60
        << (int(FileTransferStatus::Download) | int(FileTransferStatus::Downloaded) | int(FileTransferStatus::Share)
            | int(FileTransferStatus::Shared))
        << "item card" << "Copy Open SaveAs OpenFolder SaveToCloud Forward Reply MultiSelect";
    // Not downloaded yet, and for this kind neither Download nor SaveAs is offered; it can still
    // go to the cloud.
    QTest::newRow("not downloaded kivppt") << file << sent << "student" << student << false << 60
                                           << int(FileTransferStatus::Download) << "item card kivppt"
                                           << "Copy SaveToCloud Forward Reply MultiSelect";
    // The failed bit changes the offer to Redownload, placed before SaveAs. Open and OpenFolder
    // are missing because there is no local file.
    QTest::newRow("download failed") << file << sent << "student" << student << false << 60
                                     << (int(FileTransferStatus::Download) | int(FileTransferStatus::DownloadFailed))
                                     << "item card" << "Copy Redownload SaveAs SaveToCloud Forward Reply MultiSelect";
    // Shared but not fetched: the cloud entry comes before Download and SaveAs, the reverse of the
    // failed download above.
    QTest::newRow("shared, not here yet") << file << sent << "student" << student << false << 60
                                          << (int(FileTransferStatus::Share) | int(FileTransferStatus::Shared))
                                          << "item card" << "Copy SaveToCloud Download SaveAs Forward Reply MultiSelect";
    // Without any transfer bit just Copy is left, and even the usual tail of Forward, Reply and
    // MultiSelect is missing.
    QTest::newRow("no transfer kind") << file << sent << "student" << student << false << 60 << 0 << "item card"
                                      << "Copy";

    // Homework, exams, test papers.
    QTest::newRow("exam shared: the question bank")
        << int(ChatMsgType::Exam) << sent << "student" << student << false << 60
        << (int(FileTransferStatus::Share) | int(FileTransferStatus::Shared)) << "item"
        << "Copy Open SaveToQuestionBank Forward Reply MultiSelect";
    // Homework is saved to the cloud, where the exam in the row before goes to the question bank.
    QTest::newRow("homework downloaded: the cloud")
        << int(ChatMsgType::Homework) << sent << "student" << student << false << 60
        << int(FileTransferStatus::Download) << "item" << "Copy Open SaveToCloud Forward Reply MultiSelect";
    // As with files, a running share leaves the way to cancel it; Copy stays here, which it does
    // not for a file being uploaded.
    QTest::newRow("test paper being shared") << int(ChatMsgType::TestPaper) << sent << "student" << student << false
                                             << 60 << (int(FileTransferStatus::Share) | int(FileTransferStatus::Sharing))
                                             << "item" << "Copy CancelUpload";

    // Notices: only a teacher of the class gets what the notice actions carry out.
    QTest::newRow("own notice of the owner") << notice << sent << "me" << Owned << false << 60 << 0 << ""
                                             << "Reply MultiSelect ShareNotice EditNotice RecallNotice Pin";
    // The mark in the content takes RecallNotice away, even from the owner who sent the notice.
    // The other notice entries are not affected.
    QTest::newRow("own notice marked noRevoke") << notice << sent << "me" << Owned << false << 60 << 0 << "noRevoke"
                                                << "Reply MultiSelect ShareNotice EditNotice Pin";
    // The student sent this notice and still gets no notice entry. Being the sender is not enough;
    // recalling a notice needs a teacher.
    QTest::newRow("own course notice of a student, a week old: Recall notice needs a teacher")
        << notice << sent << "me" << student << true << 604800 << 0 << "" << "Reply MultiSelect";
    // A teacher may share or block a notice sent by someone else, but editing and recalling it are
    // left to its sender.
    QTest::newRow("teacher on a student's notice") << notice << sent << "student" << teacher << false << 60 << 0 << ""
                                                   << "Reply MultiSelect ShareNotice Block Pin";
    // Here Resend comes after Reply, while for texts it comes first. The failed state also removes
    // the notice entries and Pin.
    QTest::newRow("failed notice of a teacher") << notice << failed << "me" << teacher << false << 60 << 0 << ""
                                                << "Reply Resend";
    // The role that may pin a text is given neither Pin nor the notice entries on a notice.
    QTest::newRow("193 on a notice: no notice entries, no Pin")
        << notice << sent << "teacher" << role193 << false << 60 << 0 << "" << "Reply MultiSelect";

    // Other kinds.
    QTest::newRow("own voice message") << int(ChatMsgType::Audio) << sent << "me" << student << false << 60 << 0 << ""
                                       << "Reply MultiSelect Recall";
    // A card sent by someone else: Details comes first, and there is no Copy.
    QTest::newRow("contact card") << int(ChatMsgType::Card) << sent << "student" << student << false << 60 << 0 << ""
                                  << "Details Forward Reply MultiSelect";
    QTest::newRow("classroom invitation open") << int(ChatMsgType::TempClassroom) << sent << "student" << student
                                               << false << 60 << 0 << "item" << "Reply MultiSelect EnterClassroom";
    // Once the classroom has ended there is nothing to enter; the general entries stay.
    QTest::newRow("classroom invitation ended") << int(ChatMsgType::TempClassroom) << sent << "student" << student
                                                << false << 60 << 0 << "item ended" << "Reply MultiSelect";
    // With an invalid index, Reply, MultiSelect and EnterClassroom all go, and Block is what
    // remains for the teacher.
    QTest::newRow("trial invitation of a gone row: only block and pin")
        << int(ChatMsgType::TrialClassroom) << sent << "student" << teacher << false << 60 << 0 << "item invalidIndex"
        << "Block";
    // Failed, so Resend leads and MultiSelect is missing, as with a text. No selection is needed
    // for this kind.
    QTest::newRow("link card") << int(ChatMsgType::LmsActivityCard) << failed << "me" << student << false << 60 << 0
                               << "" << "Resend Forward Reply";
    // The owner could block an ordinary message of this student, so the empty list is due to the
    // kind of message and not to the role.
    QTest::newRow("blocked message: nothing") << int(ChatMsgType::Shielded) << sent << "student" << Owned << false << 60
                                              << 0 << "" << "";
    QTest::newRow("mute line: pin and block rules only")
        << int(ChatMsgType::Mute) << sent << "student" << Owned << false << 60 << 0 << "" << "";
}

void TestMessageMenuRules::entries()
{
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(QString, from);
    QFETCH(int, myRole);
    QFETCH(bool, course);
    QFETCH(int, age);
    QFETCH(int, transfer);
    QFETCH(QString, flags);
    QFETCH(QString, expected);
    // Split into whole words, so that a flag is matched exactly and not as part of another. Empty
    // parts are skipped, which makes a row without flags an empty set.
    const QStringList set = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    const ClusterInfoPtr info = classWith(course, myRole);
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(info->id);
    msg->setMsgID(10005);
    msg->setType(ChatMsgType(type));
    msg->setSentStatus(ChatMsg::SentStatus(status));
    msg->setTalkerUID(talkerOf(from));
    // The rules get a sending time and a current time and work the age out themselves; 86400 in
    // the row means a message sent that many seconds before Now.
    msg->setTime(uint(Now.toSecsSinceEpoch() - age));
    msg->setIsTranslated(set.contains(QStringLiteral("translated")));
    // Two stores are used: the translation status goes into the message's extra data, while the
    // noRevoke mark goes into its content. Put into the wrong one, a flag would have no effect on
    // the rule.
    if (set.contains(QStringLiteral("hidden")))
        msg->encodeToExtra(QStringLiteral("translateStatus"), TranslationHidden);
    if (set.contains(QStringLiteral("noRevoke")))
        msg->encodeToContent(QStringLiteral("noRevoke"), 1);

    Row row;
    row.msg = msg;
    // Follows from the sender alone, so a row cannot claim that a message is the user's and still
    // show it on the other side.
    row.alignLeft = from != QLatin1String("me");
    row.indexValid = !set.contains(QStringLiteral("invalidIndex"));
    // "sel2" is looked for first; without either flag the count is 0, and a text then has no
    // entries.
    row.selectedTextRows = set.contains(QStringLiteral("sel2")) ? 2 : set.contains(QStringLiteral("sel1")) ? 1 : 0;
    row.linkInClassroom = set.contains(QStringLiteral("link"));
    row.translatable = !set.contains(QStringLiteral("emojiOnly"));
    row.kindItem = set.contains(QStringLiteral("item"));
    row.fullImage = set.contains(QStringLiteral("full"));
    row.thumbnail = set.contains(QStringLiteral("thumb"));
    row.qrCode = set.contains(QStringLiteral("qr"));
    row.atFileCard = set.contains(QStringLiteral("card"));
    row.kivdoc = set.contains(QStringLiteral("kivdoc"));
    row.kivppt = set.contains(QStringLiteral("kivppt"));
    // Passed on as the raw bits of the row, so the rules do the decoding that is being tested.
    row.transferStatus = transfer;
    row.ended = set.contains(QStringLiteral("ended"));

    Context context;
    context.me = Me;
    // The page and the message belong to the same conversation in these rows, so the two records
    // are one and the same object.
    context.pageInfo = info;
    context.messageInfo = info;
    context.pinned = set.contains(QStringLiteral("pinned"));
    context.now = Now;
    // Compares names and order in one string, so a failure prints both menus in a readable form.
    QCOMPARE(names(MessageMenuRules::entries(row, context)), expected);
}

void TestMessageMenuRules::recallRule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("from");
    // The raw number of the sent status: 1 in the rows about a sent message, 0 in the one that is
    // still being sent.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("myRole");
    QTest::addColumn<bool>("course");
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("age");
    // "allowed" is the verdict itself, and "limited" is whether the time limit applied to it. They
    // are independent: a message can be within a limit that applies, or be refused for a reason
    // that has nothing to do with time.
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("limited");
    const int text = int(ChatMsgType::Text);
    const int notice = int(ChatMsgType::ClusterNotice);
    const int student = ClusterMemberInfo::Student;
    QTest::newRow("student, course, 86400 s") << text << "me" << 1 << student << true << true << 86400 << true << true;
    // One second over the limit: the answer turns to no, and "limited" stays true, so that a
    // caller can tell that time was the reason.
    QTest::newRow("student, course, 86401 s") << text << "me" << 1 << student << true << true << 86401 << false << true;
    // An auditor is bound by the limit just like a student.
    QTest::newRow("auditor, course, 86401 s")
        << text << "me" << 1 << int(ClusterMemberInfo::Auditor) << true << true << 86401 << false << true;
    QTest::newRow("teacher, course, a week") << text << "me" << 1 << int(ClusterMemberInfo::Teacher) << true << true
                                             << 604800 << true << false;
    QTest::newRow("owner, course, a week") << text << "me" << 1 << Owned << true << true << 604800 << true << false;
    // A week old and still allowed, because the kind of message is exempt from the time-out; the
    // limit is nevertheless reported as applying to this student.
    QTest::newRow("student's notice, a week") << notice << "me" << 1 << student << true << true << 604800 << true
                                              << true;
    QTest::newRow("student, group, a week") << text << "me" << 1 << student << false << true << 604800 << true << false;
    // Refused with "limited" false, although the message is only 60 s old. A caller that tells a
    // time-out when the limit applied will not blame the time for a lost membership.
    QTest::newRow("no longer a member") << text << "me" << 1 << student << false << false << 60 << false << false;
    // Being the owner does not help: recalling is for the sender, and the role is not even looked
    // at, so "limited" keeps what the caller put in.
    QTest::newRow("someone else's") << text << "student" << 1 << Owned << false << true << 60 << false << true;
    QTest::newRow("still sending") << text << "me" << 0 << Owned << false << true << 60 << false << true;
}

void TestMessageMenuRules::recallRule()
{
    QFETCH(int, type);
    QFETCH(QString, from);
    QFETCH(int, status);
    QFETCH(int, myRole);
    QFETCH(bool, course);
    QFETCH(bool, member);
    QFETCH(int, age);
    QFETCH(bool, allowed);
    QFETCH(bool, limited);
    const ClusterInfoPtr info = classWith(course, myRole);
    // Taken out of the finished record, so the class keeps its owner and its other members and
    // just the user's membership is missing.
    if (!member)
        info->members.erase(Me);
    ChatMsg msg;
    msg.setClusterID(info->id);
    msg.setType(ChatMsgType(type));
    msg.setTalkerUID(talkerOf(from));
    msg.setSentStatus(ChatMsg::SentStatus(status));
    msg.setTime(uint(Now.toSecsSinceEpoch() - age));
    // The caller's value stays when the message is not the user's own sent one.
    bool isLimited = true;
    // canUndo() and canShowUndo() have to agree for each row, so an entry is shown exactly when
    // the recall would go through at that same moment.
    QCOMPARE(canUndo(msg, info, Me, Now, &isLimited), allowed);
    QCOMPARE(isLimited, limited);
    QCOMPARE(canShowUndo(msg, info, Me, Now), allowed);
    // This looks at the age alone. For the teacher's message of a week it is true although the
    // recall is allowed, so it must not be used by itself to refuse one.
    QCOMPARE(isUndoTimeout(msg, Now), age > 86400);
}

// "MessageOperation": the conversation's kind, the user's role and the message's kind.
void TestMessageMenuRules::operationEvent_data()
{
    QTest::addColumn<ClusterID>("page");
    QTest::addColumn<int>("myRole");
    QTest::addColumn<bool>("friendly");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extras"); // mentionAll, mentionOne, quote, link, multi
    QTest::addColumn<QString>("expected");
    // One conversation of each kind, because the kind decides the chat_type label and whether the
    // school is named.
    const ClusterID pair(2101, ClusterType::Private);
    const ClusterID group(601, ClusterType::Group);
    const ClusterID course(701, ClusterType::Course);
    const int text = int(ChatMsgType::Text);
    const int student = ClusterMemberInfo::Student;
    QTest::newRow("friend, text") << pair << student << true << text << ""
                                  << "chat_type=单聊 class_id=2101 class_name=Class class_role=学生 is_reply_msg=false "
                                     "msg_id=10005 msg_type=文本 operation_type=复制";
    // Without the friendly mark a private conversation counts as a temporary one, and role 0 has
    // no label, so class_role is there but empty.
    QTest::newRow("stranger") << pair << 0 << false << text << ""
                              << "chat_type=临时会话 class_id=2101 class_name=Class class_role= is_reply_msg=false "
                                 "msg_id=10005 msg_type=文本 operation_type=复制";
    // The group leaves chat_type empty, but the key stays. With both everyone and a single person
    // mentioned, the label for everyone wins.
    QTest::newRow("group: no chat type") << group << int(ClusterMemberInfo::Auditor) << true << text << "mentionAll"
                                         << "chat_type= class_id=601 class_name=Class class_role=旁听生 "
                                            "is_reply_msg=false msg_id=10005 msg_type=文本—含@所有人 operation_type=复制";
    // The school appears in this row only, although each row's class is given school 31: it
    // belongs to courses. multiselect_id likewise appears just where an id was passed in.
    QTest::newRow("course: school, owner") << course << Owned << true << text << "mentionOne quote multi"
                                           << "chat_type=群聊 class_id=701 class_name=Class class_role=班主任 "
                                              "is_reply_msg=true msg_id=10005 msg_type=文本—含@单人 "
                                              "multiselect_id=m1 operation_type=复制 school_id=31";
    // The link's name is taken from the content and set behind the kind's label with a dash.
    QTest::newRow("teacher, link card") << group << int(ClusterMemberInfo::Teacher) << true
                                        << int(ChatMsgType::LmsActivityCard) << "link"
                                        << "chat_type= class_id=601 class_name=Class class_role=教师 "
                                           "is_reply_msg=false msg_id=10005 msg_type=链接卡片—Week 3 operation_type=复制";
    // The second teaching role has no label of its own and is left empty, not reported as a
    // teacher.
    QTest::newRow("second teaching role: no label") << group << int(ClusterMemberInfo::AssistantTeacher) << true
                                                    << int(ChatMsgType::Exam) << ""
                                                    << "chat_type= class_id=601 class_name=Class class_role= "
                                                       "is_reply_msg=false msg_id=10005 msg_type=试题 operation_type=复制";
    // A type number without a label leaves msg_type empty and the other properties as usual.
    QTest::newRow("unknown kind") << group << student << true << 150 << ""
                                  << "chat_type= class_id=601 class_name=Class class_role=学生 is_reply_msg=false "
                                     "msg_id=10005 msg_type= operation_type=复制";
}

void TestMessageMenuRules::operationEvent()
{
    QFETCH(ClusterID, page);
    QFETCH(int, myRole);
    QFETCH(bool, friendly);
    QFETCH(int, type);
    QFETCH(QString, extras);
    QFETCH(QString, expected);
    ClusterBuilder built(page);
    // The school is set for groups and private conversations as well, so its absence from their
    // expected text shows that it was left out on purpose.
    built.named(QStringLiteral("Class")).school(31).friendly(friendly).owner(myRole == Owned ? Me : Owner);
    built.member(Me, myRole == Owned ? int(ClusterMemberInfo::Student) : myRole);
    ChatMsg msg;
    msg.setClusterID(page);
    msg.setMsgID(10005);
    msg.setType(ChatMsgType(type));
    // User id 0 in the mentions stands for everyone. Student is put in beside it to check that
    // everyone takes precedence over a single person.
    if (extras.contains(QLatin1String("mentionAll")))
        msg.setMentions({0, Student});
    if (extras.contains(QLatin1String("mentionOne")))
        msg.setMentions({Student});
    if (extras.contains(QLatin1String("quote")))
        msg.setQuoteMsgID(10001);
    if (extras.contains(QLatin1String("link")))
        msg.encodeToContent(QStringLiteral("linkName"), QStringLiteral("Week 3"));
    const QString multi = extras.contains(QLatin1String("multi")) ? QStringLiteral("m1") : QString();
    // One message serves as both message arguments, so these rows do not tell from which of the
    // two a property is taken.
    const QMap<QString, QVariant> properties =
        MessageOperationEvent::properties(msg, msg, QStringLiteral("复制"), multi, built.info(), Me, page);
    QStringList pairs;
    // QMap runs through its keys in ascending order, so the text is the same whatever order the
    // properties were set in: chat_type comes first and school_id last.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value().toString();
    QCOMPARE(pairs.join(QLatin1Char(' ')), expected);
    // In the joined text a boolean and the string "true" look alike, so the type is checked
    // separately.
    QCOMPARE(properties.value(QStringLiteral("is_reply_msg")).type(), QVariant::Bool);
}

// The test class lives in this source file, so its moc output is included right after main() is
// supplied.
QTEST_MAIN(TestMessageMenuRules)
#include "tst_messagemenurules.moc"
