/*
 * Paints a row of equal cells on one push button and turns a mouse release over a cell into either
 * a help-centre signal or a pop-up. setMenuInfo fills the entries, the cells and the tooltips
 * together, so one index fits them all, and paintEvent later gives the tooltips their boxes.
 * showMenu stores the pop-up's actions in m_actions as keys to their entries, where
 * onSubMenuTriggered finds the chosen one by its sender. Both kinds of click are reported through
 * trackOfficialAccount.
 */
#include "chatpage/AssistantMenuWidget.h"

#include "common/SvgPicture.h"

#include "chatpage/AssistantMenu.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivTrack.h>
#include <KivUtils/KivUtils.h>

#include <QAction>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace KivEngine;

namespace {

constexpr int IconSize = 8;
constexpr int IconGap = 6;
constexpr int CellPadding = 10;
constexpr int SeparatorInset = 13;
// The pop-up's width without its shadow, by which it is centred over its cell.
constexpr int PopupBoxWidth = 160;
constexpr int ShadowClickMargin = 20;
// The pop-up's bottom shadow and a gap lie over the bar.
constexpr int PopupOverlap = 20 + 4;

void openInHelpCentre(const AssistantMenuWidget::Entry &entry)
{
    auto *bus = ImSignalObject::instance();
    emit bus->signalShowAssistantHelpWidget(HelpWidgetType::Home, true, entry.second, entry.first);
}

} // namespace

AssistantMenuWidget::AssistantMenuWidget(QWidget *parent)
    : QPushButton(parent)
{
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
    setFixedHeight(40);
}

void AssistantMenuWidget::setMenuInfo(MenuInfo info)
{
    // Cut before the cells are built: painting and hit-testing use a cell's index on m_menuInfo
    // too, so the lengths must agree.
    if (info.size() > size_t(MaxEntries))
        info.resize(MaxEntries);
    m_menuInfo = std::move(info);
    m_cells.clear();
    m_toolTips.clear();
    for (const auto &entry : m_menuInfo) {
        m_cells.emplace_back(entry.first.first, false);
        m_toolTips.append(entry.first.first);
    }
    update();
}

QRect AssistantMenuWidget::cellRect(int i) const
{
    const int n = int(m_cells.size());
    // Also keeps the division below from running with no cells.
    if (n == 0 || i < 0 || i >= n)
        return QRect();
    const int cell = width() / n;
    // The remainder of the division goes to every cell. With 400 px and three cells, cell is 133
    // and the spans are 0 to 133, 133 to 266 and 266 to 399, so neighbours share a column.
    return QRect(QPoint(cell * i, 0), QPoint(width() - cell * (n - i - 1) - 1, height() - 1));
}

bool AssistantMenuWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_toolTips.show(static_cast<QHelpEvent *>(event), this))
        return true;
    return QPushButton::event(event);
}

void AssistantMenuWidget::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called here, nor on move and release, so the mouse never makes the
    // button emit clicked(); mouseReleaseEvent does the work instead.
    Q_UNUSED(event)
    m_pressed = true;
    update();
}

void AssistantMenuWidget::mouseMoveEvent(QMouseEvent *event)
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].second = cellRect(int(i)).contains(event->pos());
    m_pressed = event->buttons() & Qt::LeftButton;
    update();
}

void AssistantMenuWidget::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    setCursor(Qt::PointingHandCursor);
    update();
}

void AssistantMenuWidget::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    for (auto &cell : m_cells)
        cell.second = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void AssistantMenuWidget::mouseReleaseEvent(QMouseEvent *event)
{
    int hit = -1;
    // Stops at the first match, which settles a column shared by two cells. A release outside the
    // bar leaves hit at -1 and opens nothing.
    for (int i = 0; i < cellCount() && hit < 0; ++i) {
        if (cellRect(i).contains(event->pos()))
            hit = i;
    }
    if (hit >= 0) {
        const auto &entry = m_menuInfo[size_t(hit)];
        if (entry.second.empty()) {
            openInHelpCentre(entry.first);
        } else {
            const QRect cell = cellRect(hit);
            const int shadows = AssistantMenu::ShadowMargins.left() + AssistantMenu::ShadowMargins.right();
            // Centres the box with both its side shadows. Over a 134 px cell the offset is
            // negative (134 - 160 - shadows, halved), so the pop-up starts left of the cell.
            showMenu(entry.second, cell.topLeft() + QPoint((cell.width() - PopupBoxWidth - shadows) / 2, 0));
        }
        trackOfficialAccount(entry.first.first);
    }
    m_pressed = false;
    update();
}

void AssistantMenuWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    QFont cellFont = font();
    cellFont.setPixelSize(13);
    painter.setFont(cellFont);
    // Must measure the same 13 px font the painter uses, or the elision would not match the drawn
    // text.
    const QFontMetrics metrics(cellFont);
    const int n = cellCount();
    for (int i = 0; i < n; ++i) {
        const QRect cell = cellRect(i);
        const bool hasSubEntries = !m_menuInfo[size_t(i)].second.empty();
        const int iconWidth = hasSubEntries ? IconSize : 0;
        const int gap = hasSubEntries ? IconGap : 0;
        const int share = width() / n;
        const QString &title = m_cells[size_t(i)].first;
        // With a share of 133 px, a title beside an icon gets 133 - 20 - 6 - 8 = 99 px and a plain
        // one 113 px. A title that fills its room leaves a padding of 10 on either side.
        const QString shown = metrics.elidedText(title, Qt::ElideRight, share - 2 * CellPadding - gap - iconWidth);
        const int content = gap + iconWidth + metrics.horizontalAdvance(shown);
        const int padding = (share - content) / 2;
        if (hasSubEntries)
            KivChat::renderSvg(&painter, QStringLiteral(":/chat/images/chat/assistant_menu.svg"),
                               QRectF(cell.left() + padding, (height() - IconSize) / 2, IconSize, IconSize));
        const int textLeft = cell.left() + padding + iconWidth + gap;
        // right() is the last column inside the cell, hence the + 1.
        const QRect textBox(textLeft, (height() - metrics.height()) / 2, cell.right() + 1 - padding - textLeft,
                            metrics.height());
        painter.setPen(QColor(QStringLiteral("#252B36")));
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
        // The text's box is known only once it is laid out, so the tooltip is brought up to date
        // on each paint.
        m_toolTips.update(size_t(i), textBox, title, shown != title);
        if (i + 1 < n) {
            painter.setPen(QColor(QStringLiteral("#E8E8E8")));
            painter.drawLine(cell.right(), cell.top() + SeparatorInset, cell.right(), cell.bottom() - SeparatorInset);
        }
    }
}

void AssistantMenuWidget::showMenu(const std::vector<Entry> &subEntries, const QPoint &pos)
{
    // An action of an earlier pop-up no longer finds its entry after this, and triggering it does
    // nothing.
    m_actions.clear();
    auto *menu = new AssistantMenu;
    QList<QAction *> actions;
    for (size_t i = 0; i < subEntries.size() && i < size_t(MaxSubEntries); ++i) {
        // The actions go with their pop-up.
        auto *action = new QAction(subEntries[i].first, menu);
        connect(action, &QAction::triggered, this, &AssistantMenuWidget::onSubMenuTriggered);
        m_actions.insert(action, subEntries[i]);
        actions.append(action);
    }
    menu->setMaxWidth(144);
    menu->setItemMargins(QMargins(16, 0, 16, 0));
    menu->addActions(actions);

    // The wrapper only measures the pop-up and bounds its shadow: exec shows the menu in a
    // container of its own, and the wrapper goes with the menu.
    QWidget *wrapper = menu->carpace(nullptr);
    // The wrapper has not been shown, so it must be sized to its content before its height is
    // read.
    wrapper->adjustSize();
    KivUtils::handleShadowClick(wrapper, QMargins(ShadowClickMargin, ShadowClickMargin, ShadowClickMargin,
                                                  ShadowClickMargin));
    const int wrapperHeight = wrapper->height();
    connect(menu, &QObject::destroyed, wrapper, &QObject::deleteLater);

    QPoint at = mapToGlobal(pos);
    // Places the pop-up upwards from the bar: with the cell's top at 700 and a wrapper 150 px
    // high, it starts at 700 - 150 + 24 = 574.
    at.setY(at.y() - wrapperHeight + PopupOverlap);
    menu->exec(at);
}

void AssistantMenuWidget::onSubMenuTriggered()
{
    // sender() is set only while a signal runs this slot; a plain call finds no entry and returns.
    auto *action = qobject_cast<QAction *>(sender());
    const auto found = m_actions.constFind(action);
    if (found == m_actions.constEnd())
        return;
    const Entry entry = found.value();
    trackOfficialAccount(entry.first);
    openInHelpCentre(entry);
}

void AssistantMenuWidget::trackOfficialAccount(const QString &objectName)
{
    const ClusterInfoPtr info =
        ContactsEngine::instance()->clusterInfo(ClusterID(CoreEngine::instance()->myUid(), ClusterType::Assistant), false);
    // The default name stands in both for missing cluster information and for an empty name.
    const QString name = info && !info->name.isEmpty() ? info->name : tr("ID_Assistant_DefaultName");
    KivTrack::instance()->track(QStringLiteral("ClickMenu"), {{QStringLiteral("official_account_name"), name},
                                                              {QStringLiteral("object_name"), objectName}});
}
