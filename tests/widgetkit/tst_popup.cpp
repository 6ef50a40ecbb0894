// The host's transient pop-up: shown over a window, gone by itself, and kept for tests.
#include "EngineFixture.h"

#include <KivWidgets/SimpleMessagePopup.h>

#include <QApplication>
#include <QtTest>

class TestPopup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void shownOverTheWindowThenGone();
    void resetForgetsAndCloses();
};

void TestPopup::init()
{
    // The count of two expected below relies on this: pop-ups recorded by an earlier test are
    // dropped.
    EngineFixture::reset();
}

void TestPopup::shownOverTheWindowThenGone()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SimpleMessagePopup::popupSimpleMessage(QStringLiteral("Saved"), &window, 50);
    // A pop-up without a window is accepted, and leaving out the time records DefaultMs.
    SimpleMessagePopup::popupSimpleMessage(QStringLiteral("Again"), nullptr);

    const QList<SimpleMessagePopup::Shown> shown = SimpleMessagePopup::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, QStringLiteral("Saved"));
    QCOMPARE(shown.at(0).parent.data(), &window);
    QCOMPARE(shown.at(0).msecs, 50);
    QCOMPARE(shown.at(1).msecs, SimpleMessagePopup::DefaultMs);
    const auto popups = window.findChildren<SimpleMessagePopup *>();
    // Both calls are recorded, but only the first pop-up was given this window, so only one is
    // found among its children.
    QCOMPARE(popups.size(), 1);
    QVERIFY(popups.first()->isVisible());
    QVERIFY(window.frameGeometry().contains(popups.first()->geometry().center()));
    // Polls until the 50 ms have passed. Hiding would not be enough, since a hidden pop-up would
    // still be found as a child.
    QTRY_VERIFY(window.findChildren<SimpleMessagePopup *>().isEmpty());
}

void TestPopup::resetForgetsAndCloses()
{
    // A minute is far longer than the test runs, so the pop-up can only vanish through the reset.
    SimpleMessagePopup::popupSimpleMessage(QStringLiteral("Saved"), nullptr, 60000);
    QCOMPARE(SimpleMessagePopup::shown().size(), 1);
    EngineFixture::reset();
    QVERIFY(SimpleMessagePopup::shown().isEmpty());
    // topLevelWidgets() lists hidden widgets too, so the pop-up must be destroyed by now.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<SimpleMessagePopup *>(widget));
}

QTEST_MAIN(TestPopup)
#include "tst_popup.moc"
