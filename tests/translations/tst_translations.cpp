/*
 * Checks that the text ids written in the C++ sources and the English Linguist sources agree. One
 * side is a regular-expression scan of the source folders, the other an XML read of the .ts files,
 * both taken from the source tree when the test runs. The lookup tests go through
 * QCoreApplication::translate() and so need the English texts that initTestCase() installs first.
 * The scan's findings are split between two tests: whole ids become data rows to look up, and
 * everything else is reported as an id in pieces.
 */
#include "EnglishTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Where the texts come from: the plug-in and the host libraries it shows texts of.
const QStringList SourceFolders = {QStringLiteral("src/plugins/im/KivChat"), QStringLiteral("src/libs")};
const QString EnglishFolder = QStringLiteral("src/apps/demo/translations/en");

// Resolves against the source root fixed at compile time, so the tests do not depend on the
// working directory. An empty argument gives the root itself, which idLiterals() uses to shorten
// the places it reports.
QString sourcePath(const QString &relative)
{
    return QDir(QStringLiteral(KIV_SOURCE_DIR)).filePath(relative);
}

// Every string literal that starts with "ID_", with the places it stands ("file:line").
QMap<QString, QStringList> idLiterals()
{
    // The capture leaves out the quotes and stops at a backslash, so a literal with an escape in
    // it does not match. The scan does not parse C++: a quoted id inside a comment counts too. A
    // bare "ID_" is also caught, for isWholeId() to refuse.
    static const QRegularExpression literal(QStringLiteral("\"(ID_[^\"\\\\\\n]*)\""));
    QMap<QString, QStringList> found;
    for (const QString &folder : SourceFolders) {
        QDirIterator files(sourcePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QString place = QDir(sourcePath(QString())).relativeFilePath(file.fileName());
            // Splitting first gives the line number for the report, as index + 1.
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                auto matches = literal.globalMatch(lines.at(i));
                while (matches.hasNext())
                    found[matches.next().captured(1)] << QStringLiteral("%1:%2").arg(place).arg(i + 1);
            }
        }
    }
    return found;
}

// Tells an id from a piece of one: "ID_max" passes, while "ID_" and "ID_Msg%1" do not. At least
// one character must follow the prefix.
bool isWholeId(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^ID_[A-Za-z0-9_]+$"));
    return id.match(text).hasMatch();
}

struct EnglishText
{
    QString text;
    bool finished = true;
    QString file;
};

// The messages of the Linguist sources, by id; ids met twice are listed in duplicates.
QMultiMap<QString, EnglishText> englishSources()
{
    // A multi map, because a plain map would overwrite the first of two messages with the same id
    // and hide the duplicate.
    QMultiMap<QString, EnglishText> texts;
    const QDir folder(sourcePath(EnglishFolder));
    for (const QString &name : folder.entryList({QStringLiteral("*.ts")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("source")) {
                // Kept until the translation element of the same message arrives, which relies on
                // source standing before translation. The context element is not read, so one id
                // under two contexts counts as a duplicate.
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                EnglishText english;
                // A finished message has no type attribute. Any value, such as "unfinished" or
                // "vanished", counts as not finished.
                english.finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
                // Plural texts hold one numerusform per form.
                english.text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                english.file = name;
                texts.insert(source, english);
            }
        }
        // An error ends the loop above, and the messages read up to it stay in the result.
        if (xml.hasError())
            qWarning() << name << "is not well-formed:" << xml.errorString();
    }
    return texts;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyTextIdHasAnEnglishText_data();
    void everyTextIdHasAnEnglishText();
    void idsAreWrittenWhole();
    void everyEnglishTextIsOnceAndFinished();
    void textsAreFoundWhateverTheContext_data();
    void textsAreFoundWhateverTheContext();
};

void TestTranslations::initTestCase()
{
    // A failure here stops the run before any test, as each lookup would only give the id back.
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
}

void TestTranslations::everyTextIdHasAnEnglishText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("places");
    const QMap<QString, QStringList> literals = idLiterals();
    // With a wrong source root the scan would find nothing, no rows would be made and the test
    // would have nothing to check. The count makes that case fail.
    QVERIFY2(literals.size() > 20, "the scan found no text ids: are the source folders right?");
    for (auto it = literals.cbegin(); it != literals.cend(); ++it) {
        // Pieces of ids have no text to look up; idsAreWrittenWhole() reports them.
        if (isWholeId(it.key()))
            QTest::newRow(qPrintable(it.key())) << it.key() << it.value().join(QStringLiteral(", "));
    }
}

void TestTranslations::everyTextIdHasAnEnglishText()
{
    QFETCH(QString, id);
    QFETCH(QString, places);
    // Nothing is lost in Latin-1, because isWholeId() let only ASCII letters, digits and
    // underscores through.
    const QByteArray source = id.toLatin1();
    // translate() returns the source text when no translator knows it, so getting the id back
    // means that the text is missing.
    const QString english = QCoreApplication::translate("KivChat", source.constData());
    QVERIFY2(english != id && !english.isEmpty(),
             qPrintable(QStringLiteral("%1 (%2) has no English text in %3").arg(id, places, EnglishFolder)));
}

void TestTranslations::idsAreWrittenWhole()
{
    // A text id put together at run time escapes the scan above: every id is written whole.
    const QMap<QString, QStringList> literals = idLiterals();
    QStringList partial;
    for (auto it = literals.cbegin(); it != literals.cend(); ++it) {
        if (!isWholeId(it.key()))
            partial << QStringLiteral("\"%1\" at %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    }
    QVERIFY2(partial.isEmpty(), qPrintable(partial.join(QStringLiteral("; "))));
}

void TestTranslations::everyEnglishTextIsOnceAndFinished()
{
    const QMultiMap<QString, EnglishText> texts = englishSources();
    QVERIFY(!texts.isEmpty());
    for (const QString &id : texts.uniqueKeys()) {
        // Holds one entry for each message with this id, over all the .ts files, so a size of 2
        // names both files in the failure.
        const QList<EnglishText> entries = texts.values(id);
        QStringList files;
        for (const EnglishText &entry : entries)
            files << entry.file;
        QVERIFY2(entries.size() == 1, qPrintable(QStringLiteral("%1 is in %2").arg(id, files.join(", "))));
        // lrelease leaves out unfinished texts.
        QVERIFY2(entries.first().finished && !entries.first().text.isEmpty(),
                 qPrintable(QStringLiteral("%1 in %2 has no finished text").arg(id, entries.first().file)));
    }
}

void TestTranslations::textsAreFoundWhateverTheContext_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("english");
    QTest::newRow("a row class's tr()") << QByteArray("ChatMessageMoreItem") << QByteArray("ID_showmore")
                                        << QStringLiteral("Show more messages");
    QTest::newRow("the plug-in's helper")
        << QByteArray("KivChat") << QByteArray("ID_MsgReply_MsgRecalled") << QStringLiteral("Message recalled");
    QTest::newRow("the widget kit") << QByteArray("KivMessageBox") << QByteArray("ID_MessageBox_Cancel")
                                    << QStringLiteral("Cancel");
    // The places come back unfilled and in the order of the English sentence, since translate()
    // does not replace %1 to %3.
    QTest::newRow("a text with places") << QByteArray("ChatMessageMuteItem")
                                        << QByteArray("ID_ChatMessageMute_SomeOneMutedSomeOne")
                                        << QStringLiteral("%3 muted %1 for %2");
    QTest::newRow("no English for an unknown id")
        << QByteArray("KivChat") << QByteArray("ID_NoSuchText") << QStringLiteral("ID_NoSuchText");
}

void TestTranslations::textsAreFoundWhateverTheContext()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, id);
    QFETCH(QString, english);
    QCOMPARE(QCoreApplication::translate(context.constData(), id.constData()), english);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
