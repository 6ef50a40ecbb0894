#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QAbstractListModel>
#include <QList>
#include <QStyleOptionViewItem>
#include <QUrl>

#include <functional>

class ChatMessageItem;
class QAbstractItemDelegate;
class QPainter;
class QWidget;

// The world every fuzz target runs in: an application on the offscreen platform, the stand-in
// engines holding a class of three and a one-to-one chat, and a catcher for every link the
// plug-in opens, so that no input reaches the system's opener.
namespace FuzzHost {

constexpr quint64 Me = 1000;
constexpr quint64 Student = 2001;
constexpr quint64 Teacher = 2002;
const KivEngine::ClusterID Class(501, KivEngine::ClusterType::Group);
const KivEngine::ClusterID PeerChat(7001, KivEngine::ClusterType::Private);

// Makes the application once; every target's LLVMFuzzerInitialize (defined here) calls it.
// Log lines are dropped unless KIV_FUZZ_LOG is set; a fatal one still aborts, which the
// fuzzer reports.
void start();

// Empties the engines and puts the class and the chat back, so that every input starts from
// the same state whatever the one before it left.
void resetWorld();

// Runs what is posted for a few turns of the event loop (answers on a later turn, layouts).
void settle();

// Ends an input: runs what it left queued (deferred deletions, engine answers, repaints).
void finishInput();

// The links opened since the last resetWorld, whatever their scheme.
QList<QUrl> openedUrls();

// Rows for message items to address; each answers whether it shows the sender name.
class RowsModel : public QAbstractListModel
{
public:
    QModelIndex addRow(bool showName);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    QList<bool> m_showName;
};

// Sizes something painted in a list at a few widths (a narrow list, the usual ones, a wide
// one, and a high-density screen) and paints it at each into an image of the height it asked
// for (bounded; the painting still gets its whole rectangle). With a pass, only at that one of
// them (taken modulo their number): a target that paints after many of its steps.
constexpr int AllWidths = -1;
void paintAtWidths(const std::function<QSize(const QStyleOptionViewItem &)> &size,
                   const std::function<void(QPainter *, const QStyleOptionViewItem &)> &paint,
                   int pass = AllWidths);

// Every row of a model sized and painted by a delegate (paintAtWidths).
void paintRows(const QAbstractItemDelegate &delegate, const QAbstractItemModel &model, int pass = AllWidths);

// Lets the row take the answers it asked for when it was built (a sticker's download), then
// sizes and paints it at a few widths.
void sizeAndPaint(ChatMessageItem *item, const QModelIndex &index);

// Runs the event loop until done holds or timeoutMs passed, and answers done. Between turns it
// sleeps only until the next event (a millisecond at most), where QTest::qWaitFor sleeps ten
// milliseconds a turn whatever comes; deferred deletions run each turn, as there.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// Runs the event loop until every HTTP request of the host's network tasks has its answer and
// the answers' callbacks ran (or timeoutMs passed); answers whether all came.
bool waitForReplies(int timeoutMs = 10000);

// Paints the widget and its children as QWidget::grab does, into a buffer kept for the whole run
// (a new picture of a window's size for every grab was mapped and faulted in page by page).
void grab(QWidget *widget);

// Reports a broken promise of the code under test and aborts, which the fuzzer reports as a
// crash with the input that caused it.
[[noreturn]] void fail(const char *condition, const char *file, int line);

} // namespace FuzzHost

#define KIV_FUZZ_CHECK(condition) ((condition) ? void(0) : FuzzHost::fail(#condition, __FILE__, __LINE__))
