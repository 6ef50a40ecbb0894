#pragma once

#include <QTranslator>

class QCoreApplication;

// The host's English for the plug-in's text ids ("ID_..."): one catalogue compiled from the
// Linguist sources in en/. Ids are unique, so a text is found whatever context the caller
// translates in (a class's tr(), KivChat::trId, the widget kit's own contexts).
class EnglishTexts : public QTranslator
{
public:
    // Loads the catalogue; false when it is missing or empty.
    bool loadCatalogue();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;

    // Loads a catalogue and installs it on the application, which keeps it; false on failure.
    static bool install(QCoreApplication *app);
};
