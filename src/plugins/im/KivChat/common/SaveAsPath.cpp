/*
 * Asks the user where to save a file, starting in the remembered folder, and returns an empty
 * string, with the setting untouched, when the dialog is cancelled.
 */
#include "common/SaveAsPath.h"

#include "common/Translate.h"

#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivModal.h>

#include <QDir>
#include <QFileInfo>

namespace KivChat {

QString chooseSaveAsPath(QWidget *parent, const QString &fileName)
{
    KivSettings *settings = KivSettings::instance(QString());
    const QString folder = settings->getSaveAsFilesPath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const QString proposed = KivUtils::handleSameFileName(folder + QLatin1Char('/') + fileName, false);
    QString suffix = QFileInfo(fileName).suffix();
    // A numeric ending, as in "notes.12", is not treated as a file type: the filter shows all
    // files and nothing is appended below.
    if (KivUtils::isNumber(suffix))
        suffix.clear();
    // The all-files text takes no value: filling it would only warn.
    const QString filter = trId("ID_XFiles").arg(suffix)
        + (suffix.isEmpty() ? QStringLiteral(" (*)") : QStringLiteral(" (*.%1)").arg(suffix)) + QStringLiteral(";;")
        + trId("ID_AllFiles") + QStringLiteral(" (*)");
    const QString chosen = KivModal::getSaveFileName(parent, trId("ID_SaveFile"), proposed, filter);
    if (chosen.isEmpty())
        return QString();
    settings->setSaveAsFilesPath(chosen);
    if (suffix.isEmpty() || QFileInfo(chosen).suffix() == suffix)
        return chosen;
    // Choosing "b.txt" for a "pdf" file gives "b.txt.pdf", which the dialog never saw, so
    // same-name handling runs again.
    return KivUtils::handleSameFileName(chosen + QLatin1Char('.') + suffix, false);
}

} // namespace KivChat
