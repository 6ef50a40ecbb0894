/*
 * Turns a click on a homepage card into a request for access, and a click on a report link into a
 * modal report dialog. The homepage way is asynchronous: fields read from the card are posted, and
 * the reply leads either to a signal on the shared bus or to a tip over the page. The report way
 * blocks in the dialog until it is closed.
 */
#include "chatpage/OutsidePageActions.h"

#include "carditems/ChatMessageClusterHomepageItem.h"
#include "chatpage/FraudComplaintsWidget.h"
#include "chatpage/ChatPageContext.h"
#include "common/PopupTimes.h"
#include "messagelist/ChatMessageItem.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QPointer>
#include <QtDebug>

using namespace KivEngine;

namespace {

constexpr int ComplaintWidth = 600;
constexpr int ComplaintHeight = 483;
constexpr int DialogType = 5;
constexpr int UserChannel = 1;
constexpr int ClusterChannel = 2;

// A whole unsigned decimal of the card's content, 0 when it is none.
quint64 idField(const ChatMsgPtr &card, const char *key)
{
    // Surrounding spaces are dropped, but the rest must be a number: " 3000000000 " gives
    // 3000000000, while "12a", "-5" and an empty text give 0.
    bool ok = false;
    const quint64 value = card->decodeFromContent(QLatin1String(key), QString()).toString().trimmed().toULongLong(&ok);
    return ok ? value : 0;
}

} // namespace

const QString OutsidePageActions::AccessTokenPath = QStringLiteral("/zero-usercenter/newbee/accessToken");

// The page's widget becomes the Qt parent, so this object is deleted along with it.
OutsidePageActions::OutsidePageActions(ChatPageContext *page)
    : QObject(page->widget())
    , m_page(page)
{
}

QMap<QString, QVariant> OutsidePageActions::accessFields(const ChatMsgPtr &card)
{
    // The ids go whole: a class or school above 2^31 is still itself.
    return {{QStringLiteral("course_id"), QString::number(idField(card, "classId"))},
            {QStringLiteral("collection_id"), card->decodeFromContent(QStringLiteral("collectionId"), QString()).toString()},
            {QStringLiteral("sid"), QString::number(idField(card, "schoolId"))}};
}

// Example: sender 1001 in a private conversation gives {1, 1001}, and a message in cluster 77
// gives {2, 77}.
std::pair<int, quint64> OutsidePageActions::complaintTarget(const ChatMsgPtr &message)
{
    if (message->clusterID().type() == ClusterType::Private)
        return {UserChannel, message->talkerUID()};
    return {ClusterChannel, message->clusterID().id()};
}

void OutsidePageActions::viewClusterHomepage(ChatMessageItem *item)
{
    if (!item || m_page->isConversationInvalid() || !dynamic_cast<ChatMessageClusterHomepageItem *>(item))
        return;
    const ChatMsgPtr card = item->constChatMessage();
    if (!card)
        return;
    const QString address = CoreEngine::instance()->apiBaseUrl() + AccessTokenPath;
    qInfo() << "homepage card" << card->msgID() << "asks for access in" << m_page->clusterId().toString();
    auto task = KivNetworkUtil::instance()->getPostByUrlEncodeTask(address, accessFields(card));
    // The reply may arrive after the page has gone. The QPointer then reads null and the callback
    // stops, where a plain pointer would dangle. The card is captured by value, which keeps the
    // message alive even if its row is removed meanwhile.
    const QPointer<ChatPageContext> page(m_page);
    task->run(page.data(), [page, card](KivNetworkTask::ResultPtr result) {
        if (!page || !result)
            return;
        if (result->isSuccess()) {
            auto *bus = ImSignalObject::instance();
            // The homepage address comes from the card. The reply only decides whether it may be
            // opened.
            emit bus->signalPopupClusterHomepage(page->clusterId(),
                                                 card->decodeFromContent(QStringLiteral("url"), QString()).toString());
            return;
        }
        qWarning() << "homepage access refused, card" << card->msgID() << "errno" << result->getErrorNo();
        // One error number has its own text; every other failure is shown as missing permission.
        const QString text = result->getErrorNo() == IdentityAbnormalErrorNo
                                 ? tr("ID_CLUSTER_HOMEPAGE_IDENTITY_ABNORMAL")
                                 : tr("ID_CLUSTER_HOMEPAGE_NO_PERMISSION");
        SimpleMessagePopup::popupSimpleMessage(text, page->widget(), KivChat::TipPopupMs);
    });
}

void OutsidePageActions::fraudComplaints(ChatMessageItem *item)
{
    if (!item || !item->constChatMessage())
        return;
    const ChatMsgPtr message = item->constChatMessage();
    // Counts the opening of the report, whether or not a complaint is then submitted.
    m_page->trackMessageOperation(message, QString::fromUtf8("消息投诉"), QString());
    const auto target = complaintTarget(message);
    auto *widget = new FraudComplaintsWidget(nullptr);
    widget->setFixedSize(ComplaintWidth, ComplaintHeight);
    widget->loadReportPage(target.first, target.second);
    KivCustomNormalDialog dialog(DialogType, m_page->widget(), Qt::WindowFlags(), nullptr, false);
    dialog.setCenterWidget(widget, true);
    dialog.setTitleText(tr("ID_Sensitive_FraudComplaints"));
    // Submitting the complaint accepts the dialog, which ends exec() below. Connect it before
    // exec(), which doesn't return until the dialog closes.
    connect(widget, &FraudComplaintsWidget::complaintsSubmit, &dialog, &QDialog::accept);
    dialog.exec();
}
