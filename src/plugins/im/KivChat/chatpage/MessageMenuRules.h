#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <vector>

// What the message menu offers, and who may recall what: plain rules over what the row, its
// files and the conversation's records say, so that they can be judged without a menu or a page.
namespace MessageMenuRules {
Q_NAMESPACE_EXPORT(KIVCHAT_EXPORT)

// The menu's entries, each carried out by one action of the chat page.
enum class Entry {
    Copy,
    Recall,
    Forward,
    Reply,
    MultiSelect,
    Resend,
    SaveAs,
    SaveToCloud,
    SaveToQuestionBank,
    Open,
    OpenFolder,
    Upload,
    CancelUpload,
    Download,
    CancelDownload,
    Redownload,
    IdentifyQRCode,
    Translate,
    Restore,
    OpenLinkInClassroom,
    EnterClassroom,
    EnterMeeting,
    Details,
    ShareNotice,
    EditNotice,
    RecallNotice,
    Block,
    Pin,
    Unpin
};
Q_ENUM_NS(Entry)

// Seconds an ordinary member of a course may recall an own message.
constexpr qint64 RecallLimitSecs = 86400;
// The display status of a translation the user hid.
constexpr int TranslationHidden = 2;

// What the menu read of the row it opens on.
struct Row
{
    KivEngine::ChatMsgPtr msg;
    bool alignLeft = false;  // somebody else's message
    bool indexValid = true;
    int selectedTextRows = 0; // text rows that hold a selection
    // A text with a link that the classroom can open.
    bool linkInClassroom = false;
    // Text is left once every emoji code is removed.
    bool translatable = false;
    // The row's item is of the class its kind calls for (image, file, homework, exam, test
    // paper, classroom invitations); the entries that need the item count on it.
    bool kindItem = false;
    bool fullImage = false; // the full-size picture is cached
    bool thumbnail = false; // its thumbnail is
    bool qrCode = false;    // the full-size picture holds a QR code
    bool atFileCard = false; // the pointer is on the file card
    bool kivdoc = false;
    bool kivppt = false;
    int transferStatus = 0; // FileTransferStatus bits
    bool ended = false;     // the invitation's classroom has ended
};

// What the conversation's records say.
struct Context
{
    quint64 me = 0;
    KivEngine::ClusterInfoPtr pageInfo;    // the open conversation's
    KivEngine::ClusterInfoPtr messageInfo; // the message's own conversation's
    bool pinned = false;                   // the row's message is the pinned one
    QDateTime now;
};

// More than RecallLimitSecs from the message's time to now.
KIVCHAT_EXPORT bool isUndoTimeout(const KivEngine::ChatMsg &msg, const QDateTime &now);
// Whether the user may recall msg; limited tells whether the day's limit applies to them (it is
// left alone when the message is not the user's own sent one).
KIVCHAT_EXPORT bool canUndo(const KivEngine::ChatMsg &msg, const KivEngine::ClusterInfoPtr &info, quint64 me,
                            const QDateTime &now, bool *limited);
// Whether a recall entry is offered: canUndo, and a class notice marked "noRevoke" never.
KIVCHAT_EXPORT bool canShowUndo(const KivEngine::ChatMsg &msg, const KivEngine::ClusterInfoPtr &info, quint64 me,
                                const QDateTime &now);
// A member on the teaching side (lesson identity 3, 4 or 193) of a conversation the user is in.
KIVCHAT_EXPORT bool isTeacherSide(const KivEngine::ClusterInfoPtr &info, quint64 me);
// A teacher of the class (owner, lesson identity 3 or 4) of a conversation the user is in.
KIVCHAT_EXPORT bool isClassTeacher(const KivEngine::ClusterInfoPtr &info, quint64 me);

// The entries of the menu, in their order; empty when it has none.
KIVCHAT_EXPORT std::vector<Entry> entries(const Row &row, const Context &context);

} // namespace MessageMenuRules
