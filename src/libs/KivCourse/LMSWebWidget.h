#pragma once

#include "kivcourse_export.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class KivWebView;

// The host's web page of a course's learning system (activities, scores, the teaching plan),
// which builds its addresses from what it is given. The stand-in keeps the address it loads
// (a path of the service's web pages, as "lms/course?courseId=..."), shows it in a browser view
// under the web base (the page itself where views have the engine, its address otherwise),
// finishes each load on a later turn (loaded: over the engine, when the page has loaded) and
// keeps the scripts it was asked to run, which run in the page.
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
    // page: the address the view loads under the web base.
    void load(const QString &address, const QString &page, quint64 courseId, quint64 schoolId);

    KivWebView *m_view = nullptr;
    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
    bool m_loaded = false;
    int m_loadNumber = 0;
    QString m_address;
    QStringList m_loads;
    QStringList m_scripts;
    std::function<void()> m_loadFinished;
};
