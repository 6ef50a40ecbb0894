#pragma once

#include "kivwidgets_export.h"

#include <QLabel>
#include <QString>

// The widget kit's label that never overflows: its text is shown in as many lines as its height
// holds (one without word wrap), the last one elided at the right. text() is what is shown;
// fullText() what was set.
class KIVWIDGETS_EXPORT KivElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit KivElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateShown();
    // The lines of the text at this width, the last one that fits the height elided.
    QString elided(int width, int height) const;

    QString m_fullText;
};
