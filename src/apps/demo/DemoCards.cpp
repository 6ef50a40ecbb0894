/*
 * Supplies the content behind two kinds of chat card and plays a user's click on one of them.
 * Serving the join status and filling the questionnaire only hand data to the loopback service and
 * the engine singletons, while the invitation functions act on the live page. Those two share one
 * lookup that finds the visible message view, scans its model for the first invitation item and
 * scrolls it to the middle, so the conversation must be open and shown before they are called.
 */
#include "DemoCards.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/messageview/ChatMsgView.h>
#include <KivChat/textitems/ChatMessageMicrolectureInviteItem.h>
#include <KivChat/textitems/MicrolectureJoinPanel.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivChatEngine/SurveyManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

// A picture of the demo's own: a diagonal gradient with a white line of text.
QImage banner(const QSize &size, const QString &from, const QString &to, const QString &text, int pixelSize)
{
    // An RGB32 image starts with undefined pixels, so the gradient has to cover all of it before
    // the text is drawn.
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(from));
    gradient.setColorAt(1, QColor(to));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

} // namespace

namespace DemoCards {

void serveJoinStatus(LoopbackHttpServer &service)
{
    service.setReply(ChatMessageMicrolectureInviteItem::JoinStatusPath,
                     QJsonDocument(QJsonObject{{"error_info", QJsonObject{{"errno", 1}, {"error", ""}}},
                                               {"data", QJsonObject{{"status", MicrolectureJoinPanel::MayJoin}}}}));
}

// The banner is saved under its id before the card is set, because the card is given only that id
// and not the picture.
void fillQuestionnaire()
{
    auto *chat = ChatEngine::instance();
    const QString pictureId = QStringLiteral("demo-survey-banner");
    chat->saveImage(chat->imagePath(pictureId), banner(QSize(428, 240), QStringLiteral("#F2B632"),
                                                       QStringLiteral("#E8553C"), QStringLiteral("End of term survey"), 40));
    auto *surveys = SurveyManager::instance();
    surveys->setSurvey(QStringLiteral("Questionnaire"), QStringLiteral("How did this term go?"),
                       CoreEngine::instance()->serverTime() - 3600, 1);
    surveys->setCard(QStringLiteral("Five minutes, twelve questions: tell us what worked this term and what "
                                    "should change."),
                     QStringLiteral("Start the survey"), QStringLiteral("https://survey.example.com/term-2026"),
                     pictureId);
}

namespace {

// The shown conversation's view and its first invitation card, scrolled to the middle.
QModelIndex invitationRow(QWidget *page, ChatMsgView **shown)
{
    // A page can hold several message views; only a visible one counts, and if more than one is
    // visible the last found wins.
    ChatMsgView *view = nullptr;
    for (auto *candidate : page->findChildren<ChatMsgView *>()) {
        if (candidate->isVisible())
            view = candidate;
    }
    *shown = view;
    // With no visible view the model is null, the loop is skipped, and the caller gets an invalid
    // index and a null view.
    QAbstractItemModel *model = view ? view->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i) {
        const QModelIndex row = model->index(i, 0);
        if (!qobject_cast<ChatMessageMicrolectureInviteItem *>(
                row.data(ChatItemModelRole::ItemRole).value<ChatMessageItem *>()))
            continue;
        view->scrollTo(row, QAbstractItemView::PositionAtCenter);
        return row;
    }
    qWarning() << "the shown conversation has no invitation card";
    return QModelIndex();
}

} // namespace

void showInvitation(QWidget *page)
{
    ChatMsgView *view = nullptr;
    invitationRow(page, &view);
}

void clickInvitation(QWidget *page)
{
    ChatMsgView *view = nullptr;
    const QModelIndex row = invitationRow(page, &view);
    if (!row.isValid())
        return;
    // The card's middle: its bubble is on the left, past the avatar.
    const QRect rect = view->visualRect(row);
    // 22 + 44 + 107 puts the point 173 pixels right of the row's left edge: a row starting at x =
    // 0 is clicked at x = 173, halfway down. The offsets are fixed, so a change to the card's
    // layout has to be followed here.
    const QPoint at(rect.left() + 22 + 44 + 107, rect.center().y());
    const QPoint global = view->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

} // namespace DemoCards

