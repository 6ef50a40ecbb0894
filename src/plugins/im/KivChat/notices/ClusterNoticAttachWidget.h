#pragma once

#include "kivchat_export.h"

#include "notices/ClusterNoticAttachData.h"

#include <QList>
#include <QSharedPointer>
#include <QWidget>

#include <functional>

class ClusterNoticAttachItemBase;
class ClusterNoticAttachManager;
class KivFlowLayout;

// The attachments of one notice as items in two flowing areas, images before videos above and
// every other file below, mirroring the manager's list through its four signals. A close
// click removes an editable record from the manager (which then removes the item); the items'
// requests become the manager's polls and infos; a click on a settled image opens the viewer
// over every previewable image.
class KIVCHAT_EXPORT ClusterNoticAttachWidget : public QWidget
{
    Q_OBJECT
public:
    ClusterNoticAttachWidget(ClusterNoticAttachManager *manager, QWidget *parent);
    ~ClusterNoticAttachWidget() override;

    int attachCount() const;
    int imageCount() const;
    int videoCount() const;
    // Documents, audio files and links.
    int fileCount() const;
    int audioCount() const;
    int linkCount() const;

    // The items in the order of adding, and the two areas' items in display order.
    QList<ClusterNoticAttachItemBase *> attachItems() const { return items; }
    QList<ClusterNoticAttachItemBase *> imageAreaItems() const;
    QList<ClusterNoticAttachItemBase *> fileAreaItems() const;

signals:
    void noticAttachAdded();
    void noticAttachDeleted();
    void previewItemError(QString text, bool isToast = true);
    // The new item's bottom over the list's height, for the owner to scroll to it.
    void signalSeekScrollValue(double ratio);

private slots:
    void onItemClickedCloseThis();
    void onNeedLoopFileTransformStatus();
    void onNeedGetFileInfos();
    void onPreviewImage(QSharedPointer<ClusterNoticAttachData> data);
    void onPreviewItemError(QSharedPointer<ClusterNoticAttachData> data, QString text, bool isToast);
    void onAttachDataAdded(QSharedPointer<ClusterNoticAttachData> pData);
    void onAttachDataRemoved(QSharedPointer<ClusterNoticAttachData> pData);
    void onAttachDataUpdated(QSharedPointer<ClusterNoticAttachData> pData);
    void onClearedAll();

private:
    void initUI();
    void addItem(ClusterNoticAttachItemBase *item);
    void removeItem(ClusterNoticAttachItemBase *item);
    ClusterNoticAttachItemBase *itemOf(const QSharedPointer<ClusterNoticAttachData> &data) const;
    // Announces where the item lies once the layout placed it.
    void itemBottomRatio(ClusterNoticAttachItemBase *item);
    int countItems(const std::function<bool(const ClusterNoticAttachData &)> &test) const;
    static QList<ClusterNoticAttachItemBase *> itemsOf(const KivFlowLayout *layout);

    KivFlowLayout *imageLayout = nullptr;
    QWidget *imageArea = nullptr;
    KivFlowLayout *fileLayout = nullptr;
    QWidget *fileArea = nullptr;
    QList<ClusterNoticAttachItemBase *> items;
    ClusterNoticAttachManager *manager = nullptr;
};
