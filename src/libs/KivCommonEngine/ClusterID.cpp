/*
 * Turns a conversation id into text of the form type_id and back, and tells the listed types from
 * all others.
 */
#include "ClusterID.h"

#include <QStringList>

namespace KivEngine {

QString ClusterID::toString() const
{
    return QStringLiteral("%1_%2").arg(int(m_type)).arg(m_id);
}

bool ClusterID::isUnknowType() const
{
    switch (m_type) {
    case ClusterType::Course:
    case ClusterType::Private:
    case ClusterType::Group:
    case ClusterType::Assistant:
    case ClusterType::Questionnaire:
    case ClusterType::SchoolTeacher:
    case ClusterType::SingleLessonCourse:
        return false;
    case ClusterType::Invalid:
        break;
    }
    // Invalid ends here, and so does a number without an enumerator.
    return true;
}

ClusterID ClusterID::fromString(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return {};
    bool typeOk = false;
    bool idOk = false;
    const int type = parts.at(0).toInt(&typeOk);
    const quint64 id = parts.at(1).toULongLong(&idOk);
    if (!typeOk || !idOk)
        return {};
    // The type number is cast unchecked, so isUnknowType() has to judge it. "x_42" and "1_42_7"
    // have already given a default ClusterID.
    return ClusterID(id, ClusterType(type));
}

} // namespace KivEngine
