#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// The class head-image panel over a course's tabs: the class's picture with its name. Loading
// the picture, the school's settings and the one-time tip are not built yet; the panel shows
// what it is given.
class KIVCHAT_EXPORT ClusterGroupImageViewer : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit ClusterGroupImageViewer(QWidget *parent = nullptr);

    void reset(const KivEngine::ClusterID &id);
    void setTitle(const QString &title);
    void setImage(const QImage &image);
    void setBackgroundColor(const QString &colour);
    void closeTip() {}

    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    QString title() const { return m_title; }

signals:
    void signalClickedTitle();
    void signalClickedChangedImageButton();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect titleRect() const;

    KivEngine::ClusterID m_clusterId;
    QString m_title;
    QImage m_image;
    QColor m_background = Qt::white;
};
