/*
 * Shows a message's picture from disk in its own window: load picks a file, records the choice,
 * then scales the picture to the screen and fits the window to it. Without a readable picture a
 * text takes its place.
 */
#include "ChatImagePreview.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/StandIn.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

constexpr int DefaultSide = 480;

} // namespace

CallRecorder &ChatImagePreview::recorder()
{
    // The initialiser runs once, so the log is created and its clearing registered a single time.
    static CallRecorder *made = [] {
        auto *recorder = new CallRecorder;
        StandIn::onReset([recorder]() { recorder->clear(); });
        return recorder;
    }();
    return *made;
}

ChatImagePreview::ChatImagePreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatImagePreview"));
    setWindowTitle(tr("ID_imagepreview_Title"));
    setStyleSheet(QStringLiteral("QWidget#ChatImagePreview{background: #1E1E1E;}"));
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_picture);
    resize(DefaultSide, DefaultSide);
}

void ChatImagePreview::load(const KivEngine::ChatMsgPtr &msg)
{
    // Cleared first, so that a load finding nothing doesn't leave the former file in shownFile.
    m_file.clear();
    if (!msg) {
        qWarning() << "image preview without a message";
        return;
    }
    auto *chat = KivEngine::ChatEngine::instance();
    const QString fileId = msg->decodeFromContent(QStringLiteral("fileId")).toString();
    // The order is the preference: the full-size picture wins over the thumbnail. An empty fileId
    // matches neither and leaves m_file empty.
    for (const QString &path : {chat->imagePath(fileId), chat->thumbnailPath(fileId)}) {
        if (!fileId.isEmpty() && QFileInfo(path).isFile()) {
            m_file = path;
            break;
        }
    }
    recorder().record(QStringLiteral("load"), {msg->msgID(), m_file});
    QPixmap picture(m_file);
    if (picture.isNull()) {
        m_picture->setText(tr("ID_imagepreview_NoPicture"));
        return;
    }
    // Larger pictures shrink, smaller ones keep their size: with 1920x1040 available the room is
    // 1440x780, so 2880x780 becomes 1440x390.
    const QSize room = screen() ? screen()->availableSize() * 3 / 4 : QSize(DefaultSide, DefaultSide);
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture->setPixmap(picture);
    // The 24 is the layout's 12-pixel margin on both sides.
    resize(picture.size() + QSize(24, 24));
}
