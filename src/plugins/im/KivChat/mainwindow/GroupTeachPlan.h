#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class GroupChatWidget;

// The teaching plan of a group page: the hover menu on "btnTeachPlanOp" (import from and
// export to the teaching-plan service, through TeachPlanOperateManager), the teaching-plan tab
// following the user's permission, and the teaching-plan page reloaded after an import into
// its course. Lives as long as its page.
class KIVCHAT_EXPORT GroupTeachPlan : public QObject
{
    Q_OBJECT
public:
    static const QString ImportWindow;

    explicit GroupTeachPlan(GroupChatWidget *page);
    ~GroupTeachPlan() override;

    void hoverOpButton(bool isHover);
    void clickOpButton();
    void setTeachPlanVisible(const KivEngine::ClusterID &id, int permision);
    void webCallback(const QString &key, const QString &json);
    // Where the menu goes for a button's position (in the button's parent) mapped to the
    // screen, and the menu's width.
    static QPoint menuPos(const QPoint &buttonGlobal, int menuWidth);

private:
    void placeAndShow();

    GroupChatWidget *m_page = nullptr;
    QPointer<QWidget> m_menu;
};
