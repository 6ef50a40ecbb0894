#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QSizePolicy>
#include <QString>

class KivSearchLineEdit;
class QHBoxLayout;
class QLabel;
class QWidget;

// What the class and public-course search pages share: the field and button of their search row,
// the picture-and-text page that says why nothing is shown, the focus request and the usage
// events of a search.
namespace SearchPageParts {

// The longest text the field takes.
constexpr int MaxSearchLength = 50;

void setUpSearchField(KivSearchLineEdit *field, const QString &placeholder);
// The search button, disabled until the field holds a text (searchable).
QPushButton *makeSearchButton();
// The button and Enter search as the user's (tracked) search; edits reach the page.
template<typename Page>
void connectSearch(Page *page, QLineEdit *field, QPushButton *button)
{
    QObject::connect(button, &QPushButton::clicked, page, [page]() { page->onSearch(true); });
    QObject::connect(field, &QLineEdit::returnPressed, page, [page]() { page->onSearch(true); });
    QObject::connect(field, &QLineEdit::textChanged, page, &Page::onTextChanged);
}
// The field and the button, 8 pixels apart.
QHBoxLayout *makeSearchRow(QWidget *field, QPushButton *button, int gapHeight, QSizePolicy::Policy gapVertical);
// A picture above the text label, centred, on a new page of the parent.
QWidget *makeTipPage(QWidget *parent, const QString &iconStyleSheet, QLabel *text);
// Whether a text is worth searching: not blank.
bool isSearchable(const QString &text);
// Gives the field the focus on the next turn of the event loop, and not at all when the page
// is gone by then.
void focusOnNextTurn(QWidget *page, QWidget *field);
// The events of a search the user started: event with the search tab, then "SearchBehavior"
// from the page with the text searched.
void trackSearch(const char *event, const QString &searchPage, const QString &text);
// Only the event with the search tab.
void trackSearchClick(const char *event);

} // namespace SearchPageParts
