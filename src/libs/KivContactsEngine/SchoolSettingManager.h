#pragma once

#include "kivcontactsengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QHash>
#include <QJsonObject>
#include <QObject>

namespace Org {

// Settings of the user's schools, fetched on request.
class KIVCONTACTSENGINE_EXPORT SchoolSettingManager : public QObject
{
    Q_OBJECT
public:
    static SchoolSettingManager *getInstance();

    // The school's settings as far as they are known; with refresh, asks the server again.
    QJsonObject getShoolSettingInfo(quint64 schoolId, bool refresh);
    // Whether lesson rows of the school show the number of lessons.
    bool canShowClassCount(quint64 schoolId, quint64 courseId) const;

    // Feeding the stand-in: the settings of a school arrived.
    void setSchoolSetting(quint64 schoolId, const QJsonObject &settings);
    CallRecorder &recorder() { return m_recorder; }
    void reset();

signals:
    void getSchoolSettingFinished(quint64 schoolId);

private:
    explicit SchoolSettingManager(QObject *parent = nullptr);

    QHash<quint64, QJsonObject> m_settings;
    CallRecorder m_recorder;
};

} // namespace Org
