#include "LMSWebWidget.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString pageAddress(const char *page, quint64 courseId, const QString &role, quint64 schoolId,
                    const QString &extraQuery)
{
    QString address = QStringLiteral("lms/%1?courseId=%2&role=%3&schoolId=%4")
                          .arg(QLatin1String(page))
                          .arg(courseId)
                          .arg(role)
                          .arg(schoolId);
    if (!extraQuery.isEmpty())
        address += QLatin1Char('&') + extraQuery;
    return address;
}

} // namespace

LMSWebWidget::LMSWebWidget(quint64 schoolId, quint64 courseId, QWidget *parent, int theme)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_schoolId(schoolId)
    , m_courseId(courseId)
{
    Q_UNUSED(theme)
    m_label->setObjectName(QStringLiteral("lmsAddress"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label, 0, Qt::AlignCenter);
}

void LMSWebWidget::loadUrl(quint64 courseId, const QString &role, quint64 schoolId, const QString &extraQuery)
{
    load(pageAddress("course", courseId, role, schoolId, extraQuery), courseId, schoolId);
}

void LMSWebWidget::loadScoreUrl(quint64 courseId, const QString &role, quint64 schoolId, const QString &extraQuery)
{
    load(pageAddress("score", courseId, role, schoolId, extraQuery), courseId, schoolId);
}

void LMSWebWidget::loadTeachPlanUrl(quint64 courseId, quint64 schoolId)
{
    load(QStringLiteral("teaching plan %1 %2").arg(courseId).arg(schoolId), courseId, schoolId);
}

void LMSWebWidget::load(const QString &address, quint64 courseId, quint64 schoolId)
{
    m_courseId = courseId;
    m_schoolId = schoolId;
    m_address = address;
    m_loads << address;
    m_label->setText(address);
    m_loaded = false;
    // The page answers on a later turn; a newer load takes the place of this one.
    const int number = ++m_loadNumber;
    QTimer::singleShot(0, this, [this, number]() {
        if (number == m_loadNumber)
            setLoaded(true);
    });
}

void LMSWebWidget::runJs(const QString &script)
{
    m_scripts << script;
}

void LMSWebWidget::setCallbackWhenPageLoadFinished(std::function<void()> callback)
{
    m_loadFinished = std::move(callback);
}

void LMSWebWidget::setLoaded(bool loaded)
{
    m_loaded = loaded;
    if (!loaded || !m_loadFinished)
        return;
    const std::function<void()> finished = std::move(m_loadFinished);
    m_loadFinished = nullptr;
    finished();
}

void LMSWebWidget::resetToBlankPage()
{
    ++m_loadNumber;
    m_courseId = 0;
    m_schoolId = 0;
    m_loaded = false;
    m_address = QStringLiteral("about:blank");
    m_label->setText(QString());
}
