/*
 * Plays the user, the service and a classmate around one course's homepage, so that the demo can
 * show it without a real server. Canned service replies and a painted head image are put in place
 * first; later steps find the visible widgets under the given page and click them, or hand a
 * message to the engine. The steps share no state of their own: each looks its widgets up afresh
 * and does nothing when they aren't there. The card has to be received before it can be clicked,
 * since the click searches the shown conversation's rows for it.
 */
#include "DemoHomepage.h"

#include <KivChat/carditems/ChatMessageClusterHomepageItem.h>
#include <KivChat/chatpage/OutsidePageActions.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/GroupHomepage.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivWidgets/KivHoverButton.h>

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

using namespace KivEngine;

namespace {

const ClusterID Algebra(601, ClusterType::Course);
constexpr quint64 Classmate = 2001;

QJsonDocument accepted()
{
    return QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}}, {"data", QJsonObject()}});
}

// The first match that is on screen, or null. isVisible() is false as long as a parent is hidden,
// so same-named buttons on background pages are passed over; without a name, only the type counts.
template <typename T>
T *visible(QWidget *page, const QString &name = QString())
{
    for (T *child : page->findChildren<T *>(name)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

} // namespace

namespace DemoHomepage {

void serve(LoopbackHttpServer &service)
{
    service.setReply(OutsidePageActions::AccessTokenPath, accepted());
    service.setReply(GroupHomepage::CollectionIdPath, accepted());
}

void cachePresetHeadImage()
{
    // A preset of the "Space" group: a night sky with a planet.
    QImage picture(960, 270, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 960, 270);
    sky.setColorAt(0, QColor("#0B1D3A"));
    sky.setColorAt(1, QColor("#3B2A6B"));
    // Has to cover the whole picture, because a new QImage starts with undefined pixels.
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#F2C14E"));
    painter.drawEllipse(QPoint(780, 120), 70, 70);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Stars scattered by remainders rather than at random, so each run paints the same sky: i = 10
    // gives 970 % 960 = 10 and 530 % 270 = 260.
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint((i * 97) % 960, (i * 53) % 270), 2, 2);
    painter.end();
    AvatarManager::instance()->setHeadAvatar(Algebra, picture, QStringLiteral("#FFFFFF"));
}

void openHomepageTab(QWidget *page)
{
    // Set ahead of the click, so that the guidance is already due when the tab reacts.
    NewFeatureGuidanceManager::instance()->setShowNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance);
    if (auto *tab = visible<QAbstractButton>(page, QStringLiteral("btnHomepage")))
        tab->click();
}

void clickTeachPlanButton(QWidget *page)
{
    for (KivHoverButton *button : page->findChildren<KivHoverButton *>()) {
        // Matched by accessible name, which the lookup by object name above can't do.
        if (button->isVisible() && button->accessibleName() == QLatin1String("btnTeachPlanOp")) {
            button->click();
            return;
        }
    }
}

void receiveHomepageCard(QWidget *page)
{
    if (auto *chat = visible<QAbstractButton>(page, QStringLiteral("btnChat")))
        chat->click();
    // The address is a page of the service: the pop-up opens only those.
    const QString url =
        CoreEngine::instance()->webBaseUrl() + QStringLiteral("/client/basic/creation/doc/601/1/classgroup");
    // The url and classId both carry Algebra's number as text, so another course means changing
    // them too.
    const QJsonObject content{{"title", "Algebra I projects"},
                              {"des", "The class's homepage: worked examples and projects"},
                              {"url", url},
                              {"classId", "601"},
                              {"collectionId", "algebra-601"},
                              {"schoolId", "1"}};
    ChatMsg msg;
    msg.setClusterID(Algebra);
    msg.setTalkerUID(Classmate);
    // For an unknown classmate the card still arrives, just without a talker name set here.
    if (const UserInfoPtr user = ContactsEngine::instance()->userInfo(Classmate))
        msg.setStrTalker(user->nickname);
    msg.setTime(CoreEngine::instance()->serverTime());
    msg.setType(ChatMsgType::ClusterHomepage);
    msg.setOriginnalType(ChatMsgType::ClusterHomepage);
    msg.setContent(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)));
    ChatEngine::instance()->receiveMessage(msg);
}

void clickHomepageCard(QWidget *page)
{
    auto *view = visible<ChatMsgView>(page);
    QAbstractItemModel *model = view ? view->model() : nullptr;
    // Searches from the bottom up, so the lowest card is taken when there are several; without a
    // view or model, i starts at -1 and the loop is skipped.
    for (int i = model ? model->rowCount() - 1 : -1; i >= 0; --i) {
        const QModelIndex row = model->index(i, 0);
        if (qobject_cast<ChatMessageClusterHomepageItem *>(row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>())) {
            view->scrollTo(row);
            // The role itself is the request, so the value stays empty.
            model->setData(row, QVariant(), ChatItemModelRole::ViewClusterHomepageRole);
            return;
        }
    }
}

} // namespace DemoHomepage
