#pragma once

#include <QString>

class QWidget;

// The composer's toolbar in the demo: the host's sticker store with two packages, and what the
// user does with the toolbar of the shown conversation.
namespace DemoToolbar {

// Pictures of the stickers and covers into folder, the packages on the store's server list, and
// the store asked to load them (as the host does after signing in).
void fillStickerStore(const QString &folder);
// A file of the user's in that folder, for the file dialog.
QString sampleFile();

// A click on the toolbar button of that accessible name in the shown composer.
void clickTool(QWidget *page, const QString &name);
// The pointer comes over the file button: its menu shows.
void hoverFileButton(QWidget *page, bool in);
// The shown picker: the tab of a page chosen, a sticker of the shown page clicked.
void chooseTab(int index);
void clickSticker(int index);
// The card button, with the contact of that uid ticked and confirmed in the picker.
void sendCard(QWidget *page, quint64 uid);
// The screenshot button, and the user marking part of the window.
void takeScreenshot(QWidget *page, QWidget *window);
// The file button, with that local file chosen in the dialog.
void chooseLocalFile(QWidget *page, const QString &path);

} // namespace DemoToolbar
