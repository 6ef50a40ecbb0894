#pragma once

#include "kivchat_export.h"

#include "messagelist/MessageRowLayout.h"
#include "messageview/RecentRows.h"

#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivWidgets/KivListView.h>

#include <QAccessible>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QVector>

#include <utility>

class ChatMsgViewModel;
class MessageStickWidget;
class SWTipWidget;
class ToolItem;

// The list view of one conversation page: the rows of ChatMsgViewModel painted by their items
// through the row delegate, older pages asked for against the top (wheel and touch) and newer
// ones at the bottom, the selected text copied, and over the rows three jump buttons, the
// sensitive-word tip and the pinned-message bar. After every scroll step each row learns whether
// it is on screen; class notices on screen are marked read and assistant messages on screen
// record that they were shown.
//
// Rows are laid out by the view itself: each keeps the height it was measured at, so a new row
// or a changed one is measured alone and the rows below it move, instead of every row being
// laid out again. GUI thread only.
class KIVCHAT_EXPORT ChatMsgView : public KivListView
{
    Q_OBJECT
public:
    explicit ChatMsgView(QWidget *parent = nullptr);
    ~ChatMsgView() override;

    void setClusterID(const KivEngine::ClusterID &id);
    // The group page's tab (GroupChatPageIndex); one-to-one and assistant pages never set it.
    void setActiveItem(int index);
    // Places the pinned bar, the tip and the top button.
    void updateToolsPosition();
    bool isNewToolVisible() const;
    void setModel(QAbstractItemModel *model) override;

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    void reset() override;

    // The floating children, for the page and for tests.
    ToolItem *topTool() const { return m_topTool; }
    ToolItem *newTool() const { return m_newTool; }
    ToolItem *mentionsTool() const { return m_mentionsTool; }
    SWTipWidget *tipWidget() const { return m_tipWidget; }
    MessageStickWidget *stickWidget() const { return m_stickWidget; }

signals:
    // An action on the pinned bar, for the page's usage record; msg is a copy of kind 109.
    void needAddTrackMessageToTop(const KivEngine::ChatMsgPtr &msg, const QString &operName);

public slots:
    void showTopTip(int numNew);
    void showNewTip(int numNew);
    void showMentionsTip(const QString &display);
    void onToolToTop();
    void onToolToNew();
    void onToolToMentions();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onSubmoduleChanged(int submoduleIndex);
    void onUpdateTopTool(int unreadCount);
    void onUpdateNewTool(int unreadCount);
    void onUpdateMentionsTool(const QString &display);
    void onCapturedSensitiveInfo(const KivEngine::ClusterID &id, int infoType);
    void onStickMessage(const KivEngine::ChatMsgPtr &msg);
    void onCloseStickWidget(const KivEngine::ChatMsgPtr &msg);
    void onClickStickWidget(const KivEngine::ChatMsgPtr &msg);
    void onMessageToTopChatMsg(const KivEngine::ChatMsgPtr &msg, bool isTop);
    void onHideStickMessage(const KivEngine::ClusterID &id);
    void onSWTipWidgetHidenThis();
    void onScrollDownProcessOver();
    void onUserGuidanceMessageAppend();

private slots:
    void onImWindowActivated();
    void onValueChanged(int value);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void verticalScrollbarValueChanged(int value) override;
    // A text selection made by a double click or a drag spans rows: they all repaint.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    // The view's own row layout.
    void paintEvent(QPaintEvent *event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    // The rows go from the layout once the model has removed them.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    // Focus and selection events name the row, which the list view's own layout cannot.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    ChatMsgViewModel *msgModel() const;
    // The chat is in front: shown, on the chat tab, in the messages module.
    bool isChatInFront() const;
    bool isOnScreen(const QModelIndex &index) const;
    int scrollBarWidth() const;

    void checkVisibleItems();
    void hideUnreadTools();
    void checkPinnedNotice();
    void requestStudentConfirmNotice(const KivEngine::ChatMsgPtr &msg);
    // Marks a notice of another member read, once, in the message and in the engine's store.
    void markNoticeRead(const KivEngine::ChatMsgPtr &msg, const QString &forwardPage, const char *logText);
    void sendNoticeConfirmation(const KivEngine::ChatMsgPtr &msg, const char *responseLogText);
    // The close the user asked for reached the engine: the host bus hears of it now.
    void closeRequestDone(const KivEngine::ClusterID &id, quint64 msgID);

    // ---- Row layout ----
    QModelIndex rowIndex(int row) const;
    // Where the viewport's top stands in the rows' own coordinates (negative above the first).
    int contentOffset() const { return verticalOffset() - m_coveredTop; }
    void ensureLayout() const;
    void layoutAllRows();
    std::vector<int> measureRows(int first, int last) const;
    // The rows on screen, [first, end).
    std::pair<int, int> rowsOnScreen() const;
    // Every row in [first, last] learns whether it is on screen.
    void tellRows(int first, int last);
    // Rows that came on screen or left it since the last step learn it.
    void tellRowsOnScreen();
    void tellRow(const QModelIndex &index, bool onScreen);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void invalidateLayout();
    // The bars over the top of the list (the pinned bar, the tip) cover this much of it; the
    // rows start below it, so that scrolling to the top uncovers the first one.
    int coveredTop() const;
    void updateCoveredTop();
    void announceRow(QAccessible::Event type, const QModelIndex &index);

    // ---- Rows measured again at a new width: those in view at once, the rest as they come ----
    // (ChatMsgViewMeasuring.cpp)
    // The first row on screen and where it stands, or the end in view: kept while rows above
    // it change height.
    struct Anchor
    {
        int row = 0;
        int y = 0;
        bool atEnd = false;
    };
    Anchor anchor() const;
    void keepAnchor(const Anchor &kept);
    void measureForWidth();
    void measureRowsOnScreen();
    void measureSomeRows();
    void scheduleMeasuring();
    // Measures the estimated rows among first to last; true when a height changed.
    bool measureEstimated(int first, int last);

    KivEngine::ClusterID m_clusterID;
    ToolItem *m_topTool = nullptr;
    ToolItem *m_newTool = nullptr;
    ToolItem *m_mentionsTool = nullptr;
    SWTipWidget *m_tipWidget = nullptr;
    MessageStickWidget *m_stickWidget = nullptr;
    bool m_wheelSkip = true;
    quint64 m_stickMsgID = 0;
    int m_submoduleIndex = -1;
    int m_activeItem = -1;
    bool m_shown = false;
    bool m_scrollPassEnabled = true;

    // The pin the user closed or removed, until the engine reports it gone.
    KivEngine::ClusterID m_closingCluster;
    quint64 m_closingMsgID = 0;

    MessageRowLayout m_rows;
    int m_coveredTop = 0; // free space above the first row, for the bars over it
    bool m_layoutValid = false;
    int m_layoutWidth = -1;
    bool m_measureScheduled = false;
    bool m_keepingAnchor = false;                // the scroll bar follows rows that changed above the screen
    QList<QPersistentModelIndex> m_rowsOnScreen; // told they are on screen
    QPersistentModelIndex m_resizedRow;            // measured at a new height by the change announced now
    RecentRows m_recentRows;                     // the rows told last, which keep their heavy parts
};
