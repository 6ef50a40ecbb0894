/*
 * Decides which entries a message's menu holds, from a Row and a Context alone. The function
 * entries works out the recall right once, lets the message's kind choose a helper that appends
 * its entries in display order, and then adds Block and Pin or Unpin by rules that cut across the
 * kinds. File and paper rows branch further on the kind of transfer and its state bits. The recall
 * and role checks are exported as well, so other callers can judge by the same rules.
 */
#include "chatpage/MessageMenuRules.h"

#include <KivUtils/FileTransferStatus.h>

#include <algorithm>

using namespace KivEngine;

namespace MessageMenuRules {

namespace {

using Entries = std::vector<Entry>;
using T = FileTransferStatus;

// A status can carry several bits at once, so the order in which callers test them decides which
// state wins.
bool has(int status, FileTransferStatus bit)
{
    return (status & int(bit)) != 0;
}

bool isMine(const ChatMsg &msg, quint64 me)
{
    return msg.talkerUID() == me;
}

// False for a failed message and for any other state that is not Sent, so it is not the opposite
// of SendFailed.
bool isSent(const ChatMsg &msg)
{
    return msg.sentStatus() == ChatMsg::Sent;
}

// Adds entry when the condition holds.
void add(Entries &out, Entry entry, bool condition = true)
{
    if (condition)
        out.push_back(entry);
}

// Reply, and Multi-select for a delivered message: the tail of most kinds.
void replyTail(Entries &out, const ChatMsg &msg)
{
    add(out, Entry::Reply);
    add(out, Entry::MultiSelect, isSent(msg));
}

// Open with its folder, or Download: a file here, or one still to fetch. Kivdoc and kivppt files
// open only in place.
void openEntries(Entries &out, bool office)
{
    add(out, Entry::Open);
    add(out, Entry::SaveAs, !office);
    add(out, Entry::OpenFolder, !office);
}

// Adds nothing for a kivdoc or kivppt file. The caller picks fetch by state: Download,
// CancelDownload or Redownload.
void fetchEntries(Entries &out, Entry fetch, bool office)
{
    add(out, fetch, !office);
    add(out, Entry::SaveAs, !office);
}

// blockAllowed comes in true and is cleared only for a selection across several rows. With no
// selected row nothing is added here, yet Block and Pin can still follow in entries.
void textEntries(Entries &out, const Row &row, bool recall, bool &blockAllowed)
{
    const ChatMsg &msg = *row.msg;
    if (row.selectedTextRows == 0)
        return;
    if (row.selectedTextRows > 1) {
        // Copying across rows; blocking would name one of them at random.
        add(out, Entry::Copy);
        blockAllowed = false;
        return;
    }
    add(out, Entry::OpenLinkInClassroom, row.linkInClassroom);
    add(out, Entry::Resend, msg.sentStatus() == ChatMsg::SendFailed);
    add(out, Entry::Copy);
    add(out, Entry::Recall, recall);
    add(out, Entry::Forward);
    replyTail(out, msg);
    // The status counts only on a translated message: translated with 0, the default, gives
    // Restore; translated with 2, or not translated, gives Translate if any text is left without
    // its emoji codes.
    const int status = msg.decodeFromExtra(QStringLiteral("translateStatus"), 0).toInt();
    if (msg.isTranslated() && status != TranslationHidden)
        add(out, Entry::Restore);
    else
        add(out, Entry::Translate, row.translatable);
}

void imageEntries(Entries &out, const Row &row, bool recall)
{
    const ChatMsg &msg = *row.msg;
    add(out, Entry::Resend, msg.sentStatus() == ChatMsg::SendFailed);
    add(out, Entry::SaveToCloud, row.kindItem);
    // Copy and the QR code need the full picture, Forward only the thumbnail. With just the
    // thumbnail cached, a sent picture of somebody else gets SaveToCloud, SaveAs, Forward, Reply
    // and MultiSelect.
    const bool full = row.kindItem && row.fullImage;
    add(out, Entry::Copy, full);
    add(out, Entry::Recall, recall);
    add(out, Entry::SaveAs);
    add(out, Entry::Forward, row.kindItem && row.thumbnail);
    replyTail(out, msg);
    add(out, Entry::IdentifyQRCode, full && row.qrCode);
}

void fileEntries(Entries &out, const Row &row, bool recall)
{
    const ChatMsg &msg = *row.msg;
    const int status = row.transferStatus;
    const bool doc = row.kivdoc;
    // office governs opening and fetching, while doc alone also withholds Copy, SaveToCloud and
    // Forward. A sent, downloaded kivppt gets Copy, Open, SaveToCloud, Forward, Reply and
    // MultiSelect; a kivdoc in the same state gets Open, Reply and MultiSelect. Recall joins
    // either when allowed.
    const bool office = doc || row.kivppt;
    add(out, Entry::Copy, isSent(msg) && !doc);
    add(out, Entry::Recall, recall);
    switch (FileTransferStatusOp::transferKind(status)) {
    case T::Upload:
        // While the upload runs or after it failed there is no reply tail, only the one entry that
        // stops or repeats it.
        if (has(status, T::Uploading)) {
            add(out, Entry::CancelUpload);
        } else if (has(status, T::UploadFailed)) {
            add(out, Entry::Upload);
        } else if (has(status, T::Uploaded)) {
            add(out, Entry::Open);
            add(out, Entry::SaveAs, !doc);
            add(out, Entry::OpenFolder, !doc);
            add(out, Entry::Forward, !doc);
            replyTail(out, msg);
        }
        break;
    case T::Download:
    case T::SaveToCloud:
        // A running transfer is tested before a failed one and that before a finished one; with
        // none of these bits the file counts as not fetched. Uploaded opens just as Downloaded
        // does.
        if (has(status, T::Downloading))
            fetchEntries(out, Entry::CancelDownload, office);
        else if (has(status, T::DownloadFailed))
            fetchEntries(out, Entry::Redownload, office);
        else if (has(status, T::Downloaded) || has(status, T::Uploaded))
            openEntries(out, office);
        else
            fetchEntries(out, Entry::Download, office);
        add(out, Entry::SaveToCloud, !doc);
        add(out, Entry::Forward, !doc);
        replyTail(out, msg);
        break;
    case T::Share:
        // A share is stopped and repeated through the same entries as an upload.
        if (has(status, T::Sharing)) {
            add(out, Entry::CancelUpload);
        } else if (has(status, T::ShareFailed)) {
            add(out, Entry::Upload);
        } else if (has(status, T::Shared)) {
            add(out, Entry::SaveToCloud, !doc);
            // Shared says nothing about a file on this machine; the Uploaded bit decides between
            // opening and fetching.
            if (has(status, T::Uploaded))
                openEntries(out, office);
            else
                fetchEntries(out, Entry::Download, office);
            add(out, Entry::Forward, !doc);
            replyTail(out, msg);
        }
        break;
    default:
        break;
    }
}

// Homework, exams and test papers: the cloud entry is the question bank's for the last two.
void paperEntries(Entries &out, const Row &row, bool recall)
{
    const ChatMsg &msg = *row.msg;
    add(out, Entry::Copy, isSent(msg));
    add(out, Entry::Recall, recall);
    // Without the item there is no transfer state to judge. Copy and Recall are already in, as
    // they rest on the message alone.
    if (!row.kindItem)
        return;
    const Entry cloud = msg.type() == ChatMsgType::Homework ? Entry::SaveToCloud : Entry::SaveToQuestionBank;
    const int status = row.transferStatus;
    auto openTail = [&]() {
        add(out, Entry::Open);
        add(out, cloud);
        add(out, Entry::Forward);
        replyTail(out, msg);
    };
    // A download or a save to the cloud gives the full set in whatever state it is; only a share
    // is judged by its bits.
    switch (FileTransferStatusOp::transferKind(status)) {
    case T::Download:
    case T::SaveToCloud:
        openTail();
        break;
    case T::Share:
        if (has(status, T::Sharing))
            add(out, Entry::CancelUpload);
        else if (has(status, T::ShareFailed))
            add(out, Entry::Upload);
        else if (has(status, T::Shared))
            openTail();
        break;
    default:
        break;
    }
}

// Resend when failed, Recall, then Forward and the tail: cards, links and the like.
void cardEntries(Entries &out, const ChatMsg &msg, bool recall, bool details)
{
    add(out, Entry::Resend, msg.sentStatus() == ChatMsg::SendFailed);
    add(out, Entry::Recall, recall);
    add(out, Entry::Details, details);
    add(out, Entry::Forward);
    replyTail(out, msg);
}

// Reply and MultiSelect are open to everyone, the rest to a class teacher. RecallNotice appears
// only on the teacher's own notice, because recall already requires the user to be its sender.
void noticeEntries(Entries &out, const ChatMsg &msg, bool recall, bool classTeacher, quint64 me)
{
    replyTail(out, msg);
    // Only what the notice actions carry out: they are a class teacher's.
    if (!classTeacher)
        return;
    if (msg.sentStatus() == ChatMsg::SendFailed) {
        add(out, Entry::Resend);
    } else if (isSent(msg)) {
        add(out, Entry::ShareNotice);
        add(out, Entry::EditNotice, isMine(msg, me));
        add(out, Entry::RecallNotice, recall);
    }
}

bool isOneOf(ChatMsgType type, std::initializer_list<ChatMsgType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool mayBlock(const Row &row, const Context &context, bool blockAllowed)
{
    using C = ChatMsgType;
    const ChatMsg &msg = *row.msg;
    // Without the conversation's record nobody can be blocked, as the record decides whether this
    // user may block that sender.
    if (!row.alignLeft || !blockAllowed || !context.messageInfo)
        return false;
    if (!context.messageInfo->mayBlock(context.me, msg.talkerUID()))
        return false;
    return isOneOf(msg.type(), {C::Text, C::Image, C::TempClassroom, C::Card, C::Audio, ChatMsgType(5), C::File,
                                C::Emotion, C::Homework, C::TrialClassroom, C::Meeting, C::ClusterCard, C::Exam,
                                C::TestPaper, C::ClusterNotice, C::LmsActivityCard, C::ClusterHomepage});
}

bool mayPin(const Row &row, const Context &context)
{
    using C = ChatMsgType;
    const ChatMsg &msg = *row.msg;
    // A notice is pinned only by a teacher of the class; 193 may pin the rest.
    const bool side = msg.type() == C::ClusterNotice ? isClassTeacher(context.pageInfo, context.me)
                                                     : isTeacherSide(context.pageInfo, context.me);
    // Narrower than the kinds in mayBlock: TrialClassroom, Meeting and ClusterCard can be blocked
    // from but not pinned. An unsent message is never pinned.
    return side && isSent(msg)
        && isOneOf(msg.type(), {C::Text, C::Image, C::TempClassroom, C::Card, C::Audio, ChatMsgType(5), C::File,
                                C::Emotion, C::Homework, C::Exam, C::TestPaper, C::ClusterNotice, C::LmsActivityCard,
                                C::ClusterHomepage});
}

} // namespace

bool isUndoTimeout(const ChatMsg &msg, const QDateTime &now)
{
    // Strictly more: at 86400 seconds the message can still be recalled, at 86401 it cannot. A
    // message time later than now gives a negative span and is in time.
    return QDateTime::fromSecsSinceEpoch(msg.time()).secsTo(now) > RecallLimitSecs;
}

bool canUndo(const ChatMsg &msg, const ClusterInfoPtr &info, quint64 me, const QDateTime &now, bool *limited)
{
    if (!isMine(msg, me) || !isSent(msg))
        return false;
    // The limit binds only a member of a course who is not its class teacher; elsewhere the flag
    // stays false.
    bool isLimited = false;
    if (info && info->id.type() == ClusterType::Course && info->isValid(me) && info->getMember(me))
        isLimited = !info->isClassTeacher(me);
    // Written before the time is checked, so a caller refused for lateness still learns that the
    // limit was the cause.
    if (limited)
        *limited = isLimited;
    // An own message 90000 seconds old is refused to a limited member but not to a class teacher.
    // Notices are exempt from the limit.
    if (msg.type() != ChatMsgType::ClusterNotice && isLimited && isUndoTimeout(msg, now))
        return false;
    // Reached without a limit too: with no record, or for a user no longer valid in the
    // conversation, recall is refused.
    return info && info->isValid(me);
}

bool canShowUndo(const ChatMsg &msg, const ClusterInfoPtr &info, quint64 me, const QDateTime &now)
{
    // A notice without the field reads as 0 and stays open to recall.
    if (msg.type() == ChatMsgType::ClusterNotice && msg.decodeFromContent(QStringLiteral("noRevoke"), 0).toInt() == 1)
        return false;
    return canUndo(msg, info, me, now, nullptr);
}

bool isTeacherSide(const ClusterInfoPtr &info, quint64 me)
{
    if (!info || !info->isValid(me))
        return false;
    const ClusterMemberInfoPtr member = info->getMember(me);
    // Wider than isClassTeacher, since the member's TeachingRole identity is enough. The member
    // may be null even in a valid conversation.
    return member && (member->isTeacher() || member->lessonIdentity == ClusterMemberInfo::TeachingRole);
}

bool isClassTeacher(const ClusterInfoPtr &info, quint64 me)
{
    return info && info->isValid(me) && info->isClassTeacher(me);
}

std::vector<Entry> entries(const Row &row, const Context &context)
{
    Entries out;
    if (!row.msg)
        return out;
    const ChatMsg &msg = *row.msg;
    // Judged by the message's own conversation, not by the open page, and shared by the kinds
    // below that offer a recall.
    const bool recall = canShowUndo(msg, context.messageInfo, context.me, context.now);
    bool blockAllowed = true;
    using C = ChatMsgType;
    switch (msg.type()) {
    case C::Text:
        textEntries(out, row, recall, blockAllowed);
        break;
    case C::Image:
        imageEntries(out, row, recall);
        break;
    case C::TempClassroom:
        replyTail(out, msg);
        // ended is false by default, so kindItem has to be asked as well; otherwise a row whose
        // item was never read would look like an open classroom.
        add(out, Entry::EnterClassroom, row.kindItem && !row.ended);
        break;
    case C::Card:
    case C::ClusterCard:
        cardEntries(out, msg, recall, true);
        break;
    case C::Audio:
        replyTail(out, msg);
        add(out, Entry::Recall, recall);
        break;
    case C::File:
        // Outside its card a file row has no menu at all.
        if (!row.kindItem || !row.atFileCard)
            return out;
        fileEntries(out, row, recall);
        break;
    case C::Emotion:
        add(out, Entry::Recall, recall);
        add(out, Entry::Forward);
        replyTail(out, msg);
        break;
    case C::Homework:
    case C::Exam:
    case C::TestPaper:
        paperEntries(out, row, recall);
        break;
    case C::TrialClassroom:
        // Unlike the file case this leaves only the switch, so Block and Pin are still judged for
        // an invalid index.
        if (!row.indexValid)
            break;
        replyTail(out, msg);
        add(out, Entry::EnterMeeting, row.kindItem && !row.ended);
        break;
    case C::MicrolectureShare:
        add(out, Entry::Open);
        add(out, Entry::Recall, recall);
        add(out, Entry::Forward);
        replyTail(out, msg);
        break;
    case C::ClusterNotice:
        noticeEntries(out, msg, recall, isClassTeacher(context.pageInfo, context.me), context.me);
        break;
    case C::LmsActivityCard:
    case C::ClusterHomepage:
        cardEntries(out, msg, recall, false);
        break;
    // Kinds without entries of their own can still get a menu: a Meeting from somebody else may
    // hold Block alone.
    default:
        break;
    }
    add(out, Entry::Block, mayBlock(row, context, blockAllowed));
    // One of the two at most, chosen by whether this message is the pinned one.
    if (mayPin(row, context))
        add(out, context.pinned ? Entry::Unpin : Entry::Pin);
    return out;
}

} // namespace MessageMenuRules
