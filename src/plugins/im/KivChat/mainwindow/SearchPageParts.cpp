/*
 * Builds the widgets of a search row and its tip page, and carries out the small steps around a
 * search. The functions keep no state between calls: the builders hand widgets or layouts to the
 * caller or set up ones it passes in, and the caller places them in its own layout. A page asks
 * isSearchable before it enables the button or searches, and calls the tracking functions itself
 * once it knows the user started the search.
 */
#include "mainwindow/SearchPageParts.h"

#include "common/Translate.h"

#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivSearchLineEdit.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtDebug>

namespace SearchPageParts {

void setUpSearchField(KivSearchLineEdit *field, const QString &placeholder)
{
    field->setObjectName(QStringLiteral("searchLineEdit"));
    field->setFixedHeight(32);
    field->setPlaceholderIcon(QStringLiteral(":/common/images/common/search.svg"), QSize(19, 18));
    field->setPlaceholderText(placeholder);
    // Tab does not reach the field. setFocus() still works under this policy, which
    // focusOnNextTurn relies on.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Text set by setText() is cut to this length too, so a page must search what the field holds
    // and not the string it was given.
    field->setMaxLength(MaxSearchLength);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background-color: #FFFFFF; border: 1px solid #D3D3D3; border-radius: 4px; font-size: 12px; "
        "color: #232323;}QLineEdit:focus {border: 1px solid #009265;}QLineEdit QToolButton{background: "
        "transparent; border: none; image: url(':/common/images/common/btn_del_normal.svg');}QLineEdit "
        "QToolButton:hover{image: url(':/common/images/common/btn_del_hover.svg');}QLineEdit "
        "QToolButton:pressed{image: url(':/common/images/common/btn_del_pressed.svg');}"));
}

QPushButton *makeSearchButton()
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("searchButton"));
    button->setFixedSize(72, 32);
    button->setText(KivChat::trId("ID_Search"));
    button->setEnabled(false);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background: #009265; border: none; border-radius: 4px; font-size: 14px;color: #FFFFFF; "
        "text-align: center;}QPushButton:hover{background: #0C8962;}QPushButton:pressed{background: "
        "#00835A;}QPushButton:disabled{background: #98CBBB;}"));
    return button;
}

QHBoxLayout *makeSearchRow(QWidget *field, QPushButton *button, int gapHeight, QSizePolicy::Policy gapVertical)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    // The row's own spacing is 0, so this spacer is the whole gap; layout spacing would be added
    // on both sides of it.
    row->addSpacerItem(new QSpacerItem(8, gapHeight, QSizePolicy::Fixed, gapVertical));
    row->addWidget(button);
    row->setAlignment(Qt::AlignLeft);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 8);
    return row;
}

// The label may come without a parent: the layout installed on the page makes it the page's child.
// The bottom margin of 108 moves the centre of the picture and text up by 54 pixels.
QWidget *makeTipPage(QWidget *parent, const QString &iconStyleSheet, QLabel *text)
{
    auto *page = new QWidget(parent);
    auto *icon = new QLabel(page);
    icon->setStyleSheet(iconStyleSheet);
    icon->setFixedHeight(38);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("QLabel{background: transparent; font-size: 12px; color: #999999;}"));
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(20);
    layout->setContentsMargins(0, 0, 0, 108);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addWidget(text);
    return page;
}

bool isSearchable(const QString &text)
{
    // A text of spaces simplifies to an empty one and gives false, while " 12 " gives true. The
    // caller's text stays untrimmed.
    return !text.simplified().isEmpty();
}

void focusOnNextTurn(QWidget *page, QWidget *field)
{
    // The focus is asked for while the page is being shown: it can only take it once the
    // stack has switched, on the next turn. Bound to the page, it is dropped with the page.
    QObject trigger;
    // The trigger is destroyed at the closing brace, and the queued connection turns that signal
    // into an event for the page. The field is captured as a bare pointer, so it must live as long
    // as the page.
    QObject::connect(
        &trigger, &QObject::destroyed, page, [field]() { field->setFocus(); }, Qt::QueuedConnection);
}

void trackSearchClick(const char *event)
{
    // The event name is read as Latin-1 and should be plain ASCII; the tab name holds Chinese
    // characters and so needs fromUtf8.
    KivTrack::instance()->track(QString::fromLatin1(event), {{QStringLiteral("tab_name"), QString::fromUtf8("搜索")}});
    qInfo() << "KivTrack Search" << event;
}

void trackSearch(const char *event, const QString &searchPage, const QString &text)
{
    trackSearchClick(event);
    KivTrack::instance()->track(QStringLiteral("SearchBehavior"),
                                {{QStringLiteral("search_page"), searchPage}, {QStringLiteral("text_info"), text}});
}

} // namespace SearchPageParts
