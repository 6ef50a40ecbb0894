/*
 * Shows the manager's attachment records as items in two flow areas, images and videos above,
 * other files and links below. The manager leads: its signals add, refresh, remove and clear the
 * items, and a close click only asks it to remove the record, after which its signal takes the
 * item away. Requests from the items for transform status and file infos go to the manager, while
 * preview errors go up to the owner. The item list and the two layouts must change together,
 * because the counts read the list and the area queries read the layouts.
 */
#include "notices/ClusterNoticAttachWidget.h"

#include "notices/ClusterNoticAttachFileItem.h"
#include "notices/ClusterNoticAttachImageItem.h"
#include "notices/ClusterNoticAttachManager.h"

#include <KivPluginPool/Extension.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/ICoursewareMgr.h>
#include <KivWidgets/KivFlowLayout.h>

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <functional>

namespace {

using Status = ClusterNoticAttachData::Status;

constexpr int ListSpacing = 8;
constexpr int ItemSpacing = 2;

} // namespace

ClusterNoticAttachWidget::ClusterNoticAttachWidget(ClusterNoticAttachManager *manager, QWidget *parent)
    : QWidget(parent), manager(manager)
{
    initUI();
    // Items come only from this signal; records the manager already held before the list was built
    // are not picked up here.
    connect(manager, &ClusterNoticAttachManager::attachDataAdded, this, &ClusterNoticAttachWidget::onAttachDataAdded);
    connect(manager, &ClusterNoticAttachManager::attachDataRemoved, this,
            &ClusterNoticAttachWidget::onAttachDataRemoved);
    connect(manager, &ClusterNoticAttachManager::attachDataUpdated, this,
            &ClusterNoticAttachWidget::onAttachDataUpdated);
    connect(manager, &ClusterNoticAttachManager::clearedAll, this, &ClusterNoticAttachWidget::onClearedAll);
}

ClusterNoticAttachWidget::~ClusterNoticAttachWidget() = default;

void ClusterNoticAttachWidget::initUI()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ListSpacing);
    // Fills the two members through the references; adding the widget to the column makes it a
    // child of the list.
    const auto area = [column](QWidget *&widget, KivFlowLayout *&layout) {
        widget = new QWidget;
        layout = new KivFlowLayout(widget, -1, -1, -1);
        layout->setHorizontalSpacing(ItemSpacing);
        layout->setVerticalSpacing(ItemSpacing);
        layout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(widget, 0);
    };
    area(imageArea, imageLayout);
    area(fileArea, fileLayout);
    column->addStretch(0);
    GlobalStyle::getInstance()->applyCurrentStyle(this, QStringLiteral("QWidget_TransBgAndNoneBorder"), false);
}

// An item without a record is skipped here but still counted by attachCount().
int ClusterNoticAttachWidget::countItems(const std::function<bool(const ClusterNoticAttachData &)> &test) const
{
    int count = 0;
    for (const ClusterNoticAttachItemBase *item : items) {
        const auto data = item->getFileData();
        if (data && test(*data))
            ++count;
    }
    return count;
}

int ClusterNoticAttachWidget::attachCount() const
{
    return items.size();
}

int ClusterNoticAttachWidget::imageCount() const
{
    return countItems([](const ClusterNoticAttachData &data) { return data.isImage; });
}

int ClusterNoticAttachWidget::videoCount() const
{
    return countItems([](const ClusterNoticAttachData &data) { return data.isVideo; });
}

// Links belong here too, as the limit for other files covers both: one document and two links give
// 3, while linkCount() gives 2.
int ClusterNoticAttachWidget::fileCount() const
{
    return countItems([](const ClusterNoticAttachData &data) { return !data.isImage && !data.isVideo; });
}

int ClusterNoticAttachWidget::audioCount() const
{
    // Judged by the suffix of the name alone, so an audio file is normally part of fileCount() as
    // well.
    return countItems([](const ClusterNoticAttachData &data) {
        return ClusterNoticAttachManager::isAudioType(QFileInfo(data.fileName).suffix());
    });
}

int ClusterNoticAttachWidget::linkCount() const
{
    return countItems([](const ClusterNoticAttachData &data) { return data.isLink; });
}

// Follows the order on screen, which can differ from the order of adding in the item list, since a
// new image goes in before the videos.
QList<ClusterNoticAttachItemBase *> ClusterNoticAttachWidget::itemsOf(const KivFlowLayout *layout)
{
    QList<ClusterNoticAttachItemBase *> shown;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *item = qobject_cast<ClusterNoticAttachItemBase *>(layout->itemAt(i)->widget()))
            shown << item;
    }
    return shown;
}

QList<ClusterNoticAttachItemBase *> ClusterNoticAttachWidget::imageAreaItems() const
{
    return itemsOf(imageLayout);
}

QList<ClusterNoticAttachItemBase *> ClusterNoticAttachWidget::fileAreaItems() const
{
    return itemsOf(fileLayout);
}

// Compares the shared pointers, not the contents: a copy of a record with equal fields finds no
// item.
ClusterNoticAttachItemBase *ClusterNoticAttachWidget::itemOf(const QSharedPointer<ClusterNoticAttachData> &data) const
{
    for (ClusterNoticAttachItemBase *item : items) {
        if (item->getFileData() == data)
            return item;
    }
    return nullptr;
}

void ClusterNoticAttachWidget::onAttachDataAdded(QSharedPointer<ClusterNoticAttachData> pData)
{
    if (!pData) {
        qWarning() << "notice attachment list: a null record added";
        return;
    }
    ClusterNoticAttachItemBase *item = nullptr;
    // The item class is picked once. A later update only refreshes the existing item, so a record
    // must not change its kind after it was added.
    if (pData->isImage || pData->isVideo)
        item = new ClusterNoticAttachImageItem(this);
    else
        item = new ClusterNoticAttachFileItem(this);
    // Connected before the record is set: setting it may raise requests at once.
    connect(item, &ClusterNoticAttachItemBase::clickedCloseThis, this, &ClusterNoticAttachWidget::onItemClickedCloseThis);
    connect(item, &ClusterNoticAttachItemBase::needLoopFileTransformStatus, this,
            &ClusterNoticAttachWidget::onNeedLoopFileTransformStatus);
    connect(item, &ClusterNoticAttachItemBase::needGetFileInfos, this, &ClusterNoticAttachWidget::onNeedGetFileInfos);
    connect(item, &ClusterNoticAttachItemBase::previewItem, this, &ClusterNoticAttachWidget::onPreviewImage);
    connect(item, &ClusterNoticAttachItemBase::previewItemError, this, &ClusterNoticAttachWidget::onPreviewItemError);
    item->setFileData(pData);
    item->setPopupWidget(parentWidget());
    addItem(item);
    // Listed before the signal goes out, so a receiver that reads the counts already finds the new
    // item included.
    items.append(item);
    emit noticAttachAdded();
    itemBottomRatio(item);
}

void ClusterNoticAttachWidget::addItem(ClusterNoticAttachItemBase *item)
{
    const auto data = item->getFileData();
    if (data->isImage) {
        // Images stay before the videos.
        const QList<ClusterNoticAttachItemBase *> shown = itemsOf(imageLayout);
        // Stays -1 while no video is shown. With image, image, video on screen it becomes 2, and
        // the new image pushes the video to index 3. The index is used directly in the layout, so
        // the layout must hold nothing but attachment items.
        int at = -1;
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i)->getFileData() && shown.at(i)->getFileData()->isVideo) {
                at = i;
                break;
            }
        }
        imageLayout->insertWidget(at, item);
    } else if (data->isVideo) {
        imageLayout->addWidget(item);
    } else {
        fileLayout->addWidget(item);
    }
}

void ClusterNoticAttachWidget::itemBottomRatio(ClusterNoticAttachItemBase *item)
{
    // Measured on the next turn, once the layout placed the item; the item or the list may be
    // gone by then.
    const QPointer<ClusterNoticAttachItemBase> guarded(item);
    QTimer::singleShot(0, this, [this, guarded]() {
        // A removed item lives on until its deferred deletion, and the guarded pointer is still
        // set then; the list tells whether it still belongs here.
        if (!guarded || !items.contains(guarded.data()))
            return;
        // Applies any pending layout work first, so that the height and the item's place below are
        // current.
        layout()->activate();
        const int height = geometry().height();
        if (height <= 0)
            return;
        // The ratio is the item's lower edge within the list: a bottom at 300 in a list 600 high
        // gives 0.5.
        const QPoint bottom = guarded->mapTo(this, guarded->rect().bottomRight());
        emit signalSeekScrollValue(double(bottom.y()) / height);
    });
}

void ClusterNoticAttachWidget::onItemClickedCloseThis()
{
    // sender() is set only while an item's signal is being delivered, so this slot must not be
    // called directly.
    auto *item = qobject_cast<ClusterNoticAttachItemBase *>(sender());
    if (!item || !item->getFileData() || item->getFileData()->fetchMode == 1)
        return;
    manager->removeAttachData(item->getFileData());
}

void ClusterNoticAttachWidget::onAttachDataRemoved(QSharedPointer<ClusterNoticAttachData> pData)
{
    if (!pData)
        return;
    removeItem(itemOf(pData));
}

void ClusterNoticAttachWidget::removeItem(ClusterNoticAttachItemBase *item)
{
    // removeOne() makes a second removal of the same item harmless, as the deletion is scheduled
    // only once.
    if (item && items.removeOne(item)) {
        // Out of its area now, so the areas hold what the list holds; deleted on the next turn.
        imageLayout->removeWidget(item);
        // An item sits in one area only; removing a widget from a layout that does not hold it
        // does nothing, so its kind need not be checked.
        fileLayout->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    // Sent after the list has changed, and also when no item matched the record.
    emit noticAttachDeleted();
}

void ClusterNoticAttachWidget::onAttachDataUpdated(QSharedPointer<ClusterNoticAttachData> pData)
{
    if (ClusterNoticAttachItemBase *item = itemOf(pData)) {
        item->processItemData();
        item->update();
    }
}

void ClusterNoticAttachWidget::onClearedAll()
{
    for (ClusterNoticAttachItemBase *item : qAsConst(items)) {
        imageLayout->removeWidget(item);
        fileLayout->removeWidget(item);
        // Without a parent the item is no longer freed together with the list; the deleteLater()
        // below does it.
        item->setParent(nullptr);
        item->hide();
        item->deleteLater();
    }
    // Emptied only after the loop, which walks this same list. Unlike a single removal, clearing
    // emits no noticAttachDeleted().
    items.clear();
    imageArea->updateGeometry();
    fileArea->updateGeometry();
    updateGeometry();
}

void ClusterNoticAttachWidget::onNeedLoopFileTransformStatus()
{
    manager->loopUpdateTransformStatus();
}

void ClusterNoticAttachWidget::onNeedGetFileInfos()
{
    manager->getFileInfosLater();
}

void ClusterNoticAttachWidget::onPreviewItemError(QSharedPointer<ClusterNoticAttachData> data, QString text,
                                                  bool isToast)
{
    Q_UNUSED(data)
    emit previewItemError(text, isToast);
}

void ClusterNoticAttachWidget::onPreviewImage(QSharedPointer<ClusterNoticAttachData> data)
{
    if (!data || !data->isImage)
        return;
    QList<QPair<quint64, QString>> images;
    int index = -1;
    for (const auto &record : manager->getAllAttachData()) {
        // Only settled images with no moderation state and no deletion mark can be paged through
        // in the viewer.
        if (!record || !record->isImage || record->status != Status::Settled || record->moderationState || record->isDel)
            continue;
        // The index counts the kept images, not the records: with A, an unsettled B and C, a click
        // on C gives the list A, C and index 1.
        if (record == data)
            index = images.size();
        images.append({record->originId, record->fileName});
    }
    // The clicked image was itself filtered out, so there is no position to open the viewer at.
    if (index < 0)
        return;
    if (ICoursewareMgr *courseware = findPoolObject<ICoursewareMgr>())
        courseware->previewNoticeImages(images, index, window());
    else
        qInfo() << "notice attachment list: no image viewer for" << images.size() << "images";
}
