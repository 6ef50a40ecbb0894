#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivWidgets/KivPointHandleWidget.h>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QWindow>

// The banner over a course conversation's group page: the class's head image with the class
// title and the school's name on it, and for the class's teachers a change-image button. The
// first time a teacher sees it a tip points at the button until acknowledged; what each user
// acknowledged is kept in the setting "NeedShowClusterImageTip".
class KIVCHAT_EXPORT ClusterGroupImageViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ClusterGroupImageViewer(QWidget *parent = nullptr);

    void reset(const KivEngine::ClusterID &id);
    void setTitle(const QString &title);
    void setImage(const QImage &image);
    // The colour of title and school name; white for an empty text.
    void setBackgroundColor(const QString &colour);
    // Takes the tip down as its OK button does.
    void closeTip();

    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    QString title() const { return m_title; }
    QImage image() const { return m_image; }
    QString schoolName() const { return m_schoolName; }
    bool showsSchoolName() const { return m_showSchoolName; }
    QColor textColour() const { return m_textColour; }
    // Whether the change button is shown now (it depends on the pointer and the tip).
    bool changeButtonVisible() const;
    QRect changeButtonRect() const;
    QRect titleRect() const;
    // The tip bubble while it exists.
    KivPointHandleWidget *tipBubble() const { return m_tip; }

signals:
    void signalClickedChangedImageButton();
    void signalClickedTitle();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void onClickedTipOKButton();
    void onTouchMousePressed(QWindow *w, QPoint p, bool isSynthesized);
    void getSchoolSettingFinished(qulonglong schoolId);
    void onRecvLMSShowTip(qulonglong schoolId, qulonglong courseId);

private:
    QRect contentRect() const;
    QRect buttonRectFor(const QString &text, bool evenHeight) const;
    // The user is a teacher of the bound course who may change its image.
    bool mayChangeImage() const;
    bool tipDue() const;
    void tryShowTip();
    void readSchoolSetting(quint64 schoolId);
    const QImage &scaledImage(const QSize &content, qreal ratio);

    QImage m_image;
    QString m_title;
    QString m_schoolName;
    KivEngine::ClusterID m_clusterId;
    QPointer<KivPointHandleWidget> m_tip;
    int m_tipExtraHeight = 0;
    QWidget *m_parent = nullptr;
    bool m_tipAllowed = false;
    bool m_touchShown = false;
    QColor m_textColour = QColor(255, 255, 255, 255);
    bool m_showSchoolName = true;
    bool m_tipSuppressed = false;

    // The image as last scaled for painting, kept while image, size and ratio stay.
    QImage m_scaled;
    qint64 m_scaledKey = 0;
    QSize m_scaledFor;
    qreal m_scaledRatio = 0;
};
