#pragma once

#include <QString>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Pieces the service's page windows (the help centre, the homepage pop-up) share.
namespace KivChat::WebPageParts {

// A title-bar button of a page window: 30 x 24, pointing hand, its pictures by state
// ("min", "max1", "max2", "close").
QPushButton *windowButton(const QString &name, const QString &tip, const QString &images, QWidget *parent);

// A page window's toolbar at its top right: 168 x 24, translucent, its layout with no margins and
// a spacing of 2.
QWidget *createToolbar(QWidget *parent, QHBoxLayout **layout);
// The buttons of a page window's toolbar, added to its layout in this order (the layout's owner
// connects them).
struct WindowButtons
{
    QPushButton *min = nullptr;
    QPushButton *max = nullptr;
    QPushButton *close = nullptr;
};
WindowButtons addWindowButtons(QHBoxLayout *layout, QWidget *toolbar);
// The maximise button in the look of the window's state: restore while exactly maximised.
void showMaximizeLook(QPushButton *maxButton, Qt::WindowStates states);

// A page window's white title bar (48 px, its layout's margins 24, 10, 0, 10) and its title
// label; the caller adds the label and anything before it to the bar's layout.
QWidget *createTitleBar(QWidget *parent, QHBoxLayout **layout);
QLabel *createTitleLabel(QWidget *parent);
// The 1 px line under the title bar.
QFrame *createTitleLine(QWidget *parent);

// The page shown when a load failed: the empty picture, "ID_Assistant_LoadFailed",
// "ID_Notice_CheckNetwork" and the refresh button, whose click runs refresh. content is set to
// the part that holds them, hidden at first.
QWidget *createLoadFailedPage(QWidget *parent, QWidget **content, const std::function<void()> &refresh);

// The save-as of a file a page offers: the save-as folder (made when missing), a name made unique,
// a filter by the file's suffix (a number counts as none), the suffix appended when the chosen
// name lacks it, the folder stored back and the download handed to the host's transfer list.
// Only the last part of the page's file name is proposed.
void saveDownload(QWidget *parent, const QString &url);

} // namespace KivChat::WebPageParts
