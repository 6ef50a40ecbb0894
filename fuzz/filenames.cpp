// File names as the service, its pages and peers hand them over (the unnamed body; "utf16=1" on
// a "@name" line reads the bytes as UTF-16 code units, halves of pairs and all), made safe by the
// one cleaner of every save road, then proposed by the save dialog as the notice cards and the
// web pages propose them.
//
// Beyond "no crash": the name is one entry of the save folder, at most 255 bytes of UTF-8, with
// no separator, control character, half of a pair, trailing dot or blank, no Windows device
// name, never empty nor dots alone; cleaning it again changes nothing; a name clean already is
// kept; a long one keeps its suffix when the suffix is of a sensible length.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/common/SaveAsPath.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivModal.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString Refused = QStringLiteral("/\\:*?\"<>|");

// What the cleaner leaves; its length left out when asked.
bool isClean(const QString &name, bool ofAnyLength = false)
{
    if (name.isEmpty() || (!ofAnyLength && name.toUtf8().size() > KivUtils::MaxFileNameBytes))
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.category() == QChar::Other_Control || Refused.contains(c))
            return false;
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) || name.trimmed().isEmpty())
        return false;
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    const QString upper = base.toUpper();
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (devices.contains(upper))
        return false;
    if ((upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))) && upper.size() == 4) {
        const QChar digit = upper.at(3);
        if (digit.isDigit() || digit == QChar(0x00B9) || digit == QChar(0x00B2) || digit == QChar(0x00B3))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"name"});
    const FuzzInput::Section &section = input.section("name");
    const QString name = section.present ? section.text() : input.unnamed().text();

    const QString cleaned = KivUtils::toPathEscaped(name);
    KIV_FUZZ_CHECK(isClean(cleaned));
    KIV_FUZZ_CHECK(KivUtils::toPathEscaped(cleaned) == cleaned);
    if (isClean(name))
        KIV_FUZZ_CHECK(cleaned == name);
    // Too long, clean otherwise: cut, its suffix kept.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    if (name.toUtf8().size() > KivUtils::MaxFileNameBytes && isClean(name, true) && !suffix.isEmpty()
        && suffix.toUtf8().size() <= KivUtils::MaxFileNameBytes / 2)
        KIV_FUZZ_CHECK(cleaned.endsWith(suffix));

    // The save dialog proposes it in the save folder, beside what is there.
    static QTemporaryDir folder;
    KIV_FUZZ_CHECK(folder.isValid());
    KivSettings::instance(QString())->setSaveAsFilesPath(folder.path());
    QString proposed;
    const KivModal::FileAnswer previous = KivModal::fileAnswer();
    KivModal::setFileAnswer([&proposed](const KivModal::FileRequest &request) {
        proposed = request.dir;
        return QStringList();
    });
    KIV_FUZZ_CHECK(KivChat::chooseSaveAsPath(nullptr, cleaned).isEmpty());
    KivModal::setFileAnswer(previous);
    const QFileInfo at(proposed);
    KIV_FUZZ_CHECK(QDir::cleanPath(at.absolutePath()) == QDir::cleanPath(folder.path()));
    KIV_FUZZ_CHECK(at.fileName() == cleaned);
    return 0;
}
