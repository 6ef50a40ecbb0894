#pragma once

#include <QTranslator>

// Translations that show their arguments, so that a test reads which text was chosen and what
// went into it: "ID_X(%1,%2)" for an id that takes two, the bare id for one that takes none,
// "ID_X(%n)" for a plural text. Install it on the application for the test's run.
class IdTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};
