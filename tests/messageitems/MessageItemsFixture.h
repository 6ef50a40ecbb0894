#pragma once

#include <KivChat/messagelist/ChatMessageItem.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivCommonEngine/ClusterID.h>

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QStyleOptionViewItem>
#include <QTranslator>

#include "PaintRecorder.h"

#include <functional>
#include <memory>

// A class of three members and the rows the message items paint into, on the stand-in engines.
namespace MessageItemsFixture {

const KivEngine::ClusterID Group(501, KivEngine::ClusterType::Group);
constexpr quint64 Student = 2001;   // lesson identity 1: no badge
constexpr quint64 Teacher = 2002;   // lesson identity 3: badge
constexpr quint64 LongNamed = 2003; // a student with a very long name
const QString StudentName = QStringLiteral("Amara Diallo");
const QString TeacherName = QStringLiteral("Mr. Okafor");
const QString LongName = QStringLiteral("Maximiliana Theodora Alexandrina Wilhelmina von Hohenzollern-Sigmaringen");
const QColor RowBackground(QStringLiteral("#F5F5F5"));
const QColor OwnBubble(QStringLiteral("#D2F0E7"));
const QColor CanvasColour(Qt::magenta);
constexpr int Width = 600;

// Rows for the items to address, with the sender-name flag each row answers.
class RowsModel : public QAbstractListModel
{
public:
    void addRow(bool showName);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    QList<QPair<int, int>> requests; // (row, role) of every setData
    QList<QVariant> values;          // the value of every setData, in step with requests
    // The roles of the requests so far, in order.
    QList<int> roles() const;
    void clearRequests();

private:
    QList<bool> m_showName;
    QPersistentModelIndex m_pressed;
};

// A model of rows with its checker, made afresh for every test.
class Rows
{
public:
    // Resets the engines, adds the class and opens a new model.
    void start();
    void stop();
    RowsModel *model() const { return m_model.get(); }
    // A new row answering showName for the sender-name line.
    QModelIndex add(bool showName);

private:
    std::unique_ptr<RowsModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// A row with a content size of the test's choosing, and its frame rectangles in sight.
class ProbeItem : public ChatMessageItem
{
public:
    ProbeItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model, ItemType kind, const QSize &content);
    ProbeItem(QAbstractListModel *model, ItemType kind, const QSize &content);

    ItemType type() const override { return m_kind; }
    QRect bubble(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        return shapeRect(option, index);
    }
    QRect available(const QStyleOptionViewItem &option) const { return availableRect(option); }
    QRect nameStrip(const QStyleOptionViewItem &option) const { return senderNameRect(option); }
    QRect checkBox(const QStyleOptionViewItem &option) const { return checkBoxRect(option); }
    QSize quoteSize() const { return m_quoteSize; }

protected:
    void drawContent(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    QSize contentSize() const override { return m_content; }

private:
    ItemType m_kind;
    QSize m_content;
};

// Translations that show their arguments: "<id> %1 %2 %3"; the words that take none stay bare.
// Installed on the application while it lives.
class ShowArgsTranslator : public QTranslator
{
public:
    ShowArgsTranslator();
    ~ShowArgsTranslator() override;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override;
};

QStyleOptionViewItem optionFor(const QRect &rect);
QPixmap solid(const QColor &colour);
// A message of the class, id 20001.
KivEngine::ChatMsgPtr message(quint64 talker, KivEngine::ChatMsgType type, const QString &content,
                              KivEngine::ChatMsg::SentStatus status = KivEngine::ChatMsg::Sent);
// A message stored in the chat engine, for rows to quote.
KivEngine::ChatMsgPtr storedMessage(quint64 talker, const QString &text);

struct Painted
{
    QImage image;
    QStyleOptionViewItem option;
};

// The row painted at its size hint into an image that starts out magenta.
Painted paintRow(ChatMessageItem *item, const QModelIndex &index, qreal dpr = 1.0);
// What the row paints at its size hint in a row of that width, as a PaintRecorder lists it.
std::unique_ptr<PaintRecorder> record(ChatMessageItem *item, const QModelIndex &index, int width = Width);
// Bounds of the pixels of exactly that colour inside the area.
QRect colourBounds(const QImage &image, const QColor &colour, const QRect &area);
// First and last column in the area with a pixel other than the background; -1 when none.
QPair<int, int> inkColumns(const QImage &image, const QRect &area, const QColor &background);
// First and last row in the area with a pixel other than the background; -1 when none.
QPair<int, int> inkRows(const QImage &image, const QRect &area, const QColor &background);

using Factory = std::function<ChatMessageItem *(const KivEngine::ChatMsgPtr &, QAbstractListModel *)>;

struct RowKind
{
    const char *name;
    Factory make;
    ChatMessageItem::ItemType kind;
    bool flat;
    bool minor;
};

// Every row class, with the kind, flatness and minority it must answer.
const QList<RowKind> &rowKinds();

} // namespace MessageItemsFixture
