/*
 * Stands in for the user at the composer's toolbar by finding the real widgets and sending them
 * clicks and pointer events. fillStickerStore runs first: it draws the stickers, registers them
 * with the store and writes the file that sampleFile names. The toolbar actions go through
 * clickTool, which looks in the visible composer, while chooseTab and clickSticker need a picker
 * that an earlier click has opened. Where a button leads to a dialog, the scripted answer is
 * installed before the click and the previous one is put back after it. A missing composer, tool
 * or picker gives a warning and no action.
 */
#include "DemoToolbar.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/EmoteWidget.h>
#include <KivChat/composer/EmotionItemWidget.h>
#include <KivChat/composer/EmotionNavigationWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivCommon/PrScrnHelper.h>
#include <KivWidgets/EmotionManager.h>
#include <KivWidgets/KivModal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QtDebug>

namespace {

// The folder must exist already, since saving an image creates none. The path is returned even
// when the save fails, and an existing file of that name is overwritten.
QString drawPicture(const QString &folder, const QString &name, const QColor &colour, const QString &mark)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(6, 6, 84, 84), 22, 22);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, mark);
    painter.end();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

// Shared by fillStickerStore, which assigns through the reference, and sampleFile, which reads it;
// empty until the store has been filled.
QString &sampleFilePath()
{
    static QString path;
    return path;
}

ChatSendWidget *shownComposer(QWidget *page)
{
    for (ChatSendWidget *composer : page->findChildren<ChatSendWidget *>()) {
        if (composer->isVisible())
            return composer;
    }
    qWarning() << "the demo finds no composer on the page";
    return nullptr;
}

// Matches the accessible name, not the object name, and only within the visible composer, so a
// hidden conversation's toolbar is never clicked.
QAbstractButton *tool(QWidget *page, const QString &name)
{
    ChatSendWidget *composer = shownComposer(page);
    if (!composer)
        return nullptr;
    for (QAbstractButton *button : composer->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == name)
            return button;
    }
    qWarning() << "the composer has no tool" << name;
    return nullptr;
}

// The picker is a window of its own, so it is searched among the application's top-level widgets
// instead of under the page.
EmoteWidget *shownPicker()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *picker = qobject_cast<EmoteWidget *>(top); picker && picker->isVisible())
            return picker;
    }
    qWarning() << "the demo finds no picker open";
    return nullptr;
}

} // namespace

namespace DemoToolbar {

void fillStickerStore(const QString &folder)
{
    QDir().mkpath(folder);
    struct Package
    {
        int id;
        QColor colour;
        // The two lists run in parallel: each mark needs an English name at the same index,
        // because the loop below reads both with one counter.
        QStringList marks;
        QStringList english;
    };
    const QList<Package> packages = {
        {301, QColor(QStringLiteral("#F5B041")),
         {QStringLiteral("A+"), QStringLiteral("OK"), QStringLiteral("?!"), QStringLiteral("Hi"), QStringLiteral("GG"),
          QStringLiteral(":)"), QStringLiteral("Zz")},
         {QStringLiteral("top marks"), QStringLiteral("okay"), QStringLiteral("what"), QStringLiteral("hello"),
          QStringLiteral("good game"), QStringLiteral("smile"), QStringLiteral("sleepy")}},
        {302, QColor(QStringLiteral("#48C9B0")),
         {QStringLiteral("π"), QStringLiteral("Σ"), QStringLiteral("√")},
         {QStringLiteral("pi"), QStringLiteral("sum"), QStringLiteral("root")}},
    };
    auto *store = EmotionManager::instance();
    for (const Package &entry : packages) {
        auto package = std::make_shared<EmotionPackage>();
        package->setId(entry.id);
        package->setCoverPath(drawPicture(folder, QStringLiteral("cover-%1").arg(entry.id), entry.colour,
                                          entry.marks.first()));
        std::vector<PEmotionItem> items;
        // Ids count from 1 within their package while the lists count from 0. For package 301, i =
        // 2 gives the mark "?!", id 3, time tag 1766880002, the file sticker-301-3.png and the
        // colour darkened by a factor of 124; i = 0 keeps the colour as it is, since 100 changes
        // nothing.
        for (int i = 0; i < entry.marks.size(); ++i) {
            auto item = std::make_shared<EmotionItem>();
            item->setPkgId(entry.id);
            item->setId(i + 1);
            item->setTimeTag(1766880000 + quint64(i));
            item->setVersion(QStringLiteral("1"));
            item->setThumbnailPath(drawPicture(folder, QStringLiteral("sticker-%1-%2").arg(entry.id).arg(i + 1),
                                               entry.colour.darker(100 + 12 * i), entry.marks.at(i)));
            // Source and thumbnail both point at the picture just drawn, so the sticker's
            // addresses need no server.
            item->setSourceUrl(QUrl::fromLocalFile(item->thumbnailPath()));
            item->setThumbUrl(QUrl::fromLocalFile(item->thumbnailPath()));
            item->setNames({{QLocale::English, entry.english.at(i)}});
            items.push_back(item);
        }
        store->addServerPackage(package, items);
    }
    // Asked once, after the loop, so that both packages are on the server list by then.
    store->requestEmotionPackages();

    // The path is set before the file is written and stays set if the write fails.
    sampleFilePath() = QDir(folder).filePath(QStringLiteral("Field trip plan.pdf"));
    QFile plan(sampleFilePath());
    if (plan.open(QIODevice::WriteOnly))
        plan.write("%PDF-1.4\n% the plan of the field trip\n");
}

QString sampleFile()
{
    return sampleFilePath();
}

void clickTool(QWidget *page, const QString &name)
{
    if (QAbstractButton *button = tool(page, name))
        button->click();
}

// The event goes straight to the button and the real pointer stays where it is, so no Leave
// follows by itself: a call with true needs a later one with false.
void hoverFileButton(QWidget *page, bool in)
{
    if (QAbstractButton *button = tool(page, QStringLiteral("btnFile"))) {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }
}

void chooseTab(int index)
{
    if (EmoteWidget *picker = shownPicker()) {
        // The index is an id in the navigation's button group, not a position on screen; an id the
        // group lacks does nothing, without a warning.
        if (QAbstractButton *tab = picker->navigation()->buttonGroup()->button(index))
            tab->click();
    }
}

void clickSticker(int index)
{
    EmoteWidget *picker = shownPicker();
    if (!picker)
        return;
    // Only the page on top is searched, and index counts from 0: with seven stickers, 6 is the
    // last and 7 only warns.
    const QList<EmotionItemWidget *> cells = picker->pages()->currentWidget()->findChildren<EmotionItemWidget *>();
    if (index >= cells.size()) {
        qWarning() << "the shown page has no sticker" << index;
        return;
    }
    QLabel *label = cells.at(index)->findChild<QLabel *>();
    const QPoint at = label->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    // The release names the left button as its cause but no button as still held, which is how Qt
    // reports the state after a release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
}

void sendCard(QWidget *page, quint64 uid)
{
    // The picker has to ask for its answer while clickTool is still running, because the previous
    // answer returns right after it. If the uid cannot be selected, the picker is rejected.
    const KivModal::DialogAnswer previous = KivModal::dialogAnswer();
    KivModal::setDialogAnswer([uid](QDialog *dialog) {
        auto *picker = dialog->findChild<ContactsSelectViewModel *>();
        if (!picker || !picker->selectUsers({uid}))
            return int(QDialog::Rejected);
        picker->clickOk();
        return int(QDialog::Accepted);
    });
    clickTool(page, QStringLiteral("btnCard"));
    KivModal::setDialogAnswer(previous);
}

void takeScreenshot(QWidget *page, QWidget *window)
{
    // The click comes first, so the tool has been started when finishCapture brings the picture.
    // grab renders the window itself, so other windows on the screen cannot get into it.
    clickTool(page, QStringLiteral("btnshot"));
    // The user marks the quick-start bar of the conversation list.
    PrScrnHelper::instance()->finishCapture(window->grab(QRect(10, 55, 310, 60)));
}

void chooseLocalFile(QWidget *page, const QString &path)
{
    const KivModal::FileAnswer previous = KivModal::fileAnswer();
    // Whatever the request asks for, the answer is this one path; it is not checked for existence
    // here.
    KivModal::setFileAnswer([path](const KivModal::FileRequest &) { return QStringList{path}; });
    clickTool(page, QStringLiteral("btnFile"));
    KivModal::setFileAnswer(previous);
}

} // namespace DemoToolbar
