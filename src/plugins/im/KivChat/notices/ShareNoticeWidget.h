#pragma once

#include "kivchat_export.h"

#include <KivUtils/ResponsePod.h>

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QFont;
class QLabel;
class QPushButton;
class QTimer;
class WaitingSpinnerWidget;

// A class notice as a poster to share: the preview of a 380 x 530 card with the title, the class
// and date, the first lines of the text, a hint and the QR code of the share link the service
// makes for the notice. The poster is copied to the clipboard or saved as a JPEG file, drawn at
// twice the preview's size (760 x 1060 pixels) whatever the screen.
class KIVCHAT_EXPORT ShareNoticeWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PosterScale = 2;
    static constexpr int WaitingTimeoutMs = 300000;
    static const QString ShareCreatePath;

    explicit ShareNoticeWidget(QWidget *parent = nullptr);

    // Fills the preview and asks the service for the notice's share link.
    void requestShareNoticeUrl(quint64 cid, QString teacherName, QString content, uint date, QString groupName);

    // The poster image, 760 x 1060 pixels at a pixel ratio of 1.
    QPixmap renderPoster() const;
    // The date as the class line shows it; "" for 0.
    static QString formatDate(uint seconds);

    // The link the QR code holds; empty until the service gave one.
    QString shareUrl() const { return m_shareUrl; }
    // Whether the busy indicator shows.
    bool isWaiting() const;
    // How long the busy indicator waits for the service (tests shorten it).
    void setWaitingTimeout(int msecs) { m_waitingTimeoutMs = msecs; }

private slots:
    void onClickCopyQrCodeBtn();
    void onClickSaveQrCodeBtn();
    void onReplyShareNoticeUrl(HandlerParam pod);

private:
    void initUi();
    QWidget *createPoster();
    QLabel *createContentLabel();
    void createWaitingSpinner(QWidget *parent);
    void showWaiting(QString text, QWidget *parent);
    void hideWaiting();
    QString titleText(const QFontMetrics &metrics, int width) const;
    QString groupText(const QFontMetrics &metrics, int width) const;
    // The text's first lines at the width: at most four, the fourth ending with the rest of its
    // paragraph, elided.
    QStringList contentLines(const QFont &font, int width) const;
    // The proposed name of the saved poster, safe as one file name.
    static QString posterFileName();

    QPointer<WaitingSpinnerWidget> m_waitingSpinner;
    QTimer *m_waitingTimer = nullptr;
    QLabel *m_qrCodeLabel = nullptr;
    QLabel *m_backgroundLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_groupLabel = nullptr;
    QList<QLabel *> m_contentLabels;
    QString m_shareUrl;
    QString m_content;
    uint m_date = 0;
    QString m_teacherName;
    QString m_groupName;
    QWidget *m_centralWidget = nullptr;
    QWidget *m_mainWidget = nullptr;
    QString m_titleFirstLine;
    QString m_titleSecondLine;
    QPushButton *m_copyBtn = nullptr;
    QPushButton *m_saveBtn = nullptr;
    QPixmap m_qrPixmap;
    int m_waitingTimeoutMs = WaitingTimeoutMs;
};
