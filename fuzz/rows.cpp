// Every row class of the message list, whichever message it is given: built from the message
// (and the message it quotes), sized at a few widths and painted. The header field "row"
// picks the class by its row kind (ChatMessageItem::ItemType), so that any content reaches
// any row; the rows that hold no message take "time" and "code" from the header. The members'
// names of the "names" section reach the rows that name someone; the paragraph of a blocked
// message, which carries a member's name, must never become markup.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivCommon/ImSignalObject.h>
#include <QMouseEvent>
#include <QUrl>

#include <KivChat/carditems/ChatMessageAssistantItem.h>
#include <KivChat/carditems/ChatMessageCardItem.h>
#include <KivChat/carditems/ChatMessageClusterCardItem.h>
#include <KivChat/carditems/ChatMessageClusterHomepageItem.h>
#include <KivChat/carditems/ChatMessageClusterNoticeItem.h>
#include <KivChat/carditems/ChatMessageLmsActivityCardItem.h>
#include <KivChat/carditems/ChatMessageMeetingItem.h>
#include <KivChat/carditems/ChatMessageTempClassroomItem.h>
#include <KivChat/carditems/ChatMessageTrialClassroomItem.h>
#include <KivChat/mediaitems/ChatMessageAudioItem.h>
#include <KivChat/mediaitems/ChatMessageEmotionItem.h>
#include <KivChat/mediaitems/ChatMessageExamItem.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/mediaitems/ChatMessageHomeworkItem.h>
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChat/textitems/ChatMessageEventItem.h>
#include <KivChat/textitems/ChatMessageMessageTopItem.h>
#include <KivChat/textitems/ChatMessageMicrolectureInviteItem.h>
#include <KivChat/textitems/ChatMessageMicrolectureShareItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageSensitiveItem.h>
#include <KivChat/textitems/ChatMessageSeparatorItem.h>
#include <KivChat/textitems/ChatMessageShieldingItem.h>
#include <KivChat/textitems/ChatMessageSurveyItem.h>
#include <KivChat/mediaitems/ChatMessageTestPaperItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChat/textitems/ChatMessageUnsupportedItem.h>
#include <KivCommon/ImSignalObject.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QCoreApplication>

#include <memory>

using namespace KivEngine;
using T = ChatMessageItem::ItemType;

namespace {

// The row of kind row; the pin notice (kind Event too) is kind 100 here.
ChatMessageItem *makeRow(int row, const ChatMsgPtr &msg, const FuzzInput::Section &header, QAbstractListModel *m)
{
    switch (row) {
    case int(T::Text):
        return new ChatMessageTextItem(msg, m);
    case int(T::Image):
        return new ChatMessageImageItem(msg, m);
    case int(T::TempClassroom):
        return new ChatMessageTempClassroomItem(msg, m);
    case int(T::Card):
        return new ChatMessageCardItem(msg, m);
    case int(T::Audio):
        return new ChatMessageAudioItem(msg, m);
    case int(T::File):
        return new ChatMessageFileItem(msg, m);
    case int(T::Event):
        return new ChatMessageEventItem(msg, m);
    case int(T::Time):
        return new ChatMessageTimeItem(header.number("time", 1772438400), m);
    case int(T::More):
        return new ChatMessageMoreItem(m);
    case int(T::Separator):
        return new ChatMessageSeparatorItem(m);
    case int(T::Emotion):
        return new ChatMessageEmotionItem(msg, m);
    case int(T::Undone):
        return new ChatMessageUndoneItem(msg, m);
    case int(T::Mute):
        return new ChatMessageMuteItem(msg, m);
    case int(T::TrialClassroom):
        return new ChatMessageTrialClassroomItem(msg, m);
    case int(T::Meeting):
        return new ChatMessageMeetingItem(msg, m);
    case int(T::ClusterCard):
        return new ChatMessageClusterCardItem(msg, m);
    case int(T::Shielding):
        return new ChatMessageShieldingItem(msg, m);
    case int(T::Sensitive):
        return new ChatMessageSensitiveItem(msg, m);
    case int(T::Homework):
        return new ChatMessageHomeworkItem(msg, m);
    case int(T::Exam):
        return new ChatMessageExamItem(msg, m);
    case int(T::TestPaper):
        return new ChatMessageTestPaperItem(msg, m);
    case int(T::MicrolectureShare):
        return new ChatMessageMicrolectureShareItem(msg, m);
    case int(T::MicrolectureInvite):
        return new ChatMessageMicrolectureInviteItem(msg, m);
    case int(T::Survey):
        return new ChatMessageSurveyItem(msg, m);
    case int(T::Block):
        return new ChatMessageBlockItem(int(header.number("code", 0)), m);
    case int(T::ClusterNotice):
        return new ChatMessageClusterNoticeItem(msg, nullptr, m);
    case int(T::Assistant):
        return new ChatMessageAssistantItem(msg, m);
    case int(T::LmsActivityCard):
        return new ChatMessageLmsActivityCardItem(msg, m);
    case int(T::ClusterHomepage):
        return new ChatMessageClusterHomepageItem(msg, m);
    case 100:
        return new ChatMessageMessageTopItem(msg, m);
    default:
        return new ChatMessageUnsupportedItem(msg, m);
    }
}

// Whether a character of the document is a picture or a link: only markup makes either.
bool holdsMarkup(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || format.isAnchor())
                return true;
        }
    }
    return false;
}

// Assistant and LMS card rows clicked over their bubble: whatever the message holds, a link they
// hand on is empty or a web address.
void clickAllOver(ChatMessageItem *row, QAbstractItemModel *model, const QModelIndex &index)
{
    auto webOrEmpty = [](const QString &url) {
        const QString scheme = QUrl(url).scheme();
        KIV_FUZZ_CHECK(url.isEmpty() || scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    };
    auto *bus = ImSignalObject::instance();
    QObject guard;
    QObject::connect(bus, &ImSignalObject::signalSharedCardClicked, &guard,
                     [&](const QString &url, quint64, quint64) { webOrEmpty(url); });
    QObject::connect(bus, &ImSignalObject::signalShowAssistantHelpWidget, &guard,
                     [&](HelpWidgetType, bool, const QString &url, const QString &) { webOrEmpty(url); });
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 0);
    option.rect.setHeight(row->sizeHint(option, index).height());
    for (int y = 0; y < option.rect.height(); y += 9) {
        for (int x = 0; x < option.rect.width(); x += 23) {
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, QPointF(x, y), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                row->processEvent(&event, model, option, index);
            }
        }
    }
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::QuotingInput input(data, size);
    const FuzzInput::Section &header = input.header();
    const ChatMsgPtr &msg = input.msg;
    ImSignalObject::instance()->setMultiSelectingState(header.number("selecting", 0) != 0);

    FuzzHost::RowsModel model;
    const QModelIndex index = model.addRow(header.number("showname", 1) != 0);
    {
        const std::unique_ptr<ChatMessageItem> row(makeRow(int(header.number("row", 0)), msg, header, &model));
        if (const auto *blocked = qobject_cast<const BlockedMessageItem *>(row.get()))
            KIV_FUZZ_CHECK(!holdsMarkup(blocked->document()));
        // A thumbnail the row fetches from the server answers on later turns.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        FuzzHost::sizeAndPaint(row.get(), index);
        const ChatMessageItem::ItemType kind = row->type();
        if (kind == ChatMessageItem::ItemType::Assistant || kind == ChatMessageItem::ItemType::LmsActivityCard)
            clickAllOver(row.get(), &model, index);
    }
    FuzzHost::finishInput();
    return 0;
}
