#pragma once

#include "kivcommon_export.h"

#include <QList>
#include <QObject>
#include <QString>

// The first-run guidance of a new user.
class KIVCOMMON_EXPORT UserGuidanceHelper : public QObject
{
    Q_OBJECT
public:
    static UserGuidanceHelper *getInstance();

    // Whether the guidance runs now.
    bool getNeedProcess() const { return m_needProcess; }
    // The course that the guidance made for the user (0: none) and its welcome text.
    quint64 getCourseId() const { return m_courseId; }
    QString getWelcomes() const { return m_welcomes; }
    // The programme package the guidance course belongs to.
    QString getPackageName() const { return m_packageName; }

    // Feeding the stand-in.
    void setNeedProcess(bool need) { m_needProcess = need; }
    void setGuidanceCourse(quint64 courseId, const QString &welcomes, const QString &packageName = QString())
    {
        m_courseId = courseId;
        m_welcomes = welcomes;
        m_packageName = packageName;
    }
    // The user closed the guidance widget: closedUserGuidanceWidget.
    void closeUserGuidanceWidget()
    {
        m_needProcess = false;
        emit closedUserGuidanceWidget();
    }
    // A guidance step's link in an assistant message; the helper records the steps it is given.
    struct Step
    {
        int step = 0;
        QString lmsUrl;
        quint64 courseId = 0;
    };
    void clickedNPCStep1Item(const QString &lmsUrl, quint64 courseId) { m_steps.append({1, lmsUrl, courseId}); }
    void clickedNPCStep2Item(quint64 courseId) { m_steps.append({2, QString(), courseId}); }
    void clickedNPCStep3Item(quint64 courseId) { m_steps.append({3, QString(), courseId}); }
    QList<Step> steps() const { return m_steps; }

    void reset()
    {
        m_steps.clear();
        m_needProcess = false;
        m_courseId = 0;
        m_welcomes.clear();
        m_packageName.clear();
    }

signals:
    void closedUserGuidanceWidget();

private:
    explicit UserGuidanceHelper(QObject *parent = nullptr);

    bool m_needProcess = false;
    quint64 m_courseId = 0;
    QString m_welcomes;
    QString m_packageName;
    QList<Step> m_steps;
};
