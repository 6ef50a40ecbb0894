/*
 * Drives real text rows through painting and mouse events without a list view. start() has to run
 * before add(), which hands a row to the model and paints it; stop() takes everything down. A
 * pointer event passes from press(), drag() and the like into send(), which works out the row's
 * place and calls its processEvent(); the row answers through the model's setData(), which logs
 * the request and acts on it. Positions share one coordinate system for the whole stack of rows.
 */
#include "TextRows.h"

#include <KivChat/common/ChatObjects.h>
#include <KivChat/messagelist/ChatItemModelRole.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

using namespace KivEngine;
using namespace MessageItemsFixture;

namespace TextRows {

// ---- TextRowsModel ----

TextRowsModel::~TextRowsModel()
{
    qDeleteAll(m_items);
}

void TextRowsModel::append(ChatMessageItem *item)
{
    const int row = int(m_items.size());
    // The new row's number is the old count, and the vector may grow only between begin and end,
    // since the model tester compares rowCount() before and after.
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(item);
    endInsertRows();
}

ChatMessageItem *TextRowsModel::item(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? m_items[size_t(row)] : nullptr;
}

int TextRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TextRowsModel::data(const QModelIndex &index, int role) const
{
    ChatMessageItem *row = index.isValid() ? item(index.row()) : nullptr;
    if (!row)
        return QVariant();
    switch (role) {
    case ChatItemModelRole::ItemRole:
        return QVariant::fromValue(row);
    case ChatItemModelRole::ShowSenderNameRole: {
        // A row without a message answers false, as do private and questionnaire chats and the
        // user's own messages.
        const ChatMsgPtr &msg = row->constChatMessage();
        return msg && msg->clusterID().type() != ClusterType::Private
            && msg->clusterID().type() != ClusterType::Questionnaire
            && msg->talkerUID() != CoreEngine::instance()->myUid();
    }
    case ChatItemModelRole::PressedIndexRole:
        return QVariant::fromValue(QModelIndex(m_pressed));
    case ChatItemModelRole::SelectedTextRowsRole: {
        QModelIndexList rows;
        for (int r = 0; r < rowCount(); ++r) {
            auto *text = qobject_cast<ChatMessageTextItem *>(item(r));
            if (text && text->hasSelection())
                rows << this->index(r);
        }
        return QVariant::fromValue(rows);
    }
    default:
        return QVariant();
    }
}

bool TextRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    // Logged before the role is looked at, so roles without a case below are recorded too; a
    // request with an invalid index is not.
    requests << qMakePair(index.row(), role);
    switch (role) {
    case ChatItemModelRole::UpdateRole:
        emit dataChanged(index, index, {Qt::DisplayRole});
        break;
    case ChatItemModelRole::ClearSelectionRole:
        for (ChatMessageItem *row : m_items) {
            if (auto *text = qobject_cast<ChatMessageTextItem *>(row))
                text->clearSelection();
        }
        break;
    case ChatItemModelRole::PressIndexRole:
        m_pressed = index;
        break;
    case ChatItemModelRole::ClearSelectingStateRole:
        for (ChatMessageItem *row : m_items) {
            if (auto *text = qobject_cast<ChatMessageTextItem *>(row))
                text->clearSelectingState();
        }
        break;
    default:
        break;
    }
    // The base class stores nothing and answers false, so false comes back for handled roles too.
    return QAbstractListModel::setData(index, value, role);
}

QList<int> TextRowsModel::rolesOf(int row) const
{
    QList<int> roles;
    for (const auto &request : requests) {
        if (request.first == row)
            roles << request.second;
    }
    return roles;
}

// ---- Rows ----

void TextList::start()
{
    m_class.start();
    m_model = std::make_unique<TextRowsModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get());
    m_view = std::make_unique<QWidget>();
    m_view->resize(Width, 800);
}

void TextList::stop()
{
    // The tester watches the model, so it goes first. The model then deletes the rows, which were
    // given the view as their widget, so the view outlasts them.
    m_tester.reset();
    m_model.reset();
    m_view.reset();
    m_class.stop();
}

ChatMessageTextItem *TextList::add(quint64 talker, const QString &text)
{
    ChatMsgPtr msg = message(talker, ChatMsgType::Text, text);
    // message() gives the same id each time; adding the row count keeps the ids apart: 20001 for
    // row 0, 20002 for row 1.
    msg->setMsgID(20001 + quint64(m_model->rowCount()));
    return add(msg);
}

ChatMessageTextItem *TextList::add(const ChatMsgPtr &msg)
{
    auto *item = new ChatMessageTextItem(msg, m_model.get());
    m_model->append(item);
    // Painting comes after append() because index(row) is valid only once the model counts the
    // row.
    paint(m_model->rowCount() - 1);
    return item;
}

ChatMessageTextItem *TextList::row(int row) const
{
    return qobject_cast<ChatMessageTextItem *>(m_model->item(row));
}

QStyleOptionViewItem TextList::option(int row) const
{
    int top = 0;
    for (int r = 0; r <= row; ++r) {
        // The size hint is asked with a rect of zero height, as only the width is known yet. With
        // heights 54 and 40, row 2 starts at 94.
        const int h = m_model->item(r)->sizeHint(optionFor(QRect(0, top, Width, 0)), index(r)).height();
        if (r == row) {
            QStyleOptionViewItem placed = optionFor(QRect(0, top, Width, h));
            placed.widget = m_view.get();
            return placed;
        }
        top += h;
    }
    return QStyleOptionViewItem();
}

QRect TextList::bubble(int row) const
{
    return this->row(row)->getItemSize(option(row).rect, index(row));
}

QPoint TextList::beforeChar(int row, int n) const
{
    // Must be the size the row draws in, or the measured advance drifts from the painted
    // characters. For n = 0 the point lies 15 pixels into the bubble.
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics fm(font);
    const QString text = this->row(row)->getTextString();
    const QRect b = bubble(row);
    // The text starts 15 px in and 8 px down; half a character's width in front of it.
    const int x = fm.horizontalAdvance(text.left(n));
    return QPoint(b.left() + 15 + x, b.top() + 8 + fm.height() / 2);
}

Painted TextList::paint(int row) const
{
    return paintRow(m_model->item(row), index(row));
}

bool TextList::send(QEvent::Type type, int row, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, button, buttons, Qt::NoModifier);
    return m_model->item(row)->processEvent(&event, m_model.get(), option(row), index(row));
}

bool TextList::press(int row, const QPoint &pos, Qt::MouseButton button)
{
    return send(QEvent::MouseButtonPress, row, pos, button, button);
}

bool TextList::release(int row, const QPoint &pos, Qt::MouseButton button)
{
    // Qt leaves the released button out of the buttons mask, while a press includes it.
    return send(QEvent::MouseButtonRelease, row, pos, button, Qt::NoButton);
}

bool TextList::doubleClick(int row, const QPoint &pos)
{
    return send(QEvent::MouseButtonDblClick, row, pos, Qt::LeftButton, Qt::LeftButton);
}

bool TextList::drag(int row, const QPoint &pos)
{
    // A move names no button; the held one shows only in the buttons mask, which is what tells a
    // drag from a hover.
    return send(QEvent::MouseMove, row, pos, Qt::NoButton, Qt::LeftButton);
}

bool TextList::hover(int row, const QPoint &pos)
{
    return send(QEvent::MouseMove, row, pos, Qt::NoButton, Qt::NoButton);
}

void TextList::click(int row, const QPoint &pos, Qt::MouseButton button)
{
    press(row, pos, button);
    release(row, pos, button);
}

QStringList TextList::selections() const
{
    QStringList texts;
    // Every row must be a text row here, as row(r) is null for other classes.
    for (int r = 0; r < m_model->rowCount(); ++r)
        texts << row(r)->selection().toPlainText();
    return texts;
}

QString readable(const QTextDocumentFragment &fragment)
{
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    QString out;
    KivChat::readDocument(document, [&out](const KivChat::DocumentPiece &piece) {
        switch (piece.what) {
        case KivChat::DocumentPiece::Text:
            // Line breaks inside a paragraph are stored as U+2028, which would not equal a plain
            // "\n" in a comparison.
            out += QString(piece.text).replace(QChar::LineSeparator, QLatin1Char('\n'));
            break;
        case KivChat::DocumentPiece::Emoji:
            out += QLatin1Char('<') + piece.emojiCode + QLatin1Char('>');
            break;
        case KivChat::DocumentPiece::Image:
            out += QStringLiteral("{%1}").arg(piece.kind);
            break;
        }
    });
    return out;
}

} // namespace TextRows
