/*
 * Lets the user pick one preset head image out of several groups. The constructor builds the
 * scroll area and the button bar, asks CourseHeadManager for the presets and blocks the widget;
 * onCourseHeadOver() copies the usable ones into m_groups, builds one item per group and unblocks
 * it. A press in an item comes back through onClickedImageItem(), which keeps the choice as a pair
 * of indexes that getSelectedImage() later resolves. m_items and m_groups must stay in the same
 * order, since one group index serves both.
 */
#include "web/ClusterGroupImageSelectWidget.h"

#include "web/ClusterGroupImageSelectItem.h"

#include <KivCourseEngine/CourseHeadManager.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton *barButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(88, 32);
    QFont font = button->font();
    font.setPixelSize(14);
    button->setFont(font);
    return button;
}

} // namespace

ClusterGroupImageSelectWidget::ClusterGroupImageSelectWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_scrollArea);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(24, 16, 24, 16);
    barLayout->setSpacing(10);
    barLayout->addStretch();
    auto *cancel = barButton(tr("ID_Cancel"), "IM_WhiteBgBlackText_Button", bar);
    m_okButton = barButton(tr("ID_OK"), "IM_GreenBgWhiteText_Button", bar);
    // OK stays off until onClickedImageItem() gets a valid choice.
    m_okButton->setEnabled(false);
    connect(cancel, &QPushButton::clicked, this, &ClusterGroupImageSelectWidget::clickedCancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &ClusterGroupImageSelectWidget::clickedOKButton);
    barLayout->addWidget(cancel);
    barLayout->addWidget(m_okButton);
    layout->addWidget(bar);
    setFixedSize(544, 418);

    m_spinner = new WaitingSpinnerWidget(this, true, true);
    CourseHeadManager *heads = CourseHeadManager::instance();
    // Connected before the request, so that its end cannot be missed.
    connect(heads, &CourseHeadManager::signalOver, this, &ClusterGroupImageSelectWidget::onCourseHeadOver);
    heads->request();
    // The answer comes on a later turn, so the wait starts after the request.
    setEnabled(false);
    m_spinner->setText(QString(), false);
    m_spinner->start();
}

bool ClusterGroupImageSelectWidget::getSelectedImage(ClusterGroupImageInfo &out) const
{
    // Both indexes start at -1, and they are checked against the present lists because m_groups
    // may have been refilled since the choice was made.
    if (m_groupIndex < 0 || m_groupIndex >= m_groups.size() || m_imageIndex < 0
        || m_imageIndex >= m_groups.at(m_groupIndex).images.size())
        return false;
    out = m_groups.at(m_groupIndex).images.at(m_imageIndex);
    return true;
}

void ClusterGroupImageSelectWidget::onClickedImageItem(int groupIndex, int selectedIndex)
{
    m_groupIndex = groupIndex;
    m_imageIndex = selectedIndex;
    // Each item knows only its own selection, so all are cleared before the pressed one is marked
    // again; otherwise two groups could show a frame at once.
    for (ClusterGroupImageSelectItem *item : qAsConst(m_items))
        item->setSelectedIndex(-1);
    if (groupIndex >= 0 && groupIndex < m_items.size())
        m_items.at(groupIndex)->setSelectedIndex(selectedIndex);
    m_okButton->setEnabled(groupIndex != -1 && selectedIndex != -1);
}

void ClusterGroupImageSelectWidget::onCourseHeadOver()
{
    CourseHeadManager *heads = CourseHeadManager::instance();
    // If the presets are not there, the old groups stay, but the wait below still ends, so the
    // user can cancel.
    if (heads->isOver()) {
        m_groups.clear();
        for (const CourseHeadManager::CourseHeadInfo &record : heads->getDataInfoList()) {
            // Skipped records take no index: with the second of three skipped, the third becomes
            // group 1.
            if (!record.flag)
                continue;
            Group group;
            group.name = record.name;
            for (const CourseHeadManager::ImageInfo &image : record.images) {
                // The braces fill ClusterGroupImageInfo by position, second text before first;
                // both are strings, so a swap would compile unnoticed.
                if (image.flag)
                    group.images.append({image.image, image.secondText, image.firstText});
            }
            m_groups.append(group);
        }
        rebuildContent();
    }
    m_spinner->stop();
    setEnabled(true);
}

void ClusterGroupImageSelectWidget::rebuildContent()
{
    // Built without a parent because setWidget() below takes ownership and deletes the previous
    // content with its items. m_items is emptied for the same reason, as its old pointers die
    // then.
    auto *content = new QWidget;
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_items.clear();
    for (int i = 0; i < m_groups.size(); ++i) {
        auto *item = new ClusterGroupImageSelectItem(content);
        item->setImages(m_groups.at(i).images);
        item->setGroupName(m_groups.at(i).name);
        // Must follow setImages(), as the height is worked out from the number of images.
        item->setFixedHeight(item->heightForImages());
        item->setGroupIndex(i);
        if (i == m_groupIndex)
            item->setSelectedIndex(m_imageIndex);
        layout->addWidget(item);
        m_items.append(item);
        connect(item, &ClusterGroupImageSelectItem::clickedImageItem, this,
                &ClusterGroupImageSelectWidget::onClickedImageItem);
    }
    // Takes up spare height, so that few groups stay together at the top.
    layout->addStretch();
    m_scrollArea->setWidget(content);
}
