#pragma once

#include "kivchat_export.h"

#include <KivWidgets/EmotionPackage.h>

#include <QWidget>

#include <vector>

class BtnQScrollArea;
class QButtonGroup;
class QHBoxLayout;
class QPushButton;

// The bar along the picker's bottom edge: the emoji tab and one tab per sticker package, in
// groups of five that scroll sideways (wheel or arrows). A tab's id is its page's index.
class KIVCHAT_EXPORT EmotionNavigationWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TabsPerGroup = 5;
    static constexpr int GroupWidth = 240;

    explicit EmotionNavigationWidget(QWidget *parent = nullptr);

    // The tabs anew: the emoji tab, then one per package in order.
    void setEmotionPackages(const std::vector<PEmotionPackage> &packages);

    QButtonGroup *buttonGroup() const { return m_group; }
    QWidget *tabsWidget() const { return m_buttons; }
    QWidget *arrowBox() const { return m_arrowBox; }
    QPushButton *leftArrow() const { return m_left; }
    QPushButton *rightArrow() const { return m_right; }
    BtnQScrollArea *scrollArea() const { return m_scrollArea; }

signals:
    void selected(int index);

private:
    void updateArrows(int value);
    // One notch of the wheel over the tabs: towards the top (left) or the bottom (right).
    void scrollOneNotch(bool left);

    QButtonGroup *m_group = nullptr;
    QHBoxLayout *m_buttonsLayout = nullptr;
    QPushButton *m_left = nullptr;
    QPushButton *m_right = nullptr;
    QWidget *m_arrowBox = nullptr;
    QWidget *m_buttons = nullptr;
    BtnQScrollArea *m_scrollArea = nullptr;
};
