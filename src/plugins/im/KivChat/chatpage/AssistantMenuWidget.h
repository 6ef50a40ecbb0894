#pragma once

#include "chatpage/ElidedToolTips.h"
#include "kivchat_export.h"

#include <KivContactsEngine/ContactsEngine.h>

#include <QMap>
#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

class QAction;

// The menu bar of an assistant (official-account) conversation, in the composer's place: up to
// three painted cells. A direct entry opens its address in the help centre; an entry with
// sub-entries opens a pop-up (AssistantMenu) of up to five of them above the bar. Every click
// goes to the tracker as "ClickMenu".
class KIVCHAT_EXPORT AssistantMenuWidget : public QPushButton
{
    Q_OBJECT
public:
    using Entry = KivEngine::AssistantMenuEntry;
    using MenuInfo = KivEngine::AssistantMenuInfo;
    static constexpr int MaxEntries = 3;
    static constexpr int MaxSubEntries = 5;

    explicit AssistantMenuWidget(QWidget *parent = nullptr);

    // Replaces the menu; entries past the third are dropped.
    void setMenuInfo(MenuInfo info);
    const MenuInfo &menuInfo() const { return m_menuInfo; }

    // Where cell i lies (the bar's width shared evenly).
    QRect cellRect(int i) const;
    int cellCount() const { return int(m_cells.size()); }
    const ElidedToolTips &toolTips() const { return m_toolTips; }

    // "ClickMenu" for the user's assistant account (its name, or the default one) and the object.
    static void trackOfficialAccount(const QString &objectName);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showMenu(const std::vector<Entry> &subEntries, const QPoint &pos);
    void onSubMenuTriggered();

    ElidedToolTips m_toolTips;
    std::vector<std::pair<QString, bool>> m_cells;
    QMap<QAction *, Entry> m_actions;
    MenuInfo m_menuInfo;
    bool m_pressed = false;
};
