// The host's manager of frameless windows, as the plug-in's windows of their own register.
#include "EngineFixture.h"

#include <KivWidgets/FramelessManager.h>

#include <QtTest>

#include <memory>

class TestFrameless : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void keepsWindowsWhileTheyLive();
};

void TestFrameless::init()
{
    EngineFixture::reset();
}

void TestFrameless::keepsWindowsWhileTheyLive()
{
    auto *manager = FramelessManager::instance();
    auto first = std::make_unique<QWidget>();
    QWidget second;
    QVERIFY(!manager->isRegistered(first.get()));
    manager->addFramelessWidget(first.get(), 60);
    manager->addFramelessWidget(&second, 42);
    QCOMPARE(manager->titleHeight(first.get()), 60);
    QCOMPARE(manager->titleHeight(&second), 42);
    // Registering again replaces the strip.
    manager->addFramelessWidget(&second, 100);
    QCOMPARE(manager->titleHeight(&second), 100);
    // A window gone is no longer registered, even when another takes its address.
    const QWidget *gone = first.get();
    first.reset();
    QVERIFY(!manager->isRegistered(gone));
    QTest::ignoreMessage(QtWarningMsg, "frameless manager: no window to register");
    manager->addFramelessWidget(nullptr, 60);
    EngineFixture::reset();
    QVERIFY(!manager->isRegistered(&second));
}

QTEST_MAIN(TestFrameless)
#include "tst_frameless.moc"
