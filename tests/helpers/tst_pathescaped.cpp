// A file name the service hands over, made safe to join to a folder: whatever it holds, the
// name stays one entry of that folder.
#include "EngineFixture.h"

#include <KivUtils/KivUtils.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestPathEscaped : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void names_data();
    void names();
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
    QTest::newRow("folders") << "../../outside/plan.pdf" << ".._.._outside_plan.pdf";
    QTest::newRow("backslashes and a drive") << "C:\\Windows\\run.bat" << "C__Windows_run.bat";
    QTest::newRow("characters Windows refuses") << "a*b?c\"d<e>f|g.txt" << "a_b_c_d_e_f_g.txt";
    QTest::newRow("control characters") << QString("line\nbreak\t.txt") << "line_break_.txt";
    QTest::newRow("trailing dots and blanks") << "notes. . " << "notes";
    QTest::newRow("dots only") << ".." << "_";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("blanks only") << "   " << "_";
}

void TestPathEscaped::names()
{
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    QCOMPARE(KivUtils::toPathEscaped(name), escaped);
}

void TestPathEscaped::staysInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("up and over") << "../x";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("here") << ".";
}

void TestPathEscaped::staysInItsFolder()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QFileInfo joined(folder.path() + QLatin1Char('/') + KivUtils::toPathEscaped(name));
    QCOMPARE(QDir::cleanPath(joined.absolutePath()), QDir::cleanPath(folder.path()));
    QVERIFY(joined.fileName() != QLatin1String(".") && joined.fileName() != QLatin1String(".."));
}

QTEST_MAIN(TestPathEscaped)
#include "tst_pathescaped.moc"
