/*
 * Drives message boxes, menus, file pickers and drags without a user, and checks what they return,
 * record, log and delete. Most tests queue answers in a ModalAnswerer; the call under test then
 * takes the next one through the KivModal hooks and leaves an Asked record, which the test
 * compares. Because those hooks and records are shared by the whole process, they are reset after
 * each test. Lifetimes are watched with QPointer, and posted deletes are delivered by hand where
 * no event loop runs.
 */
#include <KivWidgets/KivModal.h>
#include <KivWidgets/kivmessagebox>

#include "EnglishTexts.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"

#include <QAction>
#include <QCheckBox>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using Box = ThemeMessageBox<1>;
using Buttons = KivMessageBox::StandardButtons;

namespace {

// Selects one of the three static functions, so that a single test body or data column can cover
// them all.
enum class Convenience {
    Warning,
    Information,
    Question
};

// Calls the function that belongs to the value with the arguments unchanged, so any difference in
// outcome comes from the box itself. The return after the switch is reached only by a value
// outside the enum.
KivMessageBox::StandardButton run(Convenience which, QWidget *parent, const QString &title, const QString &text,
                                  Buttons buttons, KivMessageBox::StandardButton defaultButton)
{
    switch (which) {
    case Convenience::Warning:
        return Box::warning(parent, title, text, buttons, defaultButton);
    case Convenience::Information:
        return Box::information(parent, title, text, buttons, defaultButton);
    case Convenience::Question:
        return Box::question(parent, title, text, buttons, defaultButton);
    }
    return KivMessageBox::NoButton;
}

// How a test answers a box.
enum class Answer {
    ClickYes,
    ReturnNo,
    PressEnter,
    PressEscape,
    CloseControl
};

// Carries out one answer from inside the dialog hook. Only ReturnNo leaves it to the seam to
// finish the box with the returned value; the other ways finish the box here, so their -1 must not
// replace the result. The dialog has to be a KivMessageBox.
int answerBox(Answer how, QDialog *dialog)
{
    auto *box = qobject_cast<KivMessageBox *>(dialog);
    switch (how) {
    case Answer::ClickYes:
        box->button(KivMessageBox::Yes)->click();
        return -1; // ignored: the click finished the box
    case Answer::ReturnNo:
        return KivMessageBox::No;
    case Answer::PressEnter:
        // QDialog lets Return click the default button only while that button is visible, so the
        // box is shown before the key is sent.
        box->show();
        QTest::keyClick(box, Qt::Key_Return);
        return -1;
    case Answer::PressEscape:
        box->show();
        QTest::keyClick(box, Qt::Key_Escape);
        return -1;
    case Answer::CloseControl:
        // QDialog turns a close into a reject only while it is visible; closing a box that was
        // never shown would not finish it.
        box->show();
        box->close();
        return -1;
    }
    return -1;
}

// Delivers the pending deleteLater() calls of every object in this thread. The event type has to
// be named, because deferred deletes are otherwise held back until control returns to an event
// loop, and a test function runs outside one.
void deleteLaterNow()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// QFETCH and addColumn need both enums as metatypes. The macro specialises a global Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Convenience)

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void convenienceBoxesAreTheSame_data();
    void convenienceBoxesAreTheSame();
    void convenienceBoxLogsThreeRecords_data();
    void convenienceBoxLogsThreeRecords();
    void logNamesTheTextIdsNeverTheWords();
    void createdBoxNeverShownLivesWithParent();
    void createdBoxDeletesItselfOnceClosed_data();
    void createdBoxDeletesItselfOnceClosed();
    void relabelledButtonIsWhatTheUserSees();
    void podCheckBoxOutlivesTheBox();
    void defaultButtonFallsBackToFirst();

    void dialogHookDecidesAndRecords();
    void answererRestoresPreviousHooks();
    void menuSeam_data();
    void menuSeam();
    void fileSeam();
    void dragSeamDeletesTheDrag();
    void logCapturesNest();
    // The non-blocking form, answered through the seam.
    void anOpenBoxAnswersOnALaterTurn_data();
    void anOpenBoxAnswersOnALaterTurn();
};

// QTest calls this after every test function and every data row, also after a failed one, so a
// hook or record left by an early return does not reach the next test.
void TestMessageBox::cleanup()
{
    KivModal::reset();
}

// The box offers Yes and No with No as default. Enter therefore has to give No, which tells the
// default apart from the first button, while Escape and the close control give NoButton even
// though a No button is there.
void TestMessageBox::convenienceBoxesAreTheSame_data()
{
    QTest::addColumn<Answer>("how");
    QTest::addColumn<int>("expected");

    QTest::newRow("button clicked") << Answer::ClickYes << int(KivMessageBox::Yes);
    QTest::newRow("answered") << Answer::ReturnNo << int(KivMessageBox::No);
    QTest::newRow("enter takes the default") << Answer::PressEnter << int(KivMessageBox::No);
    QTest::newRow("escape") << Answer::PressEscape << int(KivMessageBox::NoButton);
    QTest::newRow("close control") << Answer::CloseControl << int(KivMessageBox::NoButton);
}

// Runs the same answer through warning, information and question and expects equal results, equal
// records and no box left behind.
void TestMessageBox::convenienceBoxesAreTheSame()
{
    QFETCH(Answer, how);
    QFETCH(int, expected);

    QWidget parent;
    ModalAnswerer answerer;
    const QList<Convenience> all = {Convenience::Warning, Convenience::Information, Convenience::Question};
    QList<QPointer<QDialog>> boxes;
    for (Convenience which : all) {
        // The pointer is noted while the box still exists, since the static functions return only
        // the button. One answer is queued per pass, and the call to run() right after takes it.
        answerer.answerDialog([how, &boxes](QDialog *d) {
            boxes << d;
            return answerBox(how, d);
        });
        const auto result = run(which, &parent, QStringLiteral("ID_Title"), QStringLiteral("<b>ID_Text</b>"),
                                KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::No);
        QCOMPARE(int(result), expected);
    }
    // Three answers for three boxes: a remainder would mean that some box never asked the seam.
    QCOMPARE(answerer.pendingAnswers(), 0);

    const QList<KivModal::Asked> asked = answerer.asked();
    QCOMPARE(asked.size(), 3);
    for (const KivModal::Asked &a : asked) {
        QCOMPARE(a.kind, KivModal::Kind::Dialog);
        QCOMPARE(a.what, QStringLiteral("KivMessageBox"));
        QCOMPARE(a.title, QStringLiteral("ID_Title"));
        QCOMPARE(a.text, QStringLiteral("<b>ID_Text</b>"));
        // Comparing with the first record shows that the three functions offer the same buttons in
        // the same order; the labels themselves are checked once, after the loop.
        QCOMPARE(a.choices, asked.first().choices);
    }
    QCOMPARE(asked.first().choices,
             (QStringList{QStringLiteral("ID_MessageBox_Yes"), QStringLiteral("ID_MessageBox_No")}));

    // Each box was gone once its function returned.
    QCOMPARE(boxes.size(), 3);
    for (const QPointer<QDialog> &b : qAsConst(boxes))
        QVERIFY(b.isNull());
    // With a parent given, a box that was merely hidden would still be found among its children.
    QVERIFY(parent.findChildren<KivMessageBox *>().isEmpty());
}

void TestMessageBox::convenienceBoxLogsThreeRecords_data()
{
    QTest::addColumn<Convenience>("which");
    QTest::addColumn<QString>("function");

    QTest::newRow("warning") << Convenience::Warning << QStringLiteral("::warning(");
    QTest::newRow("information") << Convenience::Information << QStringLiteral("::information(");
    QTest::newRow("question") << Convenience::Question << QStringLiteral("::question(");
}

// One call gives three records with the same message: the first from the constructor, the other
// two from the static function, around the modal run.
void TestMessageBox::convenienceBoxLogsThreeRecords()
{
    QFETCH(Convenience, which);
    QFETCH(QString, function);

    ModalAnswerer answerer;
    answerer.answerDialog(KivMessageBox::Ok);
    QList<LogCapture::Record> records;
    {
        // The capture lasts only for this block, so the records are copied out before it ends and
        // the comparisons below run without it.
        LogCapture log(false);
        // The title has more after its id: from 'ID_Warn "A"' the log is expected to keep ID_Warn,
        // up to the space.
        QCOMPARE(run(which, nullptr, QStringLiteral("ID_Warn \"A\""), QStringLiteral("ID_Body"), KivMessageBox::Ok,
                     KivMessageBox::Ok),
                 KivMessageBox::Ok);
        records = log.records();
    }

    QCOMPARE(records.size(), 3);
    for (const LogCapture::Record &r : qAsConst(records)) {
        QCOMPARE(r.type, QtInfoMsg);
        // The texts by their ids: an untranslated text starts with its id.
        QCOMPARE(r.message, QStringLiteral("message box, title: ID_Warn, text: ID_Body"));
        // The records have to name the header as their place, since the box is a template whose
        // code lives there.
        QVERIFY2(r.file.endsWith(QLatin1String("kivmessagebox")), qPrintable(r.file));
        QVERIFY(r.line > 0);
    }
    // The function text is a full signature that includes the template parameter's name, so
    // renaming themeNumber in the header changes what is compared here.
    QVERIFY2(records[0].function.contains(QLatin1String("ThemeMessageBox<themeNumber>::ThemeMessageBox(")),
             qPrintable(records[0].function));
    for (int i : {1, 2}) {
        // For the static functions just the opening of the class name is matched, then the
        // function name from the data row, so the text between the angle brackets may vary.
        QVERIFY2(records[i].function.contains(QLatin1String("ThemeMessageBox<")), qPrintable(records[i].function));
        QVERIFY2(records[i].function.contains(function), qPrintable(records[i].function));
    }
    // Before and after the modal run.
    QVERIFY(records[1].line < records[2].line);
}

// With a real translator installed, the box is handed finished words. The log still has to give
// the ids for translated texts, and only a length for a text that no translator produced.
void TestMessageBox::logNamesTheTextIdsNeverTheWords()
{
    EnglishTexts english;
    QVERIFY(english.loadCatalogue());
    // Must come before the translate() calls below, otherwise they would return the bare ids and
    // there would be no words to trace back.
    QCoreApplication::installTranslator(&english);
    // A question naming a member, from a text with a place holder.
    const QString title = QCoreApplication::translate("KivChat", "ID_MessageBox_Information");
    const QString question =
        QCoreApplication::translate("KivChat", "ID_MeetingClusterInfo_IFDeleteMember").arg(QStringLiteral("Amara Diallo"));
    // Makes sure that the name really is in the text; without it, its absence from the log would
    // prove nothing.
    QVERIFY(question.contains(QStringLiteral("Amara Diallo")));
    // And what the service said, which no translator gave.
    const QString serviceWords = QStringLiteral("Quota of Amara Diallo exceeded");

    ModalAnswerer answerer;
    answerer.answerDialog(KivMessageBox::Ok);
    QList<LogCapture::Record> records;
    {
        LogCapture log(false);
        // Each box logs three records, so this one fills 0 to 2 and the next one 3 to 5.
        Box::question(nullptr, title, question, KivMessageBox::Ok, KivMessageBox::Ok);
        Box::information(nullptr, title, serviceWords, KivMessageBox::Ok, KivMessageBox::Ok);
        records = log.records();
    }
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(records.size(), 6);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(records.at(i).message, QStringLiteral("message box, title: ID_MessageBox_Information, text: "
                                                       "ID_MeetingClusterInfo_IFDeleteMember"));
    for (int i = 3; i < 6; ++i)
        QCOMPARE(records.at(i).message,
                 QStringLiteral("message box, title: ID_MessageBox_Information, text: a text of 30 characters"));
}

// A created box deletes itself on close, but one that is never shown is never closed. Its parent
// is then what frees it.
void TestMessageBox::createdBoxNeverShownLivesWithParent()
{
    auto *parent = new QWidget;
    QPointer<Box> box = Box::create(parent, QStringLiteral("ID_Title"), QStringLiteral("ID_Text"));
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!box->isVisible());
    QCOMPARE(box->theme(), KivMessageBox::KivTheme);

    // Shows that create() itself has posted no delete: the box outlives a round of deferred
    // deletes and goes only with its parent.
    deleteLaterNow();
    QVERIFY(!box.isNull());

    delete parent;
    QVERIFY(box.isNull());
}

void TestMessageBox::createdBoxDeletesItselfOnceClosed_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("shown, close control") << QStringLiteral("close");
    QTest::newRow("opened, button clicked") << QStringLiteral("click");
    QTest::newRow("executed") << QStringLiteral("exec");
}

// Ends a created box in three ways and expects one finished signal and a deleted box each time.
// The queued Cancel becomes the result only in the exec row.
void TestMessageBox::createdBoxDeletesItselfOnceClosed()
{
    QFETCH(QString, how);

    QWidget parent;
    ModalAnswerer answerer;
    answerer.answerDialog(KivMessageBox::Cancel);
    QPointer<Box> box = Box::create(&parent, QStringLiteral("ID_Title"), QStringLiteral("ID_Text"),
                                    KivMessageBox::Ok | KivMessageBox::Cancel);
    QSignalSpy finished(box.data(), &QDialog::finished);

    if (how == QLatin1String("close")) {
        box->show();
        box->close();
        QCOMPARE(finished.value(0).value(0).toInt(), int(KivMessageBox::NoButton));
    } else if (how == QLatin1String("click")) {
        // The click follows in the same turn. An opened box gets its queued answer on a later
        // turn, so Ok arrives first and is the result.
        box->open();
        box->button(KivMessageBox::Ok)->click();
        QCOMPARE(finished.value(0).value(0).toInt(), int(KivMessageBox::Ok));
    } else {
        QCOMPARE(box->exec(), int(KivMessageBox::Cancel));
        // After exec() the box is already gone, without any help from deleteLaterNow(), so a
        // caller must not touch it once exec() has returned.
        QVERIFY(box.isNull());
    }
    QCOMPARE(finished.size(), 1);

    // In the close and click rows the delete is still waiting as a posted event and has to be
    // delivered before the check; in the exec row the box is gone by now.
    deleteLaterNow();
    QVERIFY(box.isNull());
}

// The record has to hold the button texts as they stand when the box runs, not the standard ones,
// and the dynamic properties set on the box as well.
void TestMessageBox::relabelledButtonIsWhatTheUserSees()
{
    ModalAnswerer answerer;
    QPointer<KivMessageBox> seen;
    QPointer<QPushButton> clicked;
    // Runs inside exec(), the last time the box can be looked at. Both pointers are kept as
    // QPointer so that the test can see them turn null afterwards.
    answerer.answerDialog([&](QDialog *d) {
        auto *box = qobject_cast<KivMessageBox *>(d);
        seen = box;
        box->button(KivMessageBox::Ok)->click();
        // Still readable after the click, because the box is deleted only when exec() ends, not by
        // the click.
        clicked = box->clickedButton();
        return -1;
    });

    auto *box = Box::create(nullptr, QStringLiteral("ID_Title"), QStringLiteral("ID_Text"),
                            KivMessageBox::Ok | KivMessageBox::Cancel, KivMessageBox::Cancel);
    box->setProperty("NotCanCloseByNembrix", true);
    box->button(KivMessageBox::Ok)->setText(QStringLiteral("ID_Notice_Recall"));
    // Asking for a button that the box does not have gives null, so callers have to check before
    // they use the result.
    QVERIFY(!box->button(KivMessageBox::Help));
    QCOMPARE(box->standardButtons(), KivMessageBox::Ok | KivMessageBox::Cancel);

    QCOMPARE(box->exec(), int(KivMessageBox::Ok));
    QVERIFY(seen.isNull());
    QVERIFY(clicked.isNull());

    // value(0) gives an empty record when nothing was asked, so the comparisons below fail cleanly
    // where first() would fail an assertion or read past the end.
    const KivModal::Asked asked = answerer.asked().value(0);
    QCOMPARE(asked.choices, (QStringList{QStringLiteral("ID_Notice_Recall"), QStringLiteral("ID_MessageBox_Cancel")}));
    QCOMPARE(asked.properties.value(QStringLiteral("NotCanCloseByNembrix")), QVariant(true));
}

// The pod is shared between caller and box. The tick has to be readable from it after the box is
// gone, while the content widget goes with the box.
void TestMessageBox::podCheckBoxOutlivesTheBox()
{
    auto pod = QSharedPointer<CustomMessageBoxPod>::create();
    auto *extra = new QLabel(QStringLiteral("ID_Extra"));
    pod->content = extra;
    pod->checkBoxText = QStringLiteral("ID_DoNotAskAgain");
    QPointer<QLabel> content = extra;

    ModalAnswerer answerer;
    answerer.answerDialog([](QDialog *d) {
        auto *check = d->findChild<QCheckBox *>();
        // The box is ticked before Yes is clicked, since the click finishes the dialog.
        check->click();
        qobject_cast<KivMessageBox *>(d)->button(KivMessageBox::Yes)->click();
        return -1;
    });
    auto *box = Box::create(nullptr, QStringLiteral("ID_Title"), QStringLiteral("ID_Text"),
                            KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::Yes, pod);
    // The box has become the parent of the label, so the test must not delete it; the pod's own
    // pointer is expected to turn null with it.
    QCOMPARE(content->parent(), static_cast<QObject *>(box));
    QCOMPARE(box->exec(), int(KivMessageBox::Yes));

    QVERIFY(pod->checked);
    QVERIFY(content.isNull());
    QVERIFY(pod->content.isNull());
}

void TestMessageBox::defaultButtonFallsBackToFirst()
{
    KivMessageBox given(nullptr, KivMessageBox::KivTheme, QString(), QStringLiteral("ID_Text"),
                        KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::No);
    QCOMPARE(given.defaultButton(), KivMessageBox::No);
    QVERIFY(given.button(KivMessageBox::No)->isDefault());
    QVERIFY(!given.button(KivMessageBox::Yes)->isDefault());

    // A default the box does not carry falls back to its first button.
    KivMessageBox foreign(nullptr, KivMessageBox::PlainTheme, QString(), QStringLiteral("ID_Text"),
                          KivMessageBox::Cancel | KivMessageBox::Ok, KivMessageBox::Help);
    // Ok counts as the first button although Cancel is written first above: combined flags keep no
    // order, so the box's own order decides.
    QCOMPARE(foreign.defaultButton(), KivMessageBox::Ok);
    QVERIFY(foreign.button(KivMessageBox::Ok)->isDefault());
    QCOMPARE(foreign.windowTitle(), QString());
}

// Uses the bare hook without a ModalAnswerer: the number it returns becomes the return value, the
// dialog's result and one finished signal.
void TestMessageBox::dialogHookDecidesAndRecords()
{
    KivModal::setDialogAnswer([](QDialog *) { return 42; });
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("ID_Plain"));
    QSignalSpy finished(&dialog, &QDialog::finished);

    QCOMPARE(KivModal::exec(&dialog), 42);
    QCOMPARE(dialog.result(), 42);
    QCOMPARE(finished.size(), 1);
    // A null dialog counts as rejected and leaves no record, which is why one record is expected
    // below after two calls. The cast picks the overload, as a bare nullptr would fit several.
    QCOMPARE(KivModal::exec(static_cast<QDialog *>(nullptr)), int(QDialog::Rejected));

    QCOMPARE(KivModal::asked().size(), 1);
    QCOMPARE(KivModal::asked().first().what, QStringLiteral("QDialog"));
    QCOMPARE(KivModal::asked().first().title, QStringLiteral("ID_Plain"));

    // Clears the hook as well as the records, which cleanup() relies on.
    KivModal::reset();
    QVERIFY(!KivModal::dialogAnswer());
    QVERIFY(KivModal::asked().isEmpty());
}

// The answerer takes over hooks that are already set and gives them back when it ends: 7 outside,
// 8 from its queue, 0 once that queue is empty, then 7 again.
void TestMessageBox::answererRestoresPreviousHooks()
{
    KivModal::setDialogAnswer([](QDialog *) { return 7; });
    {
        ModalAnswerer answerer;
        answerer.answerDialog(8);
        QDialog dialog;
        QCOMPARE(KivModal::exec(&dialog), 8);
        // Beyond the queued answers.
        QCOMPARE(KivModal::exec(&dialog), 0);
        // The answerer sets the menu hook too, although no menu answer was queued.
        QVERIFY(KivModal::menuAnswer());
    }
    QDialog dialog;
    QCOMPARE(KivModal::exec(&dialog), 7);
    // These three hooks were empty before the answerer came, so they have to be empty again and
    // not left pointing into it.
    QVERIFY(!KivModal::menuAnswer());
    QVERIFY(!KivModal::fileAnswer());
    QVERIFY(!KivModal::dragAnswer());
}

// The expected column holds the text of the chosen action, or an empty string for none. Picking
// ID_Quote finds "&ID_Quote", since the mnemonic mark does not count, and a disabled entry gives
// the same outcome as a dismissed menu.
void TestMessageBox::menuSeam_data()
{
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QString>("expected");

    QTest::newRow("enabled") << QStringLiteral("ID_Copy") << QStringLiteral("ID_Copy");
    QTest::newRow("mnemonic ignored") << QStringLiteral("ID_Quote") << QStringLiteral("&ID_Quote");
    QTest::newRow("added as it shows") << QStringLiteral("ID_Forward") << QStringLiteral("ID_Forward");
    QTest::newRow("in a submenu") << QStringLiteral("ID_SaveToDisk") << QStringLiteral("ID_SaveToDisk");
    QTest::newRow("disabled") << QStringLiteral("ID_Recall") << QString();
    QTest::newRow("dismissed") << QString() << QString();
}

void TestMessageBox::menuSeam()
{
    QFETCH(QString, pick);
    QFETCH(QString, expected);

    QMenu menu;
    menu.setTitle(QStringLiteral("ID_Message"));
    menu.addAction(QStringLiteral("ID_Copy"));
    menu.addAction(QStringLiteral("&ID_Quote"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("ID_Recall"))->setEnabled(false);
    menu.addMenu(QStringLiteral("ID_Save"))->addAction(QStringLiteral("ID_SaveToDisk"));
    // Fills the menu at the last moment, as real menus do. ID_Forward can be picked and listed
    // only if the seam emits aboutToShow before it looks at the actions.
    connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { menu.addAction(QStringLiteral("ID_Forward")); });
    QSignalSpy hidden(&menu, &QMenu::aboutToHide);
    QSignalSpy triggered(&menu, &QMenu::triggered);

    ModalAnswerer answerer;
    answerer.answerMenu(pick);
    QAction *chosen = KivModal::exec(&menu, QPoint(10, 10));

    QCOMPARE(chosen ? chosen->text() : QString(), expected);
    // Choosing has to emit triggered once, as a real click would; without a choice it stays
    // silent. The hide signal comes once in both cases.
    QCOMPARE(triggered.size(), chosen ? 1 : 0);
    QCOMPARE(hidden.size(), 1);
    const QList<KivModal::Asked> asked = answerer.asked(KivModal::Kind::Menu);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("ID_Message"));
    // The record lists the top level only: the disabled entry is in it and the submenu appears by
    // its title, but the separator and ID_SaveToDisk are missing, although the latter can be
    // picked.
    QCOMPARE(asked.first().choices,
             (QStringList{QStringLiteral("ID_Copy"), QStringLiteral("&ID_Quote"), QStringLiteral("ID_Recall"),
                          QStringLiteral("ID_Save"), QStringLiteral("ID_Forward")}));
}

// Three answers serve four calls, strictly in order. The single-file call takes the first of two
// paths, the next call gets both, and an empty list means cancelled.
void TestMessageBox::fileSeam()
{
    ModalAnswerer answerer;
    answerer.answerFiles({QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")});
    answerer.answerFiles({QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")});
    answerer.answerFiles({});

    QString filter = QStringLiteral("ID_Images (*.png)");
    QCOMPARE(KivModal::getOpenFileName(nullptr, QStringLiteral("ID_Pick"), QStringLiteral("/tmp"),
                                       QStringLiteral("ID_Images (*.png);;ID_All (*)"), &filter),
             QStringLiteral("/tmp/a.png"));
    QCOMPARE(filter, QStringLiteral("ID_Images (*.png)"));
    QCOMPARE(KivModal::getOpenFileNames(), (QStringList{QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")}));
    // Cancelled, and nothing queued any more.
    QCOMPARE(KivModal::getSaveFileName(nullptr, QStringLiteral("ID_SaveAs")), QString());
    // The queue is empty by now, which has the same effect as a cancelled picker.
    QCOMPARE(KivModal::getExistingDirectory(), QString());

    const QList<KivModal::FileRequest> requests = answerer.fileRequests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].kind, KivModal::FileKind::OpenFile);
    QCOMPARE(requests[0].selectedFilter, QStringLiteral("ID_Images (*.png)"));
    QCOMPARE(requests[2].kind, KivModal::FileKind::SaveFile);
    QCOMPARE(requests[3].kind, KivModal::FileKind::ExistingDirectory);
    // The call passed no options, so this flag has to come from the default argument.
    QVERIFY(requests[3].options.testFlag(QFileDialog::ShowDirsOnly));

    const QList<KivModal::Asked> asked = answerer.asked(KivModal::Kind::File);
    QCOMPARE(asked.size(), 4);
    QCOMPARE(asked[0].what, QStringLiteral("getOpenFileName"));
    QCOMPARE(asked[0].title, QStringLiteral("ID_Pick"));
    // For file pickers, text holds the start directory and choices the filters, split at ";;" into
    // one entry each.
    QCOMPARE(asked[0].text, QStringLiteral("/tmp"));
    QCOMPARE(asked[0].choices, (QStringList{QStringLiteral("ID_Images (*.png)"), QStringLiteral("ID_All (*)")}));
    QCOMPARE(asked[2].title, QStringLiteral("ID_SaveAs"));
}

void TestMessageBox::dragSeamDeletesTheDrag()
{
    QWidget source;
    QPointer<QDrag> drag = new QDrag(&source);
    auto *data = new QMimeData;
    data->setText(QStringLiteral("row 3"));
    // The drag takes ownership of the data, so only the drag has to be tracked.
    drag->setMimeData(data);

    ModalAnswerer answerer;
    answerer.answerDrag(Qt::MoveAction);
    // The answer is Move although Copy is the default action, so the result must come from the
    // queue.
    QCOMPARE(KivModal::exec(drag.data(), Qt::CopyAction | Qt::MoveAction, Qt::CopyAction), Qt::MoveAction);

    const KivModal::Asked asked = answerer.asked().value(0);
    QCOMPARE(asked.kind, KivModal::Kind::Drag);
    // Names the class of the drag's source widget, not of the drag.
    QCOMPARE(asked.what, QStringLiteral("QWidget"));
    QCOMPARE(asked.text, QStringLiteral("row 3"));
    QVERIFY(asked.choices.contains(QStringLiteral("text/plain")));

    // The drag is deleted by a posted event, so a caller can still read it right after exec() but
    // not after returning to the event loop.
    QVERIFY(!drag.isNull());
    deleteLaterNow();
    QVERIFY(drag.isNull());
}

// Each capture sits on top of the one before. A capture made with true hands its records on to the
// outer one; one made with false keeps them to itself.
void TestMessageBox::logCapturesNest()
{
    LogCapture outer(false);
    {
        LogCapture inner(true);
        qInfo() << "inner" << 1;
        QCOMPARE(inner.records().size(), 1);
        QCOMPARE(inner.records().first().message, QStringLiteral("inner 1"));
        // The qInfo() call stands three lines up; adding or removing a line between the two breaks
        // this check.
        QCOMPARE(inner.records().first().line, __LINE__ - 3);
    }
    LogCapture quiet(false);
    qWarning("quiet");
    QCOMPARE(quiet.records(QtWarningMsg).size(), 1);
    // Only the record from inner arrived here. The warning stayed with quiet, even though outer
    // was still active.
    QCOMPARE(outer.records().size(), 1);
    QCOMPARE(outer.containing(QStringLiteral("inner")).size(), 1);
}

// The answer column is unused in the row that clicks. An answer of 0 without a click closes the
// box with no button, which listeners hear as NoButton.
void TestMessageBox::anOpenBoxAnswersOnALaterTurn_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("clickYes");
    QTest::addColumn<int>("heard");

    QTest::newRow("answered No") << int(KivMessageBox::No) << false << int(KivMessageBox::No);
    QTest::newRow("its relabelled Yes clicked") << 0 << true << int(KivMessageBox::Yes);
    QTest::newRow("closed without a button") << 0 << false << int(KivMessageBox::NoButton);
}

// open() returns before there is an answer, so the result can be heard only through buttonClicked,
// and the box must delete itself without help from the caller.
void TestMessageBox::anOpenBoxAnswersOnALaterTurn()
{
    QFETCH(int, answer);
    QFETCH(bool, clickYes);
    QFETCH(int, heard);

    ModalAnswerer answers;
    if (clickYes) {
        answers.answerDialog([](QDialog *dialog) {
            static_cast<KivMessageBox *>(dialog)->button(KivMessageBox::Yes)->click();
            return 0;
        });
    } else {
        answers.answerDialog(answer);
    }
    QWidget parent;
    QPointer<Box> box = Box::create(&parent, QStringLiteral("Tip"), QStringLiteral("Agree?"),
                                    KivMessageBox::Yes | KivMessageBox::No, KivMessageBox::Yes);
    // Set before open(), because the labels are recorded the moment the box opens.
    box->button(KivMessageBox::Yes)->setText(QStringLiteral("Agree"));
    QSignalSpy clicked(box.data(), &KivMessageBox::buttonClicked);
    box->open();
    // Asked at once, answered later: the caller goes on meanwhile.
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).first().choices, (QStringList{"Agree", "ID_MessageBox_No"}));
    QCOMPARE(clicked.count(), 0);
    // Runs the event loop until the answer has come, or fails after a timeout.
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(int(clicked.first().first().value<KivMessageBox::StandardButton>()), heard);
    // It deletes itself once closed.
    QTRY_VERIFY(!box);
}

// Creates the application object and runs each slot. The moc file is included because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
