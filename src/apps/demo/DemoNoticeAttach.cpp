/*
 * Builds a panel with an attachment toolbar and list over one shared manager, then drives it as a
 * user would, by clicking the toolbar's buttons. No pointer to the panel is kept: each step finds
 * it again by object name under the window, so showPanel has to run before the steps that click.
 * To add samples, a scripted answer is installed in KivModal before each click that needs one, and
 * the earlier answers are put back afterwards. The uploads are answered last, by walking the list
 * for items that have an upload task.
 */
#include "DemoNoticeAttach.h"

#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachToolBar.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivCommon/CloudFileSelectWidget.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The panel's style sheet repeats this name in its selector, so the two must change together.
const QString PanelName = QStringLiteral("demoNoticeAttachPanel");
constexpr quint64 FirstUploadedId = 8801;

// Gives null until showPanel has made the panel; callers check for that.
QFrame *panelOf(QWidget *window)
{
    return window->findChild<QFrame *>(PanelName);
}

// Made on first use and kept until the program exits, when the folder and its files are removed. A
// folder local to addSamples would take the files away while attachments still refer to them.
QTemporaryDir &sampleFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString drawPhoto(const QString &name, const QColor &sky, const QColor &ground)
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#FFE08A")));
    painter.drawEllipse(QPointF(360, 90), 42, 42);
    painter.setBrush(ground);
    painter.drawRect(QRect(0, 210, 480, 110));
    painter.end();
    const QString path = sampleFolder().filePath(name);
    // The image format follows from the suffix in the name, here .png.
    image.save(path);
    return path;
}

// Writes 6000 bytes of the letter x whatever the suffix says, so the file has a name and a size
// but no real document inside.
QString writeDocument(const QString &name)
{
    const QString path = sampleFolder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(6000, 'x'));
    return path;
}

void click(QWidget *window, const QString &button)
{
    QFrame *panel = panelOf(window);
    // With no panel the loop runs over an empty list and nothing happens. Buttons are matched by
    // accessible name, not by object name. A click runs directly connected slots before it
    // returns, which is why addSamples can change the scripted answer straight after it.
    for (QToolButton *tool : panel ? panel->findChildren<QToolButton *>() : QList<QToolButton *>()) {
        if (tool->accessibleName() == button)
            tool->click();
    }
}

// The uploads of the local files end well: each in the cloud, as one file the service does not
// convert.
void finishUploads(QWidget *window)
{
    QFrame *panel = panelOf(window);
    auto *list = panel ? panel->findChild<ClusterNoticAttachWidget *>() : nullptr;
    quint64 id = FirstUploadedId;
    for (ClusterNoticAttachItemBase *item : list ? list->attachItems() : QList<ClusterNoticAttachItemBase *>()) {
        // Items without an upload task are skipped and use up no id. Three items that have one get
        // 8801, 8802 and 8803, in list order.
        if (item->uploadTask().isEmpty())
            continue;
        FileUploadManager::instance()->answerNoticAttachUpload(
            item->uploadTask(), 1,
            QJsonObject{{QStringLiteral("originId"), QString::number(id++)}, {QStringLiteral("supportTransform"), false}});
    }
}

} // namespace

namespace DemoNoticeAttach {

void showPanel(QWidget *window)
{
    QFrame *panel = panelOf(window);
    if (!panel) {
        // A child of the window, so it is destroyed with it. The contents are built this once;
        // later calls show the same panel with the attachments it already holds.
        panel = new QFrame(window);
        panel->setObjectName(PanelName);
        panel->setStyleSheet(QStringLiteral("QFrame#demoNoticeAttachPanel{background: #FFFFFF; border: 1px solid #DCDFE6;}"));
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(20, 16, 20, 16);
        column->setSpacing(12);
        auto *title = new QLabel(QStringLiteral("Class notice: attachments"), panel);
        title->setStyleSheet(QStringLiteral("QLabel{color: #1D1E22; font-size: 16px;}"));
        column->addWidget(title);
        // As the notice editor builds them: the manager, the list on it, the toolbar over both.
        auto *manager = new ClusterNoticAttachManager(panel);
        auto *list = new ClusterNoticAttachWidget(manager, panel);
        auto *toolbar = new ClusterNoticAttachToolBar(manager, panel);
        toolbar->setAttachWidget(list);
        QObject::connect(toolbar, &ClusterNoticAttachToolBar::selectFileError, panel,
                         [panel](const QString &error, bool isToast) {
                             SimpleMessagePopup::popupSimpleMessage(error, panel, isToast ? 2000 : 3000);
                         });
        column->addWidget(toolbar);
        column->addWidget(list, 1);
    }
    // Placed anew at each showing, so it follows a window resized in between. In a window 1200
    // wide the panel starts at 600 and ends at 1160, which leaves 40 on the right.
    panel->setGeometry(QRect(QPoint(window->width() - 600, 70), QSize(560, 520)));
    panel->show();
    panel->raise();
}

void hidePanel(QWidget *window)
{
    if (QFrame *panel = panelOf(window))
        panel->hide();
}

void openLinkDialog(QWidget *window)
{
    // After the step: the dialog runs its own loop, under which the walk goes on.
    QTimer::singleShot(0, window, [window]() { click(window, QStringLiteral("btnAttachLink")); });
    // Fires while the link dialog's own event loop is running, started by the click above, so the
    // dialog is already there to be searched. Both timers take the window as context and are
    // dropped if it is destroyed first.
    QTimer::singleShot(100, window, []() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // Hidden top-level windows are passed over, so a link dialog left from before is not
            // filled in by mistake.
            auto *content = top->isVisible() ? top->findChild<ClusterNoticLinkWidget *>() : nullptr;
            if (auto *title = content ? content->findChild<QLineEdit *>(QStringLiteral("linkTitleEdit")) : nullptr)
                title->setText(QStringLiteral("Field trip: what to bring"));
        }
    });
}

void addSamples(QWidget *window)
{
    // Both answers are saved before the first change, so that the end of this function can restore
    // them and later steps are not answered by these scripts.
    const KivModal::DialogAnswer previousDialog = KivModal::dialogAnswer();
    const KivModal::FileAnswer previousFiles = KivModal::fileAnswer();

    const QStringList photos = {drawPhoto(QStringLiteral("Meadow.png"), QColor(QStringLiteral("#8EC5E8")),
                                          QColor(QStringLiteral("#6BA368"))),
                                drawPhoto(QStringLiteral("Harbour.png"), QColor(QStringLiteral("#F3B59B")),
                                          QColor(QStringLiteral("#3E7CB1")))};
    // Hands over both pictures for one file request. It holds for the image button's click only,
    // as the next setFileAnswer replaces it before the document is asked for.
    KivModal::setFileAnswer([photos](const KivModal::FileRequest &) { return photos; });
    click(window, QStringLiteral("btnAttachImage"));
    const QString document = writeDocument(QStringLiteral("Field trip letter.pdf"));
    KivModal::setFileAnswer([document](const KivModal::FileRequest &) { return QStringList{document}; });
    click(window, QStringLiteral("btnAttachFile"));

    KivModal::setDialogAnswer([](QDialog *dialog) {
        auto *picker = dialog->findChild<CloudFileSelectWidget *>();
        // A dialog without the cloud picker is not the one expected and is cancelled; the link's
        // answer below does the same.
        if (!picker)
            return int(QDialog::Rejected);
        picker->choose(QStringLiteral(
            R"([{"fileId":7301,"name":"Route map.xlsx","size":860,"isFolder":false,"supportTransform":false,"alias":false}])"));
        picker->clickOk();
        return int(QDialog::Rejected); // the picker's OK has accepted it
    });
    click(window, QStringLiteral("btnAttachCloud"));
    // Replaces the cloud picker's answer before the link button is clicked; left in place, that
    // answer would find no picker in the link dialog and reject it.
    KivModal::setDialogAnswer([](QDialog *dialog) {
        auto *content = dialog->findChild<ClusterNoticLinkWidget *>();
        if (!content)
            return int(QDialog::Rejected);
        content->findChild<QLineEdit *>(QStringLiteral("linkTitleEdit"))->setText(QStringLiteral("Museum opening hours"));
        content->findChild<QLineEdit *>(QStringLiteral("linkAddressEdit"))
            ->setText(QStringLiteral("https://museum.example/visit"));
        // Clicked after both fields are filled, because click() does nothing on a disabled button.
        content->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"))->click();
        return int(QDialog::Rejected); // OK has accepted it
    });
    click(window, QStringLiteral("btnAttachLink"));

    KivModal::setDialogAnswer(previousDialog);
    KivModal::setFileAnswer(previousFiles);
    // Runs once everything has been added, so a single pass over the list meets all the local
    // files.
    finishUploads(window);
}

} // namespace DemoNoticeAttach
