#pragma once

#include "kivwidgets_export.h"

#include <QLayout>
#include <QList>
#include <QStyle>

// Lays its widgets out in rows from left to right, in their order, wrapping into further rows
// when the width runs out; its height follows its width. A spacing of -1 takes the parent's
// style spacing (or the parent layout's).
class KIVWIDGETS_EXPORT KivFlowLayout : public QLayout
{
    Q_OBJECT
public:
    explicit KivFlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~KivFlowLayout() override;

    void setHorizontalSpacing(int spacing) { m_hSpace = spacing; invalidate(); }
    void setVerticalSpacing(int spacing) { m_vSpace = spacing; invalidate(); }
    int horizontalSpacing() const;
    int verticalSpacing() const;
    // Puts the widget at index (appended when index is out of range).
    void insertWidget(int index, QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect (only measures when testOnly); the height used.
    int doLayout(const QRect &rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};
