#pragma once

#include "kivcourse_export.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

// The host's web page of a course's learning system (activities, scores, the teaching plan),
// which builds its addresses from what it is given. The stand-in names the address it would
// load, finishes each load on a later turn (loaded) and keeps the scripts it was asked to run.
class KIVCOURSE_EXPORT LMSWebWidget : public QWidget
{
    Q_OBJECT
public:
    LMSWebWidget(quint64 schoolId, quint64 courseId, QWidget *parent = nullptr, int theme = 0);

    void loadUrl(quint64 courseId, const QString &role, quint64 schoolId, const QString &extraQuery);
    void loadScoreUrl(quint64 courseId, const QString &role, quint64 schoolId, const QString &extraQuery);
    void loadTeachPlanUrl(quint64 courseId, quint64 schoolId);
    // The course and school of the page shown; 0 on the blank page.
    quint64 getCourseId() const { return m_courseId; }
    quint64 getSchoolId() const { return m_schoolId; }
    // Whether the last load finished.
    bool loaded() const { return m_loaded; }
    void runJs(const QString &script);
    // Run once, when the next load finishes (replacing one still waiting).
    void setCallbackWhenPageLoadFinished(std::function<void()> callback);
    void resetToBlankPage();

    // ---- What the stand-in keeps ----
    QString address() const { return m_address; }
    // Every address loaded, oldest first.
    QStringList loads() const { return m_loads; }
    QStringList scripts() const { return m_scripts; }
    // Feeding: the load state as the page reports it (a finished load runs the waiting callback).
    void setLoaded(bool loaded);

private:
    void load(const QString &address, quint64 courseId, quint64 schoolId);

    QLabel *m_label = nullptr;
    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
    bool m_loaded = false;
    int m_loadNumber = 0;
    QString m_address;
    QStringList m_loads;
    QStringList m_scripts;
    std::function<void()> m_loadFinished;
};
