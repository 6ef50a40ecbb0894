#pragma once

#include "kivchat_export.h"

#include <QWidget>

#include <map>

class QStackedWidget;

// The messages page. So far it holds the right-hand stack and knows which kind of page the
// stack shows; each kind has a placeholder page, made on first use.
class KIVCHAT_EXPORT MessageMainWidget : public QWidget
{
    Q_OBJECT
public:
    // The kinds of page of the right-hand stack.
    enum ActiveItem : int {
        Help = 0,
        Blank = 1,
        FriendChat = 2,
        GroupChat = 3,
        SearchPublicCourse = 4,
        SearchClass = 5,
        Microlecture = 6,
        AssistantChat = 7
    };
    Q_ENUM(ActiveItem)

    explicit MessageMainWidget(QWidget *parent = nullptr);

    // Makes the page of that kind on first use; shows it when show is true.
    void setActiveItem(ActiveItem item, bool show);
    // The kind of page the stack shows now; Blank before any page is shown.
    ActiveItem getCurrentActiveItem() const { return m_currentActiveItem; }

private:
    void onStackWidgetCurrentChanged(int index);

    QStackedWidget *m_rightStack = nullptr;
    ActiveItem m_currentActiveItem = Blank;
    std::map<ActiveItem, int> m_pageIndexes;
};
