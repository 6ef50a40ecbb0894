/*
 * Turns the newest messages of one conversation into rows and paints them one under the other
 * without a Qt item view. fillModel makes an item per row, the model owns the items, and the
 * canvas asks each one for its size and then to paint itself. The items reach back through the
 * model: data() answers what they need to know, and setData() turns a repaint request into
 * dataChanged, which the canvas listens to. Switching the conversation goes in a fixed order:
 * empty the model, fill it, measure the canvas, then scroll.
 */
#include "MessageItemsPage.h"

#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivChat/textitems/ChatMessageBlockItem.h>
#include <KivChat/mediaitems/ChatMessageFileItem.h>
#include <KivChat/mediaitems/ChatMessageImageItem.h>
#include <KivChat/textitems/ChatMessageMoreItem.h>
#include <KivChat/textitems/ChatMessageMuteItem.h>
#include <KivChat/textitems/ChatMessageSeparatorItem.h>
#include <KivChat/textitems/ChatMessageTextItem.h>
#include <KivChat/textitems/ChatMessageTimeItem.h>
#include <KivChat/textitems/ChatMessageUndoneItem.h>
#include <KivChat/textitems/ChatMessageUnsupportedItem.h>

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QCheckBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using namespace KivEngine;

namespace {

// The demo's own small factory: the item kinds built so far.
ChatMessageItem *makeItem(const ChatMsgPtr &msg, QAbstractListModel *model)
{
    // Tested before the type, so an undone message gets the undone row whatever type it carries.
    if (msg->isUndone())
        return new ChatMessageUndoneItem(msg, model);
    switch (msg->type()) {
    case ChatMsgType::Text:
        return new ChatMessageTextItem(msg, model);
    case ChatMsgType::Image:
        return new ChatMessageImageItem(msg, model);
    case ChatMsgType::File:
        return new ChatMessageFileItem(msg, model);
    case ChatMsgType::Mute:
        return new ChatMessageMuteItem(msg, model);
    // Types without a case above end here, so a row is made for every message and the caller never
    // gets null.
    default:
        return new ChatMessageUnsupportedItem(msg, model);
    }
}

// The canvas: every row at its size hint, one under the other.
class RowsCanvas : public QWidget
{
public:
    RowsCanvas(MessageItemsModel *model, QWidget *parent)
        : QWidget(parent)
        , m_model(model)
    {
        // The changed range is ignored: no row positions are stored, so the whole canvas is
        // painted again.
        connect(model, &QAbstractItemModel::dataChanged, this, [this]() { QWidget::update(); });
    }

    // Adds up the size hints at the given width. The options have height 0 because the height is
    // what is being asked. Hints of 30, 50 and 20 put the rows at 0, 30 and 80 and give 100.
    // paintEvent walks the rows the same way; the two must agree, or the last rows would be cut
    // off or followed by a gap.
    int rowsHeight(int width) const
    {
        int h = 0;
        for (int row = 0; row < m_model->rowCount(); ++row)
            h += m_model->item(row)->sizeHint(optionFor(QRect(0, h, width, 0)), m_model->index(row)).height();
        return h;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int y = 0;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            ChatMessageItem *item = m_model->item(row);
            const QModelIndex index = m_model->index(row);
            // The hint is asked first with no height, then the item paints in a rectangle of
            // exactly that height.
            const int h = item->sizeHint(optionFor(QRect(0, y, width(), 0)), index).height();
            item->paint(&painter, optionFor(QRect(0, y, width(), h)), index);
            y += h;
        }
    }

    // The width decides how high the rows are, so the height is measured again here. The minimum
    // height may cause one more resize, but at the same width the sum is the same and it settles.
    void resizeEvent(QResizeEvent *) override { setMinimumHeight(rowsHeight(width())); }

private:
    QStyleOptionViewItem optionFor(const QRect &rect) const
    {
        QStyleOptionViewItem option;
        option.initFrom(this);
        // Must follow initFrom, which sets the rectangle to that of the whole canvas.
        option.rect = rect;
        option.widget = this;
        return option;
    }

    MessageItemsModel *m_model;
};

} // namespace

// ---- MessageItemsModel ----

MessageItemsModel::MessageItemsModel(const ClusterID &cid, QObject *parent)
    : QAbstractListModel(parent)
    , m_cid(cid)
{
}

MessageItemsModel::~MessageItemsModel()
{
    qDeleteAll(m_items);
}

void MessageItemsModel::append(ChatMessageItem *item)
{
    const int row = int(m_items.size());
    // The new row's number is the size before the push, and views must hear of it before the list
    // grows.
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(item);
    endInsertRows();
}

void MessageItemsModel::reset(const ClusterID &cid)
{
    // The items are deleted and the conversation changed inside the reset, so views drop their
    // indexes and ask again only when both are in place.
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    m_cid = cid;
    endResetModel();
}

ChatMessageItem *MessageItemsModel::item(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? m_items[size_t(row)] : nullptr;
}

int MessageItemsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant MessageItemsModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which item() gives null, so the lookup may come before the
    // test.
    ChatMessageItem *row = item(index.row());
    if (!index.isValid() || !row)
        return QVariant();
    if (role == ChatItemModelRole::ItemRole)
        return QVariant::fromValue(row);
    if (role == ChatItemModelRole::ShowSenderNameRole) {
        // Names are shown for other people's messages, and not in private or questionnaire
        // conversations. A row whose item has no message answers false.
        const ChatMsgPtr &msg = row->constChatMessage();
        return m_cid.type() != ClusterType::Private && m_cid.type() != ClusterType::Questionnaire && msg
            && msg->talkerUID() != CoreEngine::instance()->myUid();
    }
    return QVariant();
}

bool MessageItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The value is not stored: this role only asks for a repaint. The base class then returns
    // false, so the result does not tell whether the request was passed on.
    if (index.isValid() && role == ChatItemModelRole::UpdateRole)
        emit dataChanged(index, index, {Qt::DisplayRole});
    return QAbstractListModel::setData(index, value, role);
}

// ---- MessageItemsPage ----

MessageItemsPage::MessageItemsPage(const ClusterID &cid, int count, bool localRows, QWidget *parent)
    : QWidget(parent)
    , m_cid(cid)
    , m_count(count)
    , m_localRows(localRows)
    , m_model(new MessageItemsModel(cid, this))
{
    // Comes before the canvas exists, which works because it touches only the model; the canvas
    // takes its height at its first resize.
    fillModel();

    auto *multiSelect = new QCheckBox(QStringLiteral("Multi-select"), this);
    m_multiSelect = multiSelect;
    connect(multiSelect, &QCheckBox::toggled, this, [this](bool on) {
        ImSignalObject::instance()->setMultiSelectingState(on);
        // The state lives outside the model, so no dataChanged comes and the repaint is asked for
        // here.
        m_canvas->update();
    });

    m_scroll = new QScrollArea(this);
    // Lets the canvas follow the width of the view, while its minimum height makes the vertical
    // scroll bar appear.
    m_scroll->setWidgetResizable(true);
    m_canvas = new RowsCanvas(m_model, m_scroll);
    m_scroll->setWidget(m_canvas);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(multiSelect);
    layout->addWidget(m_scroll);
}

void MessageItemsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scrollToNewest();
}

void MessageItemsPage::chatWith(const ClusterID &cid)
{
    m_cid = cid;
    m_model->reset(cid);
    fillModel();
    // The width has usually not changed, so no resize event would measure the new rows. The cast
    // holds because the constructor makes m_canvas a RowsCanvas.
    m_canvas->setMinimumHeight(static_cast<RowsCanvas *>(m_canvas)->rowsHeight(m_canvas->width()));
    m_canvas->update();
    scrollToNewest();
}

void MessageItemsPage::setMultiSelectVisible(bool visible)
{
    m_multiSelect->setVisible(visible);
}

void MessageItemsPage::scrollToNewest()
{
    // The newest rows in sight, as a message list opens; once the canvas has its height.
    QTimer::singleShot(0, this,
                       [this]() { m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum()); });
}

void MessageItemsPage::fillModel()
{
    auto *chat = ChatEngine::instance();
    ChatMsgs msgs;
    // The highest possible bound, so the query starts from the newest message.
    chat->queryChatMsgsBefore(m_cid, msgs, m_count, std::numeric_limits<quint64>::max());

    m_model->append(new ChatMessageMoreItem(m_model));
    // The time row shows the first message's time; an empty conversation has no such row.
    if (!msgs.empty())
        m_model->append(new ChatMessageTimeItem(int(msgs.front()->time()), m_model));
    for (const ChatMsgPtr &msg : msgs)
        m_model->append(makeItem(msg, m_model));

    if (!m_localRows)
        return;
    // Rows the sample school does not hold: the user's own message while it is sent and after
    // it failed, a notice line and a type this client does not show.
    const quint64 me = CoreEngine::instance()->myUid();
    // These messages go only into the model, not to the chat engine, so a refill makes them anew.
    auto local = [&](ChatMsgType type, const QString &content, ChatMsg::SentStatus status) {
        auto msg = std::make_shared<ChatMsg>();
        msg->setClusterID(m_cid);
        msg->setTalkerUID(me);
        msg->setType(type);
        msg->setContent(content);
        msg->setSentStatus(status);
        return msg;
    };
    m_model->append(new ChatMessageSeparatorItem(m_model));
    m_model->append(makeItem(
        local(ChatMsgType::Text, QStringLiteral("Bus seats are assigned at the gate."), ChatMsg::Sending), m_model));
    m_model->append(makeItem(
        local(ChatMsgType::Text, QStringLiteral("Remember your student card!"), ChatMsg::SendFailed), m_model));
    m_model->append(
        makeItem(local(ChatMsgType::Mute, QStringLiteral("{\"Type\":0,\"OperatorUID\":%1,\"IsMute\":true}").arg(me),
                       ChatMsg::Sent),
                 m_model));
    m_model->append(makeItem(local(ChatMsgType(99), QString(), ChatMsg::Sent), m_model));
    m_model->append(new ChatMessageBlockItem(0x3060017, m_model));
}
