// The micro-lecture form: its two modes and their buttons, the collection row (chosen, removed,
// locked while editing), the chooser's address on the host bus, the cover and the description.
#include "EngineFixture.h"
#include "FormHelpers.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivAvatarMaker/MakeAvatarWidget.h>
#include <KivChat/microlecture/CreateMicrolectureWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivWidgets/KivCustomLineEdit.h>
#include <KivWidgets/KivProfilePhotoWidget.h>
#include <KivWidgets/KivWordWrapCheckBox.h>
#include <KivWidgets/PopEditWidget.h>

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace FormHelpers;
using Record = std::shared_ptr<MicrolectureInfo>;

namespace {

// Builds a record holding just the mode and the collection fields the tests vary. The pointer is
// shared: the form gets it and the test keeps it, so whatever the form writes can be read back
// through the same object. The defaults, id 0 and an empty name, stand for a micro-lecture in no
// collection.
Record record(int isEdit, const QString &name = QString(), quint64 collectionId = 0,
              const QString &collectionName = QString())
{
    auto info = std::make_shared<MicrolectureInfo>();
    info->isEdit = isEdit;
    info->name = name;
    info->collectionId = collectionId;
    info->collectionName = collectionName;
    return info;
}

KivCustomLineEdit *nameField(const QWidget *form)
{
    return child<KivCustomLineEdit>(form, QStringLiteral("microlectureNameEdit"));
}

// Gives null when the form has no such child, and the tests use the result unchecked, so a renamed
// button ends the run with a crash rather than a failed check.
QToolButton *removeButton(const QWidget *form)
{
    return form->findChild<QToolButton *>(QStringLiteral("removeBtn"));
}

// Reaches the panel through its button, so collectionBtn must stay a direct child of the widget
// the form hides. Tests ask the panel, not the button, because hiding a parent leaves isHidden()
// false on its children.
QWidget *collectionPanel(const QWidget *form)
{
    return button(form, "collectionBtn")->parentWidget();
}

} // namespace

// Each test builds a form around a record, works it through its child widgets, then compares the
// record, the widgets and the emitted signals. The forms are never shown, so the tests use
// isHidden(), which tells whether a widget was hidden explicitly; isVisible() would be false
// throughout.
class TestMicrolectureForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theButtonsFollowTheModeAndTheName_data();
    void theButtonsFollowTheModeAndTheName();
    void bothButtonsStoreTheNameAsTyped_data();
    void bothButtonsStoreTheNameAsTyped();
    void aChosenCollectionCanBeRemovedWhenNew();
    void theCollectionIsLockedWhileEditing_data();
    void theCollectionIsLockedWhileEditing();
    void theChooserAddressNamesTheCurrentCollection_data();
    void theChooserAddressNamesTheCurrentCollection();
    void setCollectionInfoShowsAChoice_data();
    void setCollectionInfoShowsAChoice();
    void theCoverAndSharingWriteTheRecord();
    void theDescriptionUsesItsOwnPlaceholder();

private:
    // A member because installTranslator() takes no ownership: the translator must live as long as
    // the tests that compare texts.
    IdTexts m_texts;
};

// Installed once, before the first form exists, since the expected values are text ids such as
// ID_Cancel and not wording in some language.
void TestMicrolectureForm::initTestCase()
{
    QCoreApplication::installTranslator(&m_texts);
}

// Qt Test calls this before each data row as well as each plain test, so no row starts with engine
// state left by the one before.
void TestMicrolectureForm::init()
{
    EngineFixture::reset();
}

// Each list holds the state of okBtn first and cancelBtn second. For a new micro-lecture both
// buttons need a name; while editing only the first does, as the second just cancels. Blanks count
// as no name, so "Fractions" replaced by three spaces turns {true, true} into {false, false}, but
// into {false, true} while editing.
void TestMicrolectureForm::theButtonsFollowTheModeAndTheName_data()
{
    QTest::addColumn<int>("isEdit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("atStart");
    QTest::addColumn<QList<bool>>("afterTyping");

    const QStringList creating{"ID_CreateMicrolecture_Publish", "ID_CreateMicrolecture_SaveDraft"};
    const QStringList editing{"ID_Ok_CreateCollectionWidget", "ID_Cancel"};
    QTest::newRow("new, no name, then a name") << 0 << QString() << "Fractions" << creating << QList<bool>{false, false}
                                               << QList<bool>{true, true};
    QTest::newRow("new, a name, then blanks") << 0 << "Fractions" << "   " << creating << QList<bool>{true, true}
                                              << QList<bool>{false, false};
    QTest::newRow("editing, a name, then blanks") << 1 << "Fractions" << "  " << editing << QList<bool>{true, true}
                                                  << QList<bool>{false, true};
    QTest::newRow("editing, no name, then a name") << 1 << QString() << "Fractions" << editing
                                                   << QList<bool>{false, true} << QList<bool>{true, true};
}

void TestMicrolectureForm::theButtonsFollowTheModeAndTheName()
{
    QFETCH(int, isEdit);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, atStart);
    QFETCH(QList<bool>, afterTyping);

    Record info = record(isEdit, name);
    CreateMicrolectureWidget form(info);
    QPushButton *first = button(&form, "okBtn");
    QPushButton *second = button(&form, "cancelBtn");
    // The extra parentheses keep the commas inside the braces from being read as separators of the
    // macro's arguments.
    QCOMPARE((QStringList{first->text(), second->text()}), texts);
    QCOMPARE((QList<bool>{first->isEnabled(), second->isEnabled()}), atStart);
    QCOMPARE(nameField(&form)->text(), name);
    // The cursor stands before the first character, so a name too long for the field shows its
    // beginning.
    QCOMPARE(nameField(&form)->cursorPosition(), 0);

    // Selecting first makes the keys replace the name. Without it the blanks would be added to
    // "Fractions", the name would not be blank, and the buttons would stay enabled.
    nameField(&form)->selectAll();
    QTest::keyClicks(nameField(&form), typed);
    QCOMPARE((QList<bool>{first->isEnabled(), second->isEnabled()}), afterTyping);
    // The field's own right button follows the same rule as the first button, in both modes, so
    // one expected value serves for both.
    QCOMPARE(nameField(&form)->isRightButtonEnabled(), afterTyping.first());
    // The add button is off while editing: a micro-lecture on the service keeps its collection.
    QCOMPARE(button(&form, "addBtn")->isEnabled(), isEdit == 0);
}

void TestMicrolectureForm::bothButtonsStoreTheNameAsTyped_data()
{
    QTest::addColumn<int>("isEdit");
    QTest::addColumn<QString>("buttonName");

    QTest::newRow("publish") << 0 << "okBtn";
    QTest::newRow("save draft") << 0 << "cancelBtn";
    QTest::newRow("ok while editing") << 1 << "okBtn";
    QTest::newRow("cancel while editing") << 1 << "cancelBtn";
}

// Typing alone leaves the record as it was; a click on either button copies the text into it, then
// just that button's signal is expected. The blanks around "Week 1" are kept: they matter for
// deciding whether there is a name, but are not trimmed from a real one.
void TestMicrolectureForm::bothButtonsStoreTheNameAsTyped()
{
    QFETCH(int, isEdit);
    QFETCH(QString, buttonName);

    Record info = record(isEdit, QStringLiteral("Old"));
    CreateMicrolectureWidget form(info);
    QSignalSpy ok(&form, &CreateMicrolectureWidget::clickBtnOk);
    QSignalSpy cancel(&form, &CreateMicrolectureWidget::clickBtnCancel);
    nameField(&form)->selectAll();
    QTest::keyClicks(nameField(&form), QStringLiteral(" Week 1 "));
    QCOMPARE(info->name, QStringLiteral("Old"));

    button(&form, buttonName)->click();
    QCOMPARE(info->name, QStringLiteral(" Week 1 "));
    QCOMPARE(ok.count(), buttonName == QLatin1String("okBtn") ? 1 : 0);
    QCOMPARE(cancel.count(), buttonName == QLatin1String("cancelBtn") ? 1 : 0);
}

void TestMicrolectureForm::aChosenCollectionCanBeRemovedWhenNew()
{
    Record info = record(0, QStringLiteral("Fractions"), 42, QStringLiteral("Maths"));
    CreateMicrolectureWidget form(info);
    const QLabel *label = child<QLabel>(&form, QStringLiteral("collectionNameLabel"));
    QCOMPARE(label->text(), QStringLiteral("Maths"));
    QCOMPARE(label->styleSheet(), QStringLiteral("color:#009265;"));
    // The name gets 268 pixels here because the remove button shares the row; in the locked row,
    // where that button is hidden, it gets 300.
    QCOMPARE(label->width(), 268);
    QVERIFY(button(&form, "addBtn")->isHidden());
    QVERIFY(!collectionPanel(&form)->isHidden());
    QVERIFY(!removeButton(&form)->isHidden());
    QVERIFY(button(&form, "collectionBtn")->isEnabled());

    // Removing clears the id and the name together, and the row goes back to the add button. The
    // record changes at once, without waiting for okBtn as the name does.
    removeButton(&form)->click();
    QCOMPARE(info->collectionId, 0ull);
    QCOMPARE(info->collectionName, QString());
    QVERIFY(!button(&form, "addBtn")->isHidden());
    QVERIFY(collectionPanel(&form)->isHidden());
}

void TestMicrolectureForm::theCollectionIsLockedWhileEditing_data()
{
    QTest::addColumn<QString>("collectionName");

    QTest::newRow("in a collection") << "Maths";
    QTest::newRow("in none") << QString();
}

// While editing, a click on whichever collection button is showing must neither open the chooser
// nor change the record. The row itself differs: with a collection the panel shows, greyed and
// without its remove button; with none the add button shows, but disabled.
void TestMicrolectureForm::theCollectionIsLockedWhileEditing()
{
    QFETCH(QString, collectionName);

    // The id follows the name, so the row with "Maths" gets 42 and the row without a name gets 0,
    // never a mixture of the two.
    Record info = record(1, QStringLiteral("Fractions"), collectionName.isEmpty() ? 0 : 42, collectionName);
    CreateMicrolectureWidget form(info);
    QSignalSpy opened(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
    if (collectionName.isEmpty()) {
        QVERIFY(collectionPanel(&form)->isHidden());
        QVERIFY(!button(&form, "addBtn")->isHidden());
        QVERIFY(!button(&form, "addBtn")->isEnabled());
        // QAbstractButton::click() does nothing on a disabled button, so the spy stays empty
        // because of the enabled state checked just above.
        button(&form, "addBtn")->click();
    } else {
        const QLabel *label = child<QLabel>(&form, QStringLiteral("collectionNameLabel"));
        QCOMPARE(label->text(), collectionName);
        QCOMPARE(label->styleSheet(), QStringLiteral("color:#D3D3D3;"));
        QCOMPARE(label->width(), 300);
        QCOMPARE(button(&form, "collectionBtn")->width(), 300);
        QVERIFY(!button(&form, "collectionBtn")->isEnabled());
        QVERIFY(removeButton(&form)->isHidden());
        QVERIFY(button(&form, "addBtn")->isHidden());
        button(&form, "collectionBtn")->click();
    }
    QCOMPARE(opened.count(), 0);
    QCOMPARE(info->collectionId, collectionName.isEmpty() ? 0ull : 42ull);
}

// The pcid part is added only when there is a collection. The last id is 2^53 + 1, the first whole
// number a double cannot hold: passed through one it would come out as 9007199254740992, so the
// row proves the id stays an integer all the way.
void TestMicrolectureForm::theChooserAddressNamesTheCurrentCollection_data()
{
    QTest::addColumn<quint64>("collectionId");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("query");

    const QString chooser = QStringLiteral("?type=3&routerTo=moveto");
    QTest::newRow("no collection, add") << quint64(0) << "addBtn" << chooser;
    QTest::newRow("a collection, its row") << quint64(42) << "collectionBtn" << chooser + "&pcid=42";
    QTest::newRow("a 64-bit collection") << quint64(9007199254740993ull) << "collectionBtn"
                                         << chooser + "&pcid=9007199254740993";
}

void TestMicrolectureForm::theChooserAddressNamesTheCurrentCollection()
{
    QFETCH(quint64, collectionId);
    QFETCH(QString, buttonName);
    QFETCH(QString, query);

    Record info = record(0, QStringLiteral("Fractions"), collectionId, collectionId ? QStringLiteral("Maths") : QString());
    CreateMicrolectureWidget form(info);
    QSignalSpy opened(ImSignalObject::instance(), &ImSignalObject::openMicrolectureSubWidget);
    button(&form, buttonName)->click();
    QCOMPARE(opened.count(), 1);
    // The kind 3 is sent both as the first argument and inside the address as type=3, so the two
    // have to change together. The last argument is the form itself, by which a receiver of this
    // bus signal can tell which form asked.
    const QList<QVariant> args = opened.first();
    QCOMPARE(args.at(0).toInt(), 3);
    QCOMPARE(args.at(1).toString(), KivEngine::CoreEngine::instance()->webBaseUrl()
                                        + QStringLiteral("/client/pages/microlecture/im/") + query);
    QCOMPARE(args.at(2).toSize(), QSize(590, 540));
    QCOMPARE(args.at(3).toULongLong(), 0ull);
    QCOMPARE(args.at(4).value<QWidget *>(), &form);
}

void TestMicrolectureForm::setCollectionInfoShowsAChoice_data()
{
    QTest::addColumn<int>("chosenId");
    QTest::addColumn<quint64>("storedId");
    QTest::addColumn<bool>("shown");

    QTest::newRow("no id: nothing") << 0 << quint64(0) << false;
    QTest::newRow("an id") << 77 << quint64(77) << true;
}

// Id 0 means that nothing was chosen: the name "Geometry" passed with it is dropped, the record
// keeps 0 and an empty name, and the add button stays. With 77 both are stored and the panel takes
// the add button's place.
void TestMicrolectureForm::setCollectionInfoShowsAChoice()
{
    QFETCH(int, chosenId);
    QFETCH(quint64, storedId);
    QFETCH(bool, shown);

    Record info = record(0, QStringLiteral("Fractions"));
    CreateMicrolectureWidget form(info);
    form.setCollectionInfo(chosenId, QStringLiteral("Geometry"));
    QCOMPARE(info->collectionId, storedId);
    QCOMPARE(info->collectionName, shown ? QStringLiteral("Geometry") : QString());
    QCOMPARE(button(&form, "addBtn")->isHidden(), shown);
    QCOMPARE(collectionPanel(&form)->isHidden(), !shown);
    if (shown)
        QCOMPARE(child<QLabel>(&form, QStringLiteral("collectionNameLabel"))->text(), QStringLiteral("Geometry"));
}

void TestMicrolectureForm::theCoverAndSharingWriteTheRecord()
{
    Record info = record(0, QStringLiteral("Fractions"));
    // Set before the form is built, because the form takes the box's first state from the record.
    info->isPublic = 0;
    CreateMicrolectureWidget form(info);
    auto *picture = form.findChild<KivProfilePhotoWidget *>();
    // Compared as images, since QPixmap offers no comparison of its pixels.
    QCOMPARE(picture->currentPixmap().toImage(), QPixmap(QStringLiteral(":/chat/images/chat/cover.svg")).toImage());
    auto *box = form.findChild<KivWordWrapCheckBox *>(QStringLiteral("checkBox"));
    QVERIFY(!box->isChecked());
    box->click();
    QCOMPARE(info->isPublic, 1);

    QPixmap chosen(64, 36);
    chosen.fill(Qt::green);
    ModalAnswerer answers;
    bool handedNull = false;
    // The answer is prepared before the signal is emitted, because the dialog opens during that
    // emit and is answered from within it.
    answers.answerDialog([&](QDialog *dialog) {
        auto *maker = dialog->findChild<MakeAvatarWidget *>();
        handedNull = maker && maker->cover().isNull();
        // Even a gallery picture is kept as the picture.
        maker->choosePicture(chosen, QUrl(QStringLiteral("https://cdn.example/g.png")));
        maker->clickOk();
        // The record holds the new picture although this value is Rejected, so the picture arrives
        // through clickOk() and not through the dialog's result.
        return int(QDialog::Rejected);
    });
    emit picture->clickedImage();
    QVERIFY(handedNull);
    QCOMPARE(info->cover.toImage(), chosen.toImage());
    QCOMPARE(picture->currentPixmap().toImage(), chosen.toImage());
}

void TestMicrolectureForm::theDescriptionUsesItsOwnPlaceholder()
{
    Record info = record(1, QStringLiteral("Fractions"));
    info->brief = QStringLiteral("Old");
    CreateMicrolectureWidget form(info);
    QCOMPARE(rowLabel(&form, "brifEditWidget")->text(), QStringLiteral("Old"));
    ModalAnswerer answers;
    answers.answerDialog([](QDialog *dialog) {
        auto *editor = dialog->findChild<PopEditWidget *>();
        // Empty text is a valid description: it replaces "Old" in the record, and the label then
        // falls back to the placeholder.
        editor->typeText(QString());
        editor->clickOk();
        return int(QDialog::Rejected);
    });
    button(&form, "brifEditWidget")->click();
    QCOMPARE(info->brief, QString());
    const QLabel *label = rowLabel(&form, "brifEditWidget");
    // The label shortens text to its own width, so the expected placeholder is shortened for the
    // same label before comparing.
    QCOMPARE(label->text(), elided(label, QStringLiteral("ID_CreateMicrolecture_MicrolectureDescription")));
}

// Creates the application object the widgets need before the test object. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMicrolectureForm)
#include "tst_microlectureform.moc"
