#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

// The parts of a search page that its tests read, by their object names.
namespace SearchPageLookups {

inline QStackedWidget *stack(const QWidget *page)
{
    return page->findChild<QStackedWidget *>(QStringLiteral("resultStack"));
}

inline QLineEdit *field(const QWidget *page)
{
    return page->findChild<QLineEdit *>(QStringLiteral("searchLineEdit"));
}

inline QPushButton *button(const QWidget *page)
{
    return page->findChild<QPushButton *>(QStringLiteral("searchButton"));
}

// Lets the stand-ins answer and the continuations run.
inline void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace SearchPageLookups
