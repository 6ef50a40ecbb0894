#pragma once

#include "WechatCallBackInfo.h"
#include "kivprofilecards_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// The host's card of a course's public information (name, teachers, the join button), here the
// embeddable form a page places in its layout. The stand-in names its course and keeps what it
// was given; its static request answers, on a later turn, what a test set for the course.
class KIVPROFILECARDS_EXPORT OpenCourseInfoWidget : public QWidget
{
    Q_OBJECT
public:
    // The answer for a course nobody set: not found.
    static constexpr int UnknownCourseErrorNo = 404;

    static OpenCourseInfoWidget *createInnerCard(QWidget *parent);

    // Fetches the course's public information; done gets (network error, error number) once, on
    // a later turn, (0, 1) when the course was found, and not at all once the receiver is gone.
    // Recorded as "requestOpenCourse".
    using OpenCourseCallback = std::function<void(int networkError, int errorNo)>;
    static void requestOpenCourse(QObject *receiver, quint64 courseId, OpenCourseCallback done);
    // Pops the course's information card up at a screen position, as a window of its own.
    // Recorded as "popup" (course, position).
    static void popup(quint64 courseId, const QPoint &globalPos, QWidget *parent);

    void setTarget(quint64 courseId);
    void setWechatCallBackInfo(std::shared_ptr<WechatCallBackInfo> info);
    void setOpButtonText(const QString &text);

    quint64 target() const { return m_target; }
    std::shared_ptr<WechatCallBackInfo> wechatCallBackInfo() const { return m_callBackInfo; }
    QString opButtonText() const;

    // ---- Feeding the stand-in ----
    // What requestOpenCourse answers for the course; found courses show under that name.
    static void setOpenCourseAnswer(quint64 courseId, int networkError, int errorNo, const QString &name = QString());
    // From now on requests wait until answerHeldOpenCourseRequest; false answers new ones as
    // they come again.
    static void holdOpenCourseRequests(bool hold);
    // Answers, on a later turn, the oldest held request for the course; false when none waits.
    static bool answerHeldOpenCourseRequest(quint64 courseId);
    static CallRecorder &recorder();

private:
    explicit OpenCourseInfoWidget(QWidget *parent);

    QLabel *m_nameLabel = nullptr;
    QPushButton *m_opButton = nullptr;
    quint64 m_target = 0;
    std::shared_ptr<WechatCallBackInfo> m_callBackInfo;
};
