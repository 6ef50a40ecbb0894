#pragma once

#include "MainWindowFixture.h"

#include <KivChat/mainwindow/DetachWindow.h>
#include <KivCommon/ImSignalObject.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocumentFragment>

// The messages page with its prepared detached pages, and what the detached windows show.
namespace DetachFixture {

// The messages page once its first stack of detached pages is prepared.
class DetachPage : public MainWindowFixture::MainPage
{
public:
    DetachPage()
    {
        if (!QTest::qWaitFor([]() { return !preparedPages<GroupChatWidget>().isEmpty(); }, 60000))
            qWarning() << "no detached pages were prepared";
    }

    // The pages prepared for the next window: in a stack no window holds.
    template<typename T>
    static QList<T *> preparedPages()
    {
        QList<T *> pages;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *page = qobject_cast<T *>(widget);
            if (page && qobject_cast<QStackedWidget *>(page->window()))
                pages << page;
        }
        return pages;
    }

    DetachWindow *window(const KivEngine::ClusterID &id) const
    {
        const auto windows = widget()->detachWindowMap();
        const auto found = windows.find(id);
        return found == windows.end() ? nullptr : found->second;
    }

    // What dragging the row out asks for, handled.
    DetachWindow *detach(const KivEngine::ClusterID &id) const
    {
        auto *bus = ImSignalObject::instance();
        emit bus->showSingleChat(id);
        MessageModelFixture::settle();
        return window(id);
    }
};

template<typename T>
inline T *shownPage(const DetachWindow *window)
{
    for (auto *stack : window->findChildren<QStackedWidget *>()) {
        if (auto *page = qobject_cast<T *>(stack->currentWidget()))
            return page;
    }
    return nullptr;
}

inline QString textOf(const QTextDocumentFragment &fragment)
{
    return fragment.toPlainText();
}

} // namespace DetachFixture
