/*
 * Shows person cards one after another, tracking the current one through a shared weak pointer.
 * showFloatWidget records the request, closes the tracked card, then builds, places and shows the
 * new one. Cards delete themselves on close, which also clears the pointer if it still refers to
 * them.
 */
#include "PersonInfoWidget.h"

#include <KivCommonEngine/StandIn.h>
#include <KivContactsEngine/ContactsEngine.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<PersonInfoWidget> &shownCard()
{
    static QPointer<PersonInfoWidget> card;
    return card;
}

} // namespace

PersonInfoWidget::PersonInfoWidget(quint64 uid, quint64 clusterId)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , m_uid(uid)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Opening the card leaves the active window active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("personInfoCard"));
    setStyleSheet(QStringLiteral("#personInfoCard{background:#FFFFFF;border:1px solid #E5E6EB;border-radius:6px;}"));
    Q_UNUSED(clusterId) // the host's card shows the class role too; the stand-in only the name
    m_name = new QLabel(KivEngine::ContactsEngine::instance()->userDisplayName(uid), this);
    m_name->setStyleSheet(QStringLiteral("QLabel{font-size:14px;color:#232323;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_name);
    setFixedSize(240, 96);
}

QWidget *PersonInfoWidget::showFloatWidget(quint64 uid, const QPoint &position, int mode, quint64 clusterId,
                                           bool fromChat, bool fromDetach)
{
    recorder().record(QStringLiteral("showFloatWidget"), {uid, position, mode, clusterId, fromChat, fromDetach});
    // One card at a time, as the host shows them.
    if (shownCard())
        shownCard()->close();
    auto *card = new PersonInfoWidget(uid, clusterId);
    // Closing defers the deletion, so the pointer may hold the old card until this line.
    shownCard() = card;
    // BelowPoint puts the card's top left corner on the point; another mode centres it
    // horizontally. At the fixed width of 240, x 500 becomes 380.
    card->move(mode == BelowPoint ? position : position - QPoint(card->width() / 2, 0));
    card->show();
    return card;
}

void PersonInfoWidget::setEnterChatForwardPage(const QString &page)
{
    m_forwardPage = page;
    // The uid goes along so that an entry can be matched to its card.
    recorder().record(QStringLiteral("setEnterChatForwardPage"), {m_uid, page});
}

CallRecorder &PersonInfoWidget::recorder()
{
    static CallRecorder *calls = []() {
        auto *made = new CallRecorder;
        StandIn::onReset([made]() {
            made->clear();
            // Deleted directly, without waiting for the event loop; with no card this deletes
            // null, which does nothing.
            delete shownCard().data();
        });
        return made;
    }();
    return *calls;
}
