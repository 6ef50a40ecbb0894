#pragma once

#include "kivutils_export.h"

#include <QString>

// Which text id a shown text came from, so that a log line can name the id and never the text,
// which may hold a person's name or what the service said. The host's translator notes each
// text it gives for an id; safe from any thread.
namespace KivUtils {

// The text the translator gave for id (place holders such as %1 or %n still in it).
KIVUTILS_EXPORT void noteTextId(const char *id, const QString &text);
// The id of a text: a text that is an id or starts with one (untranslated, as tests see them)
// names that id; a text the translator gave, its place holders filled or not, the id it came
// from; any other text gives "".
KIVUTILS_EXPORT QString textIdOf(const QString &text);

} // namespace KivUtils
