#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QWidget>

class AssistantHelpSharedIconWidget;
class QLabel;
class QSvgWidget;

// The content of the help centre's share pop-up: the page's address as a QR code to scan, and
// two rows that share the address into a conversation or copy it. It measures its translated
// texts and tells the pop-up how much larger than 322 x 167 it must be.
class KIVCHAT_EXPORT AssistantHelpSharedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AssistantHelpSharedWidget(QWidget *parent = nullptr);

    // The address to share, drawn as the QR code.
    void setShareUrl(const QString &url);
    QString shareUrl() const { return m_link; }
    void getExtraSize(int &width, int &height) const;

    QSvgWidget *qrCodeView() const { return m_qrCode; }

signals:
    void showTooptip(QString toolTip);

private slots:
    void onMouseClickedShared();
    void onMouseClickedCopy();

private:
    void measureCaption(QLabel *caption);
    void sizeRows(AssistantHelpSharedIconWidget *share, AssistantHelpSharedIconWidget *copy);

    QSvgWidget *m_qrCode = nullptr;
    QString m_link;
    int m_extraWidth = 0;
    int m_extraHeight = 0;
};
