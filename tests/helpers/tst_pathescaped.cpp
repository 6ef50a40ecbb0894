// A file name the service hands over, made safe to join to a folder: whatever it holds, the
// name stays one entry of that folder.
#include "EngineFixture.h"

#include <KivUtils/KivUtils.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// The cases run toPathEscaped over three kinds of input: names with a fixed expected form, names
// too long for a file system, and names that try to leave their folder. Beyond the expected text
// they check that a second pass changes nothing, that a cut name can really be created on disk,
// and that the joined path still lies directly in its folder. The tables rest on one order:
// replace, strip the end, guard device names, then keep within the byte limit.
class TestPathEscaped : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void names_data();
    void names();
    void longNamesAreCutKeepingTheSuffix_data();
    void longNamesAreCutKeepingTheSuffix();
    void staysInItsFolder_data();
    void staysInItsFolder();
};

void TestPathEscaped::init()
{
    EngineFixture::reset();
}

void TestPathEscaped::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "report.pdf" << "report.pdf";
    QTest::newRow("blanks and other scripts kept") << "Plan de classe 7B – été.docx" << "Plan de classe 7B – été.docx";
    // Each separator becomes one "_" and the dots stay, since ".." is harmless once it is just
    // part of a longer name.
    QTest::newRow("folders") << "../../outside/plan.pdf" << ".._.._outside_plan.pdf";
    // The colon and the backslash are replaced one for one, hence two signs after the C.
    QTest::newRow("backslashes and a drive") << "C:\\Windows\\run.bat" << "C__Windows_run.bat";
    QTest::newRow("characters Windows refuses") << "a*b?c\"d<e>f|g.txt" << "a_b_c_d_e_f_g.txt";
    QTest::newRow("control characters") << QString("line\nbreak\t.txt") << "line_break_.txt";
    // Dots and blanks are stripped from the end in any mixture, not just one run of either.
    QTest::newRow("trailing dots and blanks") << "notes. . " << "notes";
    // Stripping leaves nothing here, and an empty name would mean the folder itself, so "_" takes
    // its place. The next three rows end the same way.
    QTest::newRow("dots only") << ".." << "_";
    QTest::newRow("more dots") << "....." << "_";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("blanks only") << "   " << "_";
    // The literal is split after \x7f because "b" is a hex digit and would be read as part of the
    // escape. 0x85 and 0x9B give one "_" each.
    QTest::newRow("the delete and C1 controls") << QString("a\x7f" "b") + QChar(0x85) + QChar(0x9B) + "c.txt"
                                                << "a_b__c.txt";
    // Windows opens the device, whatever the suffix and the case.
    QTest::newRow("a device") << "CON" << "_CON";
    QTest::newRow("a device with a suffix") << "nul.txt" << "_nul.txt";
    // What counts is the part before the first dot, "Aux", not "Aux.tar".
    QTest::newRow("a device with two suffixes") << "Aux.tar.gz" << "_Aux.tar.gz";
    // The blank before the dot is ignored when looking for a device but is kept in the result.
    QTest::newRow("a device before blanks") << "PRN .log" << "_PRN .log";
    QTest::newRow("a port") << "com9.pdf" << "_com9.pdf";
    QTest::newRow("a superscript port") << QString("LPT") + QChar(0x00B2) << QString("_LPT") + QChar(0x00B2);
    QTest::newRow("the console") << "CONOUT$.txt" << "_CONOUT$.txt";
    // The whole part before the dot has to match; beginning with "CON" is not enough.
    QTest::newRow("a device's name inside another") << "CONSOLE.txt" << "CONSOLE.txt";
    QTest::newRow("a port beyond nine") << "COM10.txt" << "COM10.txt";
    // A second stream of a file is named after a colon.
    QTest::newRow("a stream") << "report.pdf:zone" << "report.pdf_zone";
    QTest::newRow("a stream of its type") << "report.pdf::$DATA" << "report.pdf__$DATA";
    // Half a surrogate pair has no UTF-8 form, so it is replaced; the whole pair in the next row
    // is kept.
    QTest::newRow("a half of a pair") << QString("a") + QChar(0xD83D) + "b.txt" << "a_b.txt";
    QTest::newRow("a whole pair") << QString("a") + QChar(0xD83D) + QChar(0xDE00) + ".txt"
                                  << QString("a") + QChar(0xD83D) + QChar(0xDE00) + ".txt";
}

void TestPathEscaped::names()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    QCOMPARE(KivUtils::toPathEscaped(name), escaped);
    // Clean already: the same again.
    QCOMPARE(KivUtils::toPathEscaped(escaped), escaped);
}

void TestPathEscaped::longNamesAreCutKeepingTheSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    const QString han(120, QChar(0x4E2D));
    // One character, but two QChars and four bytes in UTF-8.
    const QString smile = QString(QChar(0xD83D)) + QChar(0xDE00);
    QTest::newRow("300 letters") << QString(300, 'a') + ".pdf" << QString(251, 'a') + ".pdf";
    QTest::newRow("255 bytes stay") << QString(251, 'b') + ".pdf" << QString(251, 'b') + ".pdf";
    // Three bytes each: 83 of them and the suffix fill 253 bytes; an 84th would not fit.
    QTest::newRow("120 characters of three bytes") << han + ".pdf" << han.left(83) + ".pdf";
    // 62 characters are 248 bytes, 252 with the suffix; a 63rd would make 256. Cutting at a plain
    // byte or QChar count could leave half a pair.
    QTest::newRow("four-byte characters are not split")
        << smile.repeated(100) + ".txt" << smile.repeated(62) + ".txt";
    QTest::newRow("no suffix") << QString(300, 'c') << QString(255, 'c');
    // The suffix alone passes the limit, so the end is simply cut: 2 + 253 = 255.
    QTest::newRow("a suffix too long to keep") << "a." + QString(300, 'x') << "a." + QString(253, 'x');
    // Cut at 255, the name would end in five blanks, so the end has to be stripped after the cut
    // as well.
    QTest::newRow("a cut that ends in blanks") << QString(250, 'd') + QString(10, ' ') + "e" << QString(250, 'd');
    // The added "_" counts too: 1 + 4 + 250 = 255. Putting it in front after the cut would give
    // 256.
    QTest::newRow("a long device name") << "nul." + QString(300, 'x') << "_nul." + QString(250, 'x');
}

void TestPathEscaped::longNamesAreCutKeepingTheSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    const QString cut = KivUtils::toPathEscaped(name);
    QCOMPARE(cut, escaped);
    // The limit is in UTF-8 bytes, so size() of the QString would be too small a measure for the
    // rows outside ASCII.
    QVERIFY(cut.toUtf8().size() <= KivUtils::MaxFileNameBytes);
    QCOMPARE(KivUtils::toPathEscaped(cut), cut);
    // The file system takes it.
    QTemporaryDir folder;
    QFile file(folder.filePath(cut));
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

void TestPathEscaped::staysInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("up and over") << "../x";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("here") << ".";
    // Decodes to "..", the first row's name, reached the way a name from a link would be.
    QTest::newRow("dots decoded from an address") << QUrl::fromPercentEncoding("%2E%2E");
    QTest::newRow("long, with folders") << QString(200, '.') + "/" + QString(300, 'x');
}

void TestPathEscaped::staysInItsFolder()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QFileInfo joined(folder.path() + QLatin1Char('/') + KivUtils::toPathEscaped(name));
    // absolutePath() leaves out the last entry, so a separator that survived in the name would
    // make the two sides differ. Cleaning both keeps mere differences of spelling out of it.
    QCOMPARE(QDir::cleanPath(joined.absolutePath()), QDir::cleanPath(folder.path()));
    QVERIFY(joined.fileName() != QLatin1String(".") && joined.fileName() != QLatin1String(".."));
}

QTEST_MAIN(TestPathEscaped)
#include "tst_pathescaped.moc"
