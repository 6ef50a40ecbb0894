#include "EnglishTexts.h"

#include <KivUtils/TextIds.h>

#include <QCoreApplication>
#include <QtDebug>

// The catalogue lives in this static library: its resource is registered by hand, from the
// global namespace as Q_INIT_RESOURCE requires.
static void initEnglishResource()
{
    Q_INIT_RESOURCE(english);
}

namespace {

// The one context of the catalogue.
const char Context[] = "KivChat";

} // namespace

bool EnglishTexts::loadCatalogue()
{
    initEnglishResource();
    if (!load(QStringLiteral(":/translations/kivchat_en.qm")) || isEmpty()) {
        qWarning() << "the English texts are missing";
        return false;
    }
    return true;
}

QString EnglishTexts::translate(const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    Q_UNUSED(context)
    const QString text = QTranslator::translate(Context, sourceText, disambiguation, n);
    // The host knows which id each of its texts came from: log lines name the id.
    if (sourceText && !text.isEmpty())
        KivUtils::noteTextId(sourceText, text);
    return text;
}

bool EnglishTexts::install(QCoreApplication *app)
{
    auto *texts = new EnglishTexts;
    texts->setParent(app);
    if (!texts->loadCatalogue()) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}
