#pragma once

#include "kivchat_export.h"
#include "textitems/MicrolectureJoinPanel.h"

#include <KivUtils/ResponsePod.h>

#include <QString>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class WaitingSpinnerWidget;

namespace Ui {
class MicroLectureJoinWidget;
}

// The panel of an invitation to collaborate on a micro-lecture collection: its cover, who
// invites, its title and description (asked of the service), and one button that joins the
// collection (join status 1), enters it (2: accept) or says that the invitation's rights were
// withdrawn (any other status). The invitation card puts it into a dialog that accept closes.
class KIVCHAT_EXPORT MicroLectureJoinWidget : public QWidget
{
    Q_OBJECT
public:
    // The service's join statuses and its answer to a join that cannot be made.
    static constexpr int MayJoin = MicrolectureJoinPanel::MayJoin;
    static constexpr int Joined = MicrolectureJoinPanel::MayEnter;
    static constexpr int JoinRefusedError = 4008;
    // A cover's download follows at most this many redirections.
    static constexpr int MaxCoverRedirects = 5;
    static constexpr int LoadingWatchdogMs = 20000;

    MicroLectureJoinWidget(quint64 collectionId, quint64 inviterUid, int joinStatus, QWidget *parent = nullptr);
    ~MicroLectureJoinWidget() override;

    static QString permissionCancelledText();

    int joinStatus() const { return m_joinStatus; }
    bool isLoading() const;

signals:
    // The user may now enter the collection.
    void accept();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pushButton_clicked();

private:
    void initLoadingWidget();
    void startLoading(const QString &text);
    void stopLoading();
    void requestCollection();
    void onCollectionDetail(const HandlerParam &reply);
    void requestCover(const QUrl &cover);
    void onCoverReply(QNetworkAccessManager *manager, QNetworkReply *reply, int redirects);
    void requestJoin();
    void onJoinReply(const HandlerParam &reply);
    void showCover(const QPixmap &cover);
    void centerBrief();
    void alignBriefTopLeft();
    void placeButton();

    Ui::MicroLectureJoinWidget *ui;
    QTimer *m_loadingTimer = nullptr;
    WaitingSpinnerWidget *m_waitingSpinner = nullptr;
    quint64 m_collectionId = 0;
    quint64 m_inviterUid = 0;
    int m_joinStatus = 0;
};
