#pragma once

// What the conversation rows' tests share: the people and conversations of a small school and
// ways to paint one row or the whole list.

#include "ChatListFixture.h"
#include "EngineFixture.h"
#include "IdTexts.h"
#include "PaintRecorder.h"

#include <KivChat/chatlist/ChatListModel.h>
#include <KivChat/chatlist/ChatListViewItem.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/AbstractItemViewTooltiper.h>
#include <KivWidgets/KivModal.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QVector>

#include <memory>

namespace ChatRows {

using namespace KivEngine;
namespace F = ChatListFixture;

constexpr int RowWidth = 330;
constexpr quint64 Amara = 2001; // a student, member of the class
constexpr quint64 Stranger = 4242;
inline const ClusterID Group(501, ClusterType::Group);
inline const ClusterID Peer(2001, ClusterType::Private);
inline const ClusterID OtherGroup(502, ClusterType::Group);

// The class with Amara in it, and the one-to-one conversation with her.
inline void addPeople()
{
    EngineFixture::addUser(Amara, QStringLiteral("Amara Diallo"));
    F::addClusterInfo(Group, false, false, QStringLiteral("Class 7B"), 1, Amara);
    F::addClusterInfo(Peer, false, false, QString(), 1, Amara);
}

// A conversation whose last message is given; the engine lists it.
inline SessionPtr addLastMessage(const ClusterID &id, int type, const QString &content, quint64 talker,
                                 const QString &extra = QString(), bool undone = false, quint64 msgId = 20001)
{
    Session session(id);
    session.setMsgTime(F::now() - 600);
    session.setMsgType(ChatMsgType(type));
    session.setMsgContent(content);
    session.setMsgExtra(extra);
    session.setTalkerUID(talker);
    session.setStrTalker(QStringLiteral("Carried name"));
    session.setMsgIsUndone(undone);
    session.setMsgID(msgId);
    session.setMsgLocalID(msgId == 0 ? 0 : 7);
    return ChatEngine::instance()->addSession(session);
}

inline QStyleOptionViewItem optionFor(const QRect &rect, QWidget *widget = nullptr)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    option.widget = widget;
    return option;
}

inline QModelIndex indexOf(ChatListModel *model, const ClusterID &id)
{
    return model->index(F::rowOf(model, id), 0);
}

// The size a row asks for in a list of the usual width.
inline QSize sizeOf(const ChatListViewItem &delegate, const QModelIndex &index)
{
    return delegate.sizeHint(optionFor(QRect(0, 0, RowWidth, 0)), index);
}

// Paints one row at the top of a recorder, as tall as it asks to be.
inline void paintRow(const ChatListViewItem &delegate, const QModelIndex &index, PaintRecorder &recorder,
                     int width = RowWidth, QStyle::State state = QStyle::State_Enabled)
{
    QStyleOptionViewItem option = optionFor(QRect(0, 0, width, sizeOf(delegate, index).height()));
    option.state = state;
    QPainter painter(&recorder);
    delegate.paint(&painter, option, index);
}

// The last-message line of a contact band: the texts drawn at its 12 px size, in order.
inline QString lineOf(const ChatListViewItem &delegate, const QModelIndex &index, int width = 600)
{
    PaintRecorder recorder(QSize(width, 200));
    paintRow(delegate, index, recorder, width);
    return recorder.textsAtSize(12).join(QString());
}

// The details of a lesson taught by Mr. Okafor (user 1001), as the course engine hands them out.
inline void setLessonDetails(quint64 lessonId, const QString &name, int minutes)
{
    LessonInfo details;
    details.classId = lessonId;
    details.name = name;
    details.teacherUid = 1001;
    details.teacherName = QStringLiteral("T. Okafor");
    details.lengthMinutes = minutes;
    CourseEngine::instance()->setLessonInfo(details);
}

inline QMouseEvent mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return QMouseEvent(type, QPointF(pos), button, buttons, Qt::NoModifier);
}

// The rows of the list painted one under the other, as a viewport paints them.
inline QImage paintList(const ChatListViewItem &delegate, ChatListModel *model)
{
    QVector<QStyleOptionViewItem> options;
    int top = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStyleOptionViewItem option = optionFor(QRect(0, top, RowWidth, 0));
        option.rect.setHeight(delegate.sizeHint(option, model->index(row, 0)).height());
        top += option.rect.height();
        options << option;
    }
    QImage image(RowWidth, top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < options.size(); ++row)
        delegate.paint(&painter, options.at(row), model->index(row, 0));
    return image;
}

// The base of the rows' test classes: translations that show their ids, and a delegate made
// afresh for each test over reset engines. Their initTestCase, init, cleanup and
// cleanupTestCase call setUpCase, setUp, tearDown and tearDownCase.
class RowsTest : public QObject
{
protected:
    void setUpCase() { QCoreApplication::installTranslator(&m_texts); }
    void setUp()
    {
        F::reset();
        KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English, QLocale::UnitedStates));
        m_tooltiper = std::make_unique<AbstractItemViewTooltiper>();
        m_delegate = std::make_unique<ChatListViewItem>(m_tooltiper.get());
    }
    void tearDown()
    {
        KivModal::reset();
        m_delegate.reset();
        m_tooltiper.reset();
    }
    void tearDownCase()
    {
        F::close();
        QCoreApplication::removeTranslator(&m_texts);
    }

    IdTexts m_texts;
    std::unique_ptr<AbstractItemViewTooltiper> m_tooltiper;
    std::unique_ptr<ChatListViewItem> m_delegate;
};

} // namespace ChatRows
