/*
 * Answers course requests from a table that callers fill in, and names the cards from the same
 * table. A request is recorded, then either queued for a later event loop turn or parked in the
 * held list until answerHeldOpenCourseRequest releases it. Both paths end in answerLater, which
 * reads the table only when its timer fires.
 */
#include "OpenCourseInfoWidget.h"

#include <KivCommonEngine/StandIn.h>

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVector>

namespace {

// The defaults serve a course missing from the table: no network error, error number 404 and no
// name.
struct Answer
{
    int networkError = 0;
    int errorNo = OpenCourseInfoWidget::UnknownCourseErrorNo;
    QString name;
};

struct HeldRequest
{
    // Weak, as the receiver may be destroyed while its request waits; answerLater then gets null
    // and drops the request.
    QPointer<QObject> receiver;
    quint64 courseId = 0;
    OpenCourseInfoWidget::OpenCourseCallback done;
};

// What the cards' library holds: the answers by course, the held requests, and a count that a
// reset bumps so that answers queued before it are dropped.
struct Catalogue
{
    QHash<quint64, Answer> answers;
    QVector<HeldRequest> held;
    bool hold = false;
    quint64 generation = 0;
};

// Made on first use and never deleted; a reset empties it in place, so references to it stay
// valid.
Catalogue &catalogue()
{
    static Catalogue *made = []() {
        auto *made = new Catalogue;
        StandIn::onReset([made]() {
            made->answers.clear();
            made->held.clear();
            made->hold = false;
            ++made->generation;
        });
        return made;
    }();
    return *made;
}

void answerLater(QObject *receiver, quint64 courseId, OpenCourseInfoWidget::OpenCourseCallback done)
{
    if (!receiver)
        return;
    const quint64 generation = catalogue().generation;
    // The receiver is the timer's context object, so destroying it before the timer fires cancels
    // the callback.
    QTimer::singleShot(0, receiver, [generation, courseId, done = std::move(done)]() {
        if (generation != catalogue().generation || !done)
            return;
        // Looked up at delivery, so an answer set after the request still counts. It is a copy,
        // which done cannot disturb by changing the table.
        const Answer answer = catalogue().answers.value(courseId);
        done(answer.networkError, answer.errorNo);
    });
}

} // namespace

OpenCourseInfoWidget *OpenCourseInfoWidget::createInnerCard(QWidget *parent)
{
    return new OpenCourseInfoWidget(parent);
}

OpenCourseInfoWidget::OpenCourseInfoWidget(QWidget *parent)
    : QWidget(parent)
    , m_nameLabel(new QLabel(this))
    , m_opButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("openCourseCard"));
    // Without this a QWidget subclass does not paint the background its style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    setMinimumSize(360, 180);
    setStyleSheet(QStringLiteral("QWidget#openCourseCard{background: #F7F8FA; border-radius: 6px;}"
                                 "QLabel{background: transparent; color: #111111; font-size: 16px;}"
                                 "QPushButton{background: #009265; color: #FFFFFF; border: none;"
                                 " border-radius: 4px; font-size: 14px; padding: 6px 24px;}"));
    // Names are shown literally, so markup in one is not rendered.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_opButton->setText(QCoreApplication::translate("OpenCourseInfoWidget", "ID_OpenCourse_Join"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_opButton, 0, Qt::AlignCenter);
}

void OpenCourseInfoWidget::requestOpenCourse(QObject *receiver, quint64 courseId, OpenCourseCallback done)
{
    recorder().record(QStringLiteral("requestOpenCourse"), {courseId});
    if (catalogue().hold) {
        catalogue().held.append(HeldRequest{receiver, courseId, std::move(done)});
        return;
    }
    answerLater(receiver, courseId, std::move(done));
}

void OpenCourseInfoWidget::popup(quint64 courseId, const QPoint &globalPos, QWidget *parent)
{
    recorder().record(QStringLiteral("popup"), {courseId, globalPos});
    auto *card = new OpenCourseInfoWidget(parent);
    card->setWindowFlags(Qt::Popup);
    // The pointer is not kept here, so the card frees itself once closed.
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->setTarget(courseId);
    card->move(globalPos);
    card->show();
}

void OpenCourseInfoWidget::setTarget(quint64 courseId)
{
    m_target = courseId;
    // Read once: a name set later shows only after another setTarget. Without a name the label
    // shows the course number, such as 42.
    const QString name = catalogue().answers.value(courseId).name;
    m_nameLabel->setText(name.isEmpty() ? QString::number(courseId) : name);
}

void OpenCourseInfoWidget::setWechatCallBackInfo(std::shared_ptr<WechatCallBackInfo> info)
{
    m_callBackInfo = std::move(info);
}

void OpenCourseInfoWidget::setOpButtonText(const QString &text)
{
    m_opButton->setText(text);
}

QString OpenCourseInfoWidget::opButtonText() const
{
    return m_opButton->text();
}

// Replaces the course's earlier answer as a whole, so leaving out the name clears one set before.
void OpenCourseInfoWidget::setOpenCourseAnswer(quint64 courseId, int networkError, int errorNo, const QString &name)
{
    catalogue().answers.insert(courseId, Answer{networkError, errorNo, name});
}

// Turning the hold off does not release requests already held; they still wait for
// answerHeldOpenCourseRequest.
void OpenCourseInfoWidget::holdOpenCourseRequests(bool hold)
{
    catalogue().hold = hold;
}

bool OpenCourseInfoWidget::answerHeldOpenCourseRequest(quint64 courseId)
{
    QVector<HeldRequest> &held = catalogue().held;
    for (int i = 0; i < held.size(); ++i) {
        if (held.at(i).courseId != courseId)
            continue;
        // Taken out before it is queued, so the next call for this course reaches the next oldest
        // request.
        HeldRequest request = held.takeAt(i);
        answerLater(request.receiver.data(), courseId, std::move(request.done));
        return true;
    }
    return false;
}

CallRecorder &OpenCourseInfoWidget::recorder()
{
    static CallRecorder *calls = []() {
        auto *made = new CallRecorder;
        StandIn::onReset([made]() { made->clear(); });
        return made;
    }();
    return *calls;
}
