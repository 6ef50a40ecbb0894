// The keys a link's route reads out of a message's text (a shared lecture's "lid", a classroom's
// "ltKey", a user's "userSecretKey"): the value of the first field of that name that starts the
// text or follows "?" or "&" and holds at least one letter or digit, up to the first other
// character.
#include "EngineFixture.h"

#include <KivUtils/KivUtils.h>

#include <QtTest>

class TestTextKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keys_data();
    void keys();
};

void TestTextKeys::init()
{
    EngineFixture::reset();
}

void TestTextKeys::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lid");
    QTest::addColumn<QString>("ltKey");
    QTest::addColumn<QString>("userSecretKey");
    QTest::newRow("a query") << "https://kiv.example/lecture?lid=42&ltKey=Ab9&userSecretKey=zz1" << "42" << "Ab9"
                             << "zz1";
    QTest::newRow("at the start") << "lid=7 and more" << "7" << "" << "";
    QTest::newRow("after another letter") << "https://kiv.example/?paid=5&valid=6" << "" << "" << "";
    QTest::newRow("a longer name holding it") << "?altKey=1&ltKey=2" << "" << "2" << "";
    QTest::newRow("an empty field, then a full one") << "?lid=&lid=&lid=99" << "99" << "" << "";
    QTest::newRow("only the first full one") << "?lid=1&lid=2" << "1" << "" << "";
    QTest::newRow("up to a sign") << "?lid=12-34&ltKey=ab_cd" << "12" << "ab" << "";
    QTest::newRow("other scripts end it") << QString("?lid=12\u0663&ltKey=\u00e9t\u00e9") << "12" << "" << "";
    QTest::newRow("case of the name") << "?LID=3&ltkey=4&USERSECRETKEY=5" << "" << "" << "";
    QTest::newRow("a field at the very end") << "?userSecretKey=" << "" << "" << "";
    QTest::newRow("none") << "Homework is on page 12" << "" << "" << "";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestTextKeys::keys()
{
    QFETCH(QString, text);
    QFETCH(QString, lid);
    QFETCH(QString, ltKey);
    QFETCH(QString, userSecretKey);
    QCOMPARE(KivUtils::getlidFromText(text), lid);
    QCOMPARE(KivUtils::getltKeyFromText(text), ltKey);
    QCOMPARE(KivUtils::getUserSecretKeyFromText(text), userSecretKey);
}

QTEST_MAIN(TestTextKeys)
#include "tst_textkeys.moc"
