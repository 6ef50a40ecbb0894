#pragma once

#include "kivutils_export.h"

#include "KivNetworkTask.h"

#include <QMap>
#include <QString>
#include <QVariant>

// A POST of form fields as application/x-www-form-urlencoded.
class KIVUTILS_EXPORT KivNetworkPostUrlEncodeTask : public KivNetworkTask
{
public:
    KivNetworkPostUrlEncodeTask(const QUrl &url, const QMap<QString, QVariant> &fields);

    QMap<QString, QVariant> fields() const { return m_fields; }

    // Every key and value percent-encoded; a list repeats its key once per item, a map or hash
    // goes as compact JSON, anything else as QVariant::toString().
    static QByteArray encodeFields(const QMap<QString, QVariant> &fields);

private:
    QMap<QString, QVariant> m_fields;
};
