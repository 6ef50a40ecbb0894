#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QWidget>

class QLabel;

// The red warning over the message view when the engine finds sensitive words in what the user
// sent: an icon, the text and a close button on a rounded red card with a shadow.
class KIVCHAT_EXPORT SWTipWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SWTipWidget(QWidget *parent = nullptr);

    // 0 to 3 show the warning; any other kind shows the icon and the cross only.
    void setInfoType(int infoType);
    // Fixes the width and fits the height to the text's lines.
    void setWidth(int width);
    QString currentText() const { return m_currentText; }

signals:
    // After every hide, by the close button or by the view.
    void hidenThis();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initUI();

    QString m_tipText;
    QString m_currentText;
    QLabel *m_textLabel = nullptr;
};
