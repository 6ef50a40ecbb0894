#pragma once

#include <QMetaType>

#include <tuple>
#include <vector>

namespace KivEngine {

// A lesson named by its school, course and lesson id, as the course and device engines report it.
using LessonTriple = std::tuple<quint64, quint64, quint64>;
using LessonTriples = std::vector<LessonTriple>;

} // namespace KivEngine

Q_DECLARE_METATYPE(KivEngine::LessonTriples)
