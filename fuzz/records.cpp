// The message record's readers: every key that a row, the conversation list or a page reads
// from a message's content or extra, read with the defaults and conversions its readers use,
// and the record's writers, whose keys must read back as written.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivUtils/FileTransferStatus.h>
#include <KivWidgets/EmotionItem.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

using namespace KivEngine;

namespace {

const QStringList ContentKeys = {
    // files, homework, exams, test papers, images, voice
    "shareId", "shareUid", "resourceId", "resourceType", "fileName", "fileSize", "authorUid", "isMicrolecture",
    "videoLength", "sourceType", "coverImageId", "fileId", "audioID", "length",
    // stickers
    "id", "pkgId", "timeTag", "name_zh", "name_en",
    // notices, assistant, cards, homepages
    "title", "noticeContent", "creatorUid", "isConfirm", "total", "confirmNum", "attachNum", "noRevoke", "richContent",
    "imgUrl", "linkUrl", "linkType", "linkIdList", "userGuidanceInfo", "btnList", "linkDes", "linkName", "url",
    "courseId", "name",
    // meetings and classrooms
    "CourseId", "CourseID", "StartTime", "MeetingTimeLength", "PrelectTimeLength", "TeacherUID", "TeacherName",
    "ClassName", "SID", "CID", "tmpClassroomMode", "onStageCount",
    // micro-lectures
    "collectionId", "lectureId", "isCollection",
    // events and mute notices
    "type", "clusterStatus", "newName", "oldName", "oldOwner", "newOwner", "inviteUID", "members", "Type",
    "OperatorUID", "IsMute", "TargetUID", "Duration"};

const QStringList ExtraKeys = {"contentID",
                               "transferState",
                               "localPath",
                               "isSavedToCloud",
                               "isLoadCover",
                               "duration",
                               "IsPlayed",
                               "hasRead",
                               "hasComplete",
                               "isTop",
                               "hasTrackShowOfficialMsg",
                               "hasTrackShowNPCGuideMsg",
                               "IsSensitiveMsg",
                               "operation",
                               "errorCode",
                               "translateStatus",
                               "uuid",
                               "opUID",
                               "opTime",
                               "MsgMeeting"};

// The defaults the readers pass.
const QList<QVariant> &defaults()
{
    static const QList<QVariant> values = {QVariant(),      QVariant(0),         QVariant(-1),
                                           QVariant(false), QVariant(QString()), QVariant(QStringLiteral("0"))};
    return values;
}

// Every conversion a reader applies to a value.
void convert(const QVariant &value)
{
    bool ok = false;
    value.toInt(&ok);
    value.toUInt(&ok);
    value.toLongLong(&ok);
    value.toULongLong(&ok);
    value.toDouble(&ok);
    value.toBool();
    value.toString().toULongLong(&ok, 10);
    value.toList();
    value.toMap();
    value.toStringList();
}

// A key written into a copy of the message reads back as written, and every other key of an
// extra (or content) that was an object keeps its value.
void checkWrite(const ChatMsg &msg, const QString &key, bool intoExtra)
{
    ChatMsg copy(msg);
    const QVariant written(qint64(0x2000010));
    const QJsonObject before = jsonObjectFromText(intoExtra ? msg.extra() : msg.content());
    if (intoExtra)
        copy.encodeToExtra(key, written);
    else
        copy.encodeToContent(key, written);
    const QVariant read = intoExtra ? copy.decodeFromExtra(key) : copy.decodeFromContent(key);
    KIV_FUZZ_CHECK(read.toLongLong() == written.toLongLong());
    QJsonObject after = jsonObjectFromText(intoExtra ? copy.extra() : copy.content());
    QJsonObject kept = before;
    kept.remove(key);
    after.remove(key);
    KIV_FUZZ_CHECK(after == kept);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, FuzzInput::messageSections());
    const ChatMsgPtr msg = FuzzInput::message(input);

    for (const QVariant &fallback : defaults()) {
        for (const QString &key : ContentKeys)
            convert(msg->decodeFromContent(key, fallback));
        for (const QString &key : ExtraKeys)
            convert(msg->decodeFromExtra(key, fallback));
    }
    msg->contentObject();
    msg->isValidType();

    checkWrite(*msg, QStringLiteral("transferState"), true);
    checkWrite(*msg, QStringLiteral("confirmNum"), false);

    // The transfer state of file-like messages, and the progress of a transfer of the file's size.
    const int state = msg->decodeFromExtra(QStringLiteral("transferState"), 0).toInt();
    const FileTransferStatus kind = FileTransferStatusOp::transferKind(state);
    FileTransferStatusOp::clearTransferStatus(state, kind);
    FileTransferStatusOp::mergeTransferStatus(state, FileTransferStatus::Downloaded);
    const long long fileSize = msg->decodeFromContent(QStringLiteral("fileSize"), 0).toLongLong();
    FileTransferStatusOp::transferProgress(fileSize / 2, fileSize);

    // A sticker's record from its content.
    if (const PEmotionItem sticker = EmotionItem::fromJsonObject(msg->contentObject())) {
        sticker->names();
        sticker->sourceUrl().isValid();
    }
    return 0;
}
