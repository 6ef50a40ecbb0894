// The kit's search field: its clear button shows only over a text and empties the field.
#include <KivWidgets/KivSearchLineEdit.h>

#include <QAction>
#include <QtTest>

// The clear button is reached through the field's "clearAction". The tests cover text given at
// construction, text typed in, and the two ways of emptying the field.
class TestSearchLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void clearButtonOnlyOverAText_data();
    void clearButtonOnlyOverAText();
    void clearButtonEmptiesTheField();
    void escapeEmptiesTheField();
};

namespace {

// An action added to a line edit is associated with the field and with the button drawn for it, so
// the widget that is not the field is the button. Returns null when the action or its button is
// missing, which callers check or rely on not happening.
QWidget *clearButton(KivSearchLineEdit &field)
{
    auto *action = field.findChild<QAction *>(QStringLiteral("clearAction"));
    if (!action)
        return nullptr;
    for (QWidget *widget : action->associatedWidgets()) {
        if (widget != &field)
            return widget;
    }
    return nullptr;
}

} // namespace

void TestSearchLineEdit::clearButtonOnlyOverAText_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty") << QString() << QString() << false;
    // A text passed to the constructor involves no typing, so the button's first state must be
    // right as well.
    QTest::newRow("made with a text") << QStringLiteral("601") << QString() << true;
    QTest::newRow("typed into") << QString() << QStringLiteral("6") << true;
}

void TestSearchLineEdit::clearButtonOnlyOverAText()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(bool, shown);
    KivSearchLineEdit field(initial);
    field.resize(200, 30);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    if (!typed.isEmpty())
        QTest::keyClicks(&field, typed);
    QWidget *button = clearButton(field);
    QVERIFY(button);
    // isVisibleTo() asks whether the button would show if the field did, so the result does not
    // depend on the window's own state.
    QCOMPARE(button->isVisibleTo(&field), shown);
}

void TestSearchLineEdit::clearButtonEmptiesTheField()
{
    KivSearchLineEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QTest::keyClicks(&field, QStringLiteral("algebra"));
    // Created after the typing, so the seven changes from "algebra" are not counted and clearing
    // must give exactly one.
    QSignalSpy edited(&field, &QLineEdit::textChanged);
    field.findChild<QAction *>(QStringLiteral("clearAction"))->trigger();
    QVERIFY(field.text().isEmpty());
    QCOMPARE(edited.size(), 1);
    QVERIFY(!clearButton(field)->isVisibleTo(&field));
}

void TestSearchLineEdit::escapeEmptiesTheField()
{
    // This field is never shown; the key event is sent straight to it.
    KivSearchLineEdit field(QStringLiteral("601"));
    QTest::keyClick(&field, Qt::Key_Escape);
    QVERIFY(field.text().isEmpty());
    QVERIFY(!clearButton(field)->isVisibleTo(&field));
}

QTEST_MAIN(TestSearchLineEdit)
#include "tst_searchlineedit.moc"
