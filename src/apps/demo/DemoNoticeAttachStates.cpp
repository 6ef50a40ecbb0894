/*
 * Shows two attachment lists side by side: one whose local files are stopped at different points
 * of their upload, and one filled with cloud records that are settled from the start. The first
 * showPanel builds both lists, adds the records through each list's manager, and then reports on
 * the uploads by the task of the item that shows each record. Later calls only bring the panel
 * back, with its states as they were left. The pointer step finds the lists by object name and
 * sends them mouse events, so it needs the panel to have been made.
 */
#include "DemoNoticeAttachStates.h"

#include <KivChat/notices/ClusterNoticAttachFileItem.h>
#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Data = QSharedPointer<ClusterNoticAttachData>;
using Status = ClusterNoticAttachData::Status;

// Used again as the selector in the panel's style sheet; the two must stay the same.
const QString PanelName = QStringLiteral("demoNoticeAttachStatesPanel");
// Both lists are of one type on one panel, so a search by type alone could not tell them apart.
// These names do.
const QString EditorListName = QStringLiteral("demoNoticeEditorAttachments");
const QString ReaderListName = QStringLiteral("demoNoticeReaderAttachments");

QFrame *panelOf(QWidget *window)
{
    return window->findChild<QFrame *>(PanelName);
}

// Lives until the program exits, so the files written for the uploads outlast the function that
// adds them.
QTemporaryDir &sampleFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Gives an image and not a path, because it has two uses: writePhoto saves it as a file to upload,
// while fillReader turns it into an icon without any file.
QImage landscape(const QColor &sky, const QColor &ground)
{
    QImage image(360, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#FFE08A")));
    painter.drawEllipse(QPointF(270, 70), 34, 34);
    painter.setBrush(ground);
    painter.drawRect(QRect(0, 160, 360, 80));
    return image;
}

// The size is a parameter so that the sample files differ: 24000, 880000 and 3400000 bytes. The
// content is only the letter x.
QString writeFile(const QString &name, int bytes)
{
    const QString path = sampleFolder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'x'));
    return path;
}

QString writePhoto(const QString &name, const QColor &sky, const QColor &ground)
{
    const QString path = sampleFolder().filePath(name);
    landscape(sky, ground).save(path);
    return path;
}

// The upload task of the item showing the record.
QString taskOf(ClusterNoticAttachWidget *list, const Data &record)
{
    for (ClusterNoticAttachItemBase *item : list->attachItems()) {
        // Compares pointers, not contents: only the very record that was given to the manager
        // matches, and a second record with the same name and size would not.
        if (item->getFileData() == record)
            return item->uploadTask();
    }
    // Reached when no item shows the record, for instance if it is asked for before the record was
    // added.
    return QString();
}

// The id travels as text, so 8811 becomes the string "8811", while supportTransform stays a
// boolean.
QJsonObject uploaded(quint64 originId, bool supportTransform)
{
    return {{QStringLiteral("originId"), QString::number(originId)},
            {QStringLiteral("supportTransform"), supportTransform}};
}

// The attachment list over its manager, under a title; its refusals told as the notice windows
// tell them (here always as a toast: the walk runs no box).
ClusterNoticAttachWidget *addList(QFrame *panel, QVBoxLayout *column, ClusterNoticAttachManager *manager,
                                  const QString &title, const QString &name)
{
    auto *label = new QLabel(title, panel);
    label->setStyleSheet(QStringLiteral("QLabel{color: #1D1E22; font-size: 15px;}"));
    column->addWidget(label);
    auto *list = new ClusterNoticAttachWidget(manager, panel);
    list->setObjectName(name);
    QObject::connect(list, &ClusterNoticAttachWidget::previewItemError, panel,
                     [panel](const QString &text, bool isToast) {
                         SimpleMessagePopup::popupSimpleMessage(text, panel, isToast ? 2000 : 3000);
                     });
    // Leaves 8 pixels beyond the width of a file card.
    list->setFixedWidth(ClusterNoticAttachFileItem::Width + 8);
    column->addWidget(list);
    return list;
}

// The teacher adds five attachments; the uploads answer as a slow network and the service would.
void fillEditor(ClusterNoticAttachWidget *list, ClusterNoticAttachManager *manager)
{
    FileUploadManager *uploads = FileUploadManager::instance();
    const Data photo = ClusterNoticAttachData::createLocalImageData(
        writePhoto(QStringLiteral("Bus stop.png"), QColor(QStringLiteral("#8EC5E8")), QColor(QStringLiteral("#6BA368"))),
        false);
    const Data failed = ClusterNoticAttachData::createLocalFileData(writeFile(QStringLiteral("Packing list.docx"), 24000));
    const Data converting =
        ClusterNoticAttachData::createLocalFileData(writeFile(QStringLiteral("Trip programme.pptx"), 880000));
    const Data plain = ClusterNoticAttachData::createLocalFileData(writeFile(QStringLiteral("Seat plan.zip"), 3400000));
    const Data link = ClusterNoticAttachData::createLinkData(QStringLiteral("Museum opening hours"),
                                                             QStringLiteral("https://museum.example/visit"));
    // All five are added before any upload is reported on, since taskOf can find a task only
    // through an item already in the list. The records are kept in named variables for the same
    // reason: each is the key to its own task. The link gets no report below.
    for (const Data &record : {photo, failed, converting, plain, link})
        manager->addAttachData(record);
    // The picture is left at 42 of 100 and is never finished here, so
    // clickUploadingAndHoverDocument later finds it still uploading.
    uploads->reportProgress(taskOf(list, photo), 42, 100);
    uploads->failUpload(taskOf(list, failed), QStringLiteral("connection reset"));
    // This answer and the next differ only in the id and in supportTransform: true for the
    // presentation, false for the archive. That flag alone sets the two documents apart.
    uploads->answerNoticAttachUpload(taskOf(list, converting), 1, uploaded(8811, true));
    uploads->answerNoticAttachUpload(taskOf(list, plain), 1, uploaded(8812, false));
}

// A published notice read back: what the file infos said of each attachment.
void fillReader(ClusterNoticAttachManager *manager)
{
    // The shared pointer is passed by value, but it still points to the caller's record: the
    // fields are changed in place and the same record comes back, not a copy.
    const auto settled = [](Data record) {
        record->fetchMode = 1;
        record->status = Status::Settled;
        return record;
    };
    // Const covers the pointer and not the record, so the icon and the flags of these records can
    // still be set below.
    const Data photo = settled(ClusterNoticAttachData::createCloudImageData(9101, QStringLiteral("Meeting point.png"), 310));
    // The picture's icon is drawn here and set directly, with no image file behind it.
    photo->icon = ClusterNoticAttachData::converFromImage(
        landscape(QColor(QStringLiteral("#F3B59B")), QColor(QStringLiteral("#3E7CB1"))));
    const Data moderated = settled(ClusterNoticAttachData::createCloudImageData(9102, QStringLiteral("Poster.png"), 120));
    moderated->moderationState = true;
    const Data deleted = settled(ClusterNoticAttachData::createCloudVideoData(9103, QStringLiteral("Last year.mp4"), 20480));
    deleted->isDel = true;
    const Data letter =
        settled(ClusterNoticAttachData::createCloudFileData(9104, QStringLiteral("Consent letter.pdf"), 182, true));
    const Data link = settled(ClusterNoticAttachData::createLinkData(QStringLiteral("Weather on the day"),
                                                                     QStringLiteral("https://weather.example/city")));
    // Added last, when the icon and the flags are in place, so the manager receives finished
    // records.
    for (const Data &record : {photo, moderated, deleted, letter, link})
        manager->addAttachData(record);
}

// Takes a point in the widget's own coordinates. sendEvent delivers at once and does not take
// ownership, so the events can live on the stack and the widget has handled both when this
// returns.
void click(QWidget *widget, const QPoint &at)
{
    const QPoint global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The button that caused the event is the left one, but none is held any more, hence NoButton
    // for the buttons still down. The press above names the left button for both.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

namespace DemoNoticeAttachStates {

void showPanel(QWidget *window)
{
    QFrame *panel = panelOf(window);
    // Building and filling happen once. Filling again at each showing would add the same
    // attachments a second time.
    if (!panel) {
        panel = new QFrame(window);
        panel->setObjectName(PanelName);
        panel->setStyleSheet(
            QStringLiteral("QFrame#demoNoticeAttachStatesPanel{background: #FFFFFF; border: 1px solid #DCDFE6;}"));
        // The two lists side by side, each as wide as a file card.
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(20, 16, 20, 16);
        row->setSpacing(28);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        for (QVBoxLayout *column : {left, right}) {
            column->setSpacing(10);
            row->addLayout(column);
        }
        // Each list over a manager of its own, as the editor and the details window make them.
        auto *editing = new ClusterNoticAttachManager(panel);
        auto *reading = new ClusterNoticAttachManager(panel);
        // This list is kept because fillEditor needs it to look up upload tasks. The reader's list
        // is not, as its records go in through the manager alone.
        ClusterNoticAttachWidget *editor =
            addList(panel, left, editing, QStringLiteral("Editing the notice"), EditorListName);
        addList(panel, right, reading, QStringLiteral("Published, as the class reads it"), ReaderListName);
        // The stretch takes up the spare height under each list, so both columns stay at the top
        // even when one list is taller.
        left->addStretch(1);
        right->addStretch(1);
        // In a window 1200 wide the panel starts at 460 and ends at 1180, 20 short of the right
        // edge. The place is worked out only when the panel is made.
        panel->setGeometry(QRect(QPoint(window->width() - 740, 60), QSize(720, 470)));
        fillEditor(editor, editing);
        fillReader(reading);
    }
    panel->show();
    panel->raise();
}

void clickUploadingAndHoverDocument(QWidget *window)
{
    QFrame *panel = panelOf(window);
    auto *editor = panel ? panel->findChild<ClusterNoticAttachWidget *>(EditorListName) : nullptr;
    auto *reader = panel ? panel->findChild<ClusterNoticAttachWidget *>(ReaderListName) : nullptr;
    // Both lists are required before anything is clicked, so without a panel the step has no
    // effect at all.
    if (!editor || !reader)
        return;
    // The bus stop picture is the only image record given to the editor, so the first tile is the
    // one still uploading.
    const QList<ClusterNoticAttachItemBase *> tiles = editor->imageAreaItems();
    if (!tiles.isEmpty())
        click(tiles.first(), tiles.first()->rect().center());
    for (ClusterNoticAttachItemBase *item : reader->fileAreaItems()) {
        auto *card = qobject_cast<ClusterNoticAttachFileItem *>(item);
        // Other kinds of item and links are passed over; the search stops at the first card left,
        // so only one is hovered.
        if (card && !card->getFileData()->isLink) {
            // The real pointer is moved as well, so code that asks for the cursor's position
            // agrees with the event. The enter event is then sent by hand, so the hover does not
            // wait for the window system to report the move.
            QCursor::setPos(card->mapToGlobal(card->cardArea().center()));
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(card, &enter);
            break;
        }
    }
}

// The panel is only hidden: its lists and upload states stay for the next showPanel.
void hidePanel(QWidget *window)
{
    if (QFrame *panel = panelOf(window))
        panel->hide();
}

} // namespace DemoNoticeAttachStates
