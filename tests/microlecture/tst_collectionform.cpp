// The collection form: its defaults, the name's rules, the description, the collaborators and
// their picker, public sharing, the cover maker's two answers and the language rules.
#include "EngineFixture.h"
#include "FormHelpers.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"

#include <KivAvatarMaker/MakeAvatarWidget.h>
#include <KivChat/microlecture/CreateCollectionWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivCustomLineEdit.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/KivProfilePhotoWidget.h>
#include <KivWidgets/KivWordWrapCheckBox.h>
#include <KivWidgets/PopEditWidget.h>

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace FormHelpers;
using Uids = std::vector<quint64>;

// Lets a list of user ids be a data column; QList<Uids>, used for the picks, works once this is
// declared. It has to stand at global scope.
Q_DECLARE_METATYPE(Uids)

namespace {

constexpr quint64 Ann = 2001;
constexpr quint64 Ben = 2002;
constexpr quint64 Cid = 2003;
constexpr quint64 Dee = 2004;
// init() never adds this user, so a lookup of the name fails. The four above become contacts.
constexpr quint64 Stranger = 2999;

QImage pictureOf(const QPixmap &pixmap)
{
    // QImage compares unequal when the pixel formats differ, so both sides are brought to one
    // format and only the pixels decide.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QPixmap filled(int width, int height, Qt::GlobalColor colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

KivCustomLineEdit *nameField(const QWidget *form)
{
    return child<KivCustomLineEdit>(form, QStringLiteral("collectionNameEdit"));
}

} // namespace

// Each test builds a form over a CollectionInfo and looks at the widgets and the record side by
// side. The form's dialogs are modal and run inside the click that opens them, so a test queues
// its answers in a ModalAnswerer first and checks the outcome once the click has returned.
class TestCollectionForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aNewRecordShowsTheDefaults();
    void okWaitsForANameAndStoresItAsTyped_data();
    void okWaitsForANameAndStoresItAsTyped();
    void theNameStopsAtFortyCharacters();
    void theFormEditsTheCallersRecord();
    void theCollaboratorLineNamesThreeThenCounts_data();
    void theCollaboratorLineNamesThreeThenCounts();
    void droppingAChosenUserAsksFirst_data();
    void droppingAChosenUserAsksFirst();
    void thePickerIsLimitedAndOpensOnTheChosen();
    void theCheckBoxWritesIsOpen();
    void theCoverMakersAnswers_data();
    void theCoverMakersAnswers();
    void theDescriptionIsStoredWholeAndShownElided_data();
    void theDescriptionIsStoredWholeAndShownElided();
    void rowTitlesFollowTheLanguage_data();
    void rowTitlesFollowTheLanguage();
    void aFormGoneWhileItsDialogRunsIsLeftAlone_data();
    void aFormGoneWhileItsDialogRunsIsLeftAlone();

private:
    IdTexts m_texts;
};

void TestCollectionForm::initTestCase()
{
    // Installed once for the whole run. The application does not take ownership of a translator,
    // so it is a member that lives as long as the tests do.
    QCoreApplication::installTranslator(&m_texts);
}

void TestCollectionForm::init()
{
    EngineFixture::reset();
    // rowTitlesFollowTheLanguage() leaves its last language in the process-wide settings, so each
    // test sets English again.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
    addContact(Ann, QStringLiteral("Ann"));
    addContact(Ben, QStringLiteral("Ben"));
    addContact(Cid, QStringLiteral("Cid"));
    addContact(Dee, QStringLiteral("Dee"));
}

void TestCollectionForm::aNewRecordShowsTheDefaults()
{
    // Made without a record, the form creates its own, and getCollectionInfo() hands that one out.
    CreateCollectionWidget form;
    std::shared_ptr<CollectionInfo> info;
    form.getCollectionInfo(info);
    QVERIFY(info);
    QCOMPARE(info->collectionId, 0ull);
    QCOMPARE(info->isOpen, 1);
    QCOMPARE(info->isAgree, 1);
    QCOMPARE(info->isCreate, 1);
    QCOMPARE(form.collaboratorCheckMax(), 5);

    auto *cover = form.findChild<KivProfilePhotoWidget *>();
    QVERIFY(cover);
    QCOMPARE(cover->currentImageSize(), QSize(64, 36));
    QCOMPARE(pictureOf(cover->currentPixmap()),
             pictureOf(QPixmap(QStringLiteral(":/chat/images/chat/collection_default_cover.svg"))));
    QCOMPARE(nameField(&form)->placeholderText(), QStringLiteral("ID_CreateCollection_name"));
    QVERIFY(!nameField(&form)->isRightButtonEnabled());
    QCOMPARE(rowLabel(&form, "brifEditWidget")->text(),
             elided(rowLabel(&form, "brifEditWidget"), QStringLiteral("ID_CreateCollection_description")));
    QCOMPARE(rowLabel(&form, "brifEditWidget")->styleSheet(), QStringLiteral("color:rgb(153, 153, 153);"));
    QCOMPARE(rowLabel(&form, "collaboratorsEditWidget")->text(),
             elided(rowLabel(&form, "collaboratorsEditWidget"), QStringLiteral("ID_CreateCollection_InviteFriendsToCreate")));
    QCOMPARE(rowLabel(&form, "collaboratorsEditWidget")->styleSheet(), QStringLiteral("color:rgb(153, 153, 153);"));
    QVERIFY(form.findChild<KivWordWrapCheckBox *>(QStringLiteral("checkBox"))->isChecked());
    QVERIFY(!button(&form, "okBtn")->isEnabled());
    QVERIFY(button(&form, "cancelBtn")->isEnabled());
    // Closing deletes the form, so a form on the stack, as here, must not be closed. The test that
    // does close one allocates it with new.
    QVERIFY(form.testAttribute(Qt::WA_DeleteOnClose));

    QSignalSpy cancelled(&form, &CreateCollectionWidget::clickBtnCancel);
    button(&form, "cancelBtn")->click();
    QCOMPARE(cancelled.count(), 1);
}

void TestCollectionForm::okWaitsForANameAndStoresItAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("nothing") << QString() << false;
    // Blanks alone do not count as a name, yet blanks around a name are kept: "  Fractions " is
    // stored with all three of them.
    QTest::newRow("blanks only") << QStringLiteral("   ") << false;
    QTest::newRow("a name") << QStringLiteral("Fractions") << true;
    QTest::newRow("blanks around a name") << QStringLiteral("  Fractions ") << true;
}

void TestCollectionForm::okWaitsForANameAndStoresItAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);

    CreateCollectionWidget form;
    QSignalSpy ok(&form, &CreateCollectionWidget::clickBtnOk);
    // The field starts empty, so typing nothing would change nothing. Setting and clearing it
    // first makes the "nothing" row test the state after an edit, not only the initial one.
    nameField(&form)->setText(QStringLiteral("x"));
    nameField(&form)->clear();
    QTest::keyClicks(nameField(&form), typed);
    QCOMPARE(button(&form, "okBtn")->isEnabled(), enabled);
    QCOMPARE(nameField(&form)->isRightButtonEnabled(), enabled);

    // click() on a disabled button does nothing, so the rows without a valid name expect no signal
    // and a record whose name is still empty.
    button(&form, "okBtn")->click();
    std::shared_ptr<CollectionInfo> info;
    form.getCollectionInfo(info);
    QCOMPARE(ok.count(), enabled ? 1 : 0);
    QCOMPARE(info->name, enabled ? typed : QString());
}

void TestCollectionForm::theNameStopsAtFortyCharacters()
{
    CreateCollectionWidget form;
    const QString forty(40, QLatin1Char('n'));
    // Types 41 characters; the last one is refused by the field, so the stored name needs no
    // cutting later.
    QTest::keyClicks(nameField(&form), forty + QStringLiteral("x"));
    QCOMPARE(nameField(&form)->text(), forty);
    button(&form, "okBtn")->click();
    std::shared_ptr<CollectionInfo> info;
    form.getCollectionInfo(info);
    QCOMPARE(info->name, forty);
}

void TestCollectionForm::theFormEditsTheCallersRecord()
{
    auto info = std::make_shared<CollectionInfo>();
    info->name = QStringLiteral("Maths");
    info->brief = QStringLiteral("Week one");
    info->isOpen = 0;
    info->collaborators = {Ann};
    // On the heap because the form deletes itself on close.
    auto *form = new CreateCollectionWidget(info);
    std::shared_ptr<CollectionInfo> out;
    form->getCollectionInfo(out);
    // Compares addresses: the form works on the caller's record, not on a copy, so changes in the
    // form show in the caller's object.
    QCOMPARE(out.get(), info.get());
    QCOMPARE(nameField(form)->text(), QStringLiteral("Maths"));
    QVERIFY(nameField(form)->isRightButtonEnabled());
    QVERIFY(button(form, "okBtn")->isEnabled());
    QCOMPARE(rowLabel(form, "brifEditWidget")->text(), QStringLiteral("Week one"));
    QCOMPARE(rowLabel(form, "brifEditWidget")->styleSheet(), QStringLiteral("color:rgb(35, 35, 35);"));
    QCOMPARE(rowLabel(form, "collaboratorsEditWidget")->text(), QStringLiteral("Ann"));
    QVERIFY(!form->findChild<KivWordWrapCheckBox *>(QStringLiteral("checkBox"))->isChecked());

    // The record outlives the form, which goes when it is closed.
    QPointer<CreateCollectionWidget> guard(form);
    form->close();
    // Deletion on close is deferred to the event loop, so the test has to wait for it.
    QTRY_VERIFY(!guard);
    QCOMPARE(info->name, QStringLiteral("Maths"));
}

void TestCollectionForm::theCollaboratorLineNamesThreeThenCounts_data()
{
    QTest::addColumn<Uids>("collaborators");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("dark");

    QTest::newRow("none") << Uids{} << QStringLiteral("ID_CreateCollection_InviteFriendsToCreate") << false;
    QTest::newRow("one") << Uids{Ann} << QStringLiteral("Ann") << true;
    QTest::newRow("three") << Uids{Ann, Ben, Cid} << QStringLiteral("Ann,Ben,Cid") << true;
    // From four people on, the first three are named and the number in brackets is the total, 4,
    // not the one left over.
    QTest::newRow("four") << Uids{Ann, Ben, Cid, Dee} << QStringLiteral("Ann,Ben,Cid...ID_CreateCollection_people(4)")
                          << true;
    // An unknown user keeps an empty place between the commas, so the line still shows that three
    // were chosen.
    QTest::newRow("someone unknown") << Uids{Ann, Stranger, Cid} << QStringLiteral("Ann,,Cid") << true;
}

void TestCollectionForm::theCollaboratorLineNamesThreeThenCounts()
{
    QFETCH(Uids, collaborators);
    QFETCH(QString, line);
    QFETCH(bool, dark);

    LogCapture logs;
    auto info = std::make_shared<CollectionInfo>();
    info->collaborators = collaborators;
    CreateCollectionWidget form(info);
    const QLabel *label = rowLabel(&form, "collaboratorsEditWidget");
    // Four names with the count can be wider than the row, so the expected line goes through the
    // same cut.
    QCOMPARE(label->text(), elided(label, line));
    QCOMPARE(label->styleSheet(),
             dark ? QStringLiteral("color:rgb(35, 35, 35);") : QStringLiteral("color:rgb(153, 153, 153);"));
    const bool strangerShown = std::find(collaborators.begin(), collaborators.end(), Stranger) != collaborators.end();
    // The missing user must be reported exactly once while the form is built, and not at all when
    // everyone is known.
    QCOMPARE(logs.containing(QStringLiteral("can not find user info: %1").arg(Stranger)).size(), strangerShown ? 1 : 0);
    // Only ids go into the log, never a name.
    QCOMPARE(logs.containing(QStringLiteral("Ann")).size(), 0);
}

// Each entry of picks is one selection followed by OK in the picker, and boxAnswers holds the
// replies to the question boxes those raise. A box appears when a pick lacks someone from before,
// so {Ann} to {Ann, Ben} raises none and {Ann, Ben} to {Ben} raises one.
void TestCollectionForm::droppingAChosenUserAsksFirst_data()
{
    QTest::addColumn<Uids>("before");
    QTest::addColumn<QList<Uids>>("picks");
    QTest::addColumn<QList<int>>("boxAnswers");
    QTest::addColumn<Uids>("after");
    QTest::addColumn<int>("boxes");

    QTest::newRow("adding asks nothing") << Uids{Ann} << QList<Uids>{{Ann, Ben}} << QList<int>{} << Uids{Ann, Ben} << 0;
    QTest::newRow("a first pick with nobody before") << Uids{} << QList<Uids>{{Cid}} << QList<int>{} << Uids{Cid} << 0;
    QTest::newRow("dropping, confirmed") << Uids{Ann, Ben} << QList<Uids>{{Ben}} << QList<int>{KivMessageBox::Ok}
                                         << Uids{Ben} << 1;
    QTest::newRow("dropping everyone, confirmed")
        << Uids{Ann} << QList<Uids>{{}} << QList<int>{KivMessageBox::Ok} << Uids{} << 1;
    // The first pick drops Ann and raises the box; Cancel returns to the open picker. The second
    // pick contains both Ann and Ben again, so it goes through without another question.
    QTest::newRow("dropping, Cancel keeps the picker, then a new choice")
        << Uids{Ann, Ben} << QList<Uids>{{Ben}, {Ann, Ben, Cid}} << QList<int>{KivMessageBox::Cancel}
        << Uids{Ann, Ben, Cid} << 1;
    // The second pick is held against the original {Ann, Ben}, not against the refused {Ben}: Ben
    // is missing now, so a second box comes up.
    QTest::newRow("dropping, Cancel, then dropping again, confirmed")
        << Uids{Ann, Ben} << QList<Uids>{{Ben}, {Ann}} << QList<int>{KivMessageBox::Cancel, KivMessageBox::Ok}
        << Uids{Ann} << 2;
}

void TestCollectionForm::droppingAChosenUserAsksFirst()
{
    QFETCH(Uids, before);
    QFETCH(QList<Uids>, picks);
    QFETCH(QList<int>, boxAnswers);
    QFETCH(Uids, after);
    QFETCH(int, boxes);

    auto info = std::make_shared<CollectionInfo>();
    info->collaborators = before;
    CreateCollectionWidget form(info);
    QSignalSpy confirmed(&form, &CreateCollectionWidget::updateCollaborators);
    ModalAnswerer answers;
    bool stillOpenAfterCancel = true;
    // Runs while the picker is open. The copy of picks is const inside the lambda, so last()
    // refers to the element itself and does not detach the list; the comparison of addresses below
    // relies on that.
    answers.answerDialog([&, picks](QDialog *dialog) {
        auto *picker = dialog->findChild<ContactsSelectViewModel *>();
        if (!picker)
            return int(QDialog::Rejected);
        for (const Uids &pick : picks) {
            if (!picker->selectUsers(pick))
                return int(QDialog::Rejected);
            // If the pick drops someone, the question box opens and is answered inside this call,
            // before the next line runs.
            picker->clickOk();
            // After each pick but the last, the picker must still be open, which means the Cancel
            // in the box did not accept it.
            if (&pick != &picks.last() && dialog->result() == QDialog::Accepted)
                stillOpenAfterCancel = false;
        }
        // The picker already has its result from clickOk(): the confirmed choice is stored
        // although Rejected is returned here.
        return int(QDialog::Rejected);
    });
    // Queued after the picker's handler, since the boxes open while the picker is running.
    for (const int answer : boxAnswers)
        answers.answerDialog(answer);

    // Uses the button inside the row, while thePickerIsLimitedAndOpensOnTheChosen() clicks the row
    // itself; both open the picker.
    rowLabel(&form, "collaboratorsEditWidget")->parentWidget()->findChild<QPushButton *>("idDescBtn")->click();

    QCOMPARE(info->collaborators, after);
    // One signal for the choice that went through; a pick refused in the box sends none.
    QCOMPARE(confirmed.count(), 1);
    QVERIFY(stillOpenAfterCancel);
    const QList<KivModal::Asked> asked = answers.asked(KivModal::Kind::Dialog);
    // The picker itself is the first dialog asked, hence the 1; the boxes follow it.
    QCOMPARE(asked.size(), 1 + boxes);
    QCOMPARE(asked.first().title, QStringLiteral("ID_CreateCollection_Collaborator"));
    for (int i = 1; i < asked.size(); ++i) {
        QCOMPARE(asked.at(i).title, QStringLiteral("ID_CreateCollection_Collaborator"));
        QCOMPARE(asked.at(i).text, QStringLiteral("ID_CreateCollection_ChangeCollaborators"));
    }
}

void TestCollectionForm::thePickerIsLimitedAndOpensOnTheChosen()
{
    auto info = std::make_shared<CollectionInfo>();
    // Deliberately not in name order, so the checks can tell the picker's order from the record's.
    info->collaborators = {Ben, Ann};
    CreateCollectionWidget form(info);
    // Lowered from the default of 5, so three contacts are enough to go over the limit.
    form.setCollaboratorCheckMax(2);
    ModalAnswerer answers;
    Uids opened;
    bool refusedThree = false;
    bool okWithNone = false;
    answers.answerDialog([&](QDialog *dialog) {
        auto *picker = dialog->findChild<ContactsSelectViewModel *>();
        opened = picker->getSelectedUsers();
        refusedThree = !picker->selectUsers({Ann, Ben, Cid});
        // An empty selection may be confirmed; this is how a user removes all the collaborators.
        okWithNone = picker->selectUsers({}) && picker->isOkEnabled();
        // The picker is cancelled although Accepted is returned below, so the emptied selection
        // must not reach the record.
        picker->clickCancel();
        return int(QDialog::Accepted);
    });
    button(&form, "collaboratorsEditWidget")->click();

    // The picker lists by name; the record keeps its order until a choice is confirmed.
    QCOMPARE(opened, (Uids{Ann, Ben}));
    QVERIFY(refusedThree);
    QVERIFY(okWithNone);
    QCOMPARE(info->collaborators, (Uids{Ben, Ann}));
}

void TestCollectionForm::theCheckBoxWritesIsOpen()
{
    // A fresh record has isOpen 1, so the box starts checked and the first click turns it off.
    auto info = std::make_shared<CollectionInfo>();
    CreateCollectionWidget form(info);
    auto *box = form.findChild<KivWordWrapCheckBox *>(QStringLiteral("checkBox"));
    QCOMPARE(box->text(), QStringLiteral("ID_CreateMicrolecture_AfterOpeningCanShareTheMicrolectureWithOthers"));
    QCOMPARE(box->rowCount(), 2);
    box->click();
    // The record changes with each click, without waiting for OK.
    QCOMPARE(info->isOpen, 0);
    box->click();
    QCOMPARE(info->isOpen, 1);
}

void TestCollectionForm::theCoverMakersAnswers_data()
{
    QTest::addColumn<bool>("hadCover");
    QTest::addColumn<bool>("fromGallery");
    QTest::addColumn<bool>("confirmed");

    // Columns are hadCover, fromGallery and confirmed. The cancelled row starts with a cover, so
    // there is an old picture that has to survive.
    QTest::newRow("the user's own picture") << false << false << true;
    QTest::newRow("a gallery picture") << false << true << true;
    QTest::newRow("a gallery picture over a cover") << true << true << true;
    QTest::newRow("cancelled") << true << false << false;
}

void TestCollectionForm::theCoverMakersAnswers()
{
    QFETCH(bool, hadCover);
    QFETCH(bool, fromGallery);
    QFETCH(bool, confirmed);

    const QPixmap old = filled(32, 18, Qt::red);
    // The same size as the cover area, 64 by 36, so the picture needs no scaling and can be
    // compared pixel by pixel.
    const QPixmap chosen = filled(64, 36, Qt::blue);
    auto info = std::make_shared<CollectionInfo>();
    if (hadCover)
        info->cover = old;
    CreateCollectionWidget form(info);
    auto *picture = form.findChild<KivProfilePhotoWidget *>();
    // Taken from the widget and not from old, which is smaller than the cover area and may be
    // shown scaled.
    const QImage shownBefore = pictureOf(picture->currentPixmap());

    ModalAnswerer answers;
    QPixmap handed;
    answers.answerDialog([&](QDialog *dialog) {
        auto *maker = dialog->findChild<MakeAvatarWidget *>();
        if (!maker)
            return int(QDialog::Rejected);
        handed = maker->cover();
        // An address goes with a gallery picture and an empty one with the user's own. In both
        // cases the form has to take over the picture itself.
        maker->choosePicture(chosen, fromGallery ? QUrl(QStringLiteral("https://cdn.example/gallery/7.png")) : QUrl());
        if (confirmed)
            maker->clickOk();
        else
            maker->clickCancel();
        return int(QDialog::Rejected);
    });
    // Stands in for a click on the picture. The dialog has been answered by the time this returns.
    emit picture->clickedImage();

    QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(answers.asked(KivModal::Kind::Dialog).first().title, QStringLiteral("ID_CreateMicrolecture_SetCover"));
    // Without a cover the maker gets a null picture: the default image on display is not passed
    // off as the user's.
    QCOMPARE(handed.isNull(), !hadCover);
    if (!confirmed) {
        QCOMPARE(pictureOf(info->cover), pictureOf(old));
        QCOMPARE(pictureOf(picture->currentPixmap()), shownBefore);
        return;
    }
    // What the form shows is what the record sends.
    QCOMPARE(pictureOf(picture->currentPixmap()), pictureOf(chosen));
    QCOMPARE(pictureOf(info->cover), pictureOf(chosen));
    QVERIFY(!picture->isDefaultPixmap());
}

void TestCollectionForm::theDescriptionIsStoredWholeAndShownElided_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("stored");

    // Four times 38 characters make 152, well under the limit of 400 but wider than the row, so
    // only the display is shortened.
    const QString longText = QStringLiteral("A description far wider than its row, ").repeated(4);
    QTest::newRow("a short text") << QString() << QStringLiteral("Week one") << true << QStringLiteral("Week one");
    QTest::newRow("a long text") << QString() << longText << true << longText;
    QTest::newRow("cleared") << QStringLiteral("Old") << QString() << true << QString();
    // One character over the limit: 401 typed, 400 stored.
    QTest::newRow("cut at 400") << QString() << QString(401, QLatin1Char('d')) << true << QString(400, QLatin1Char('d'));
    QTest::newRow("cancelled") << QStringLiteral("Old") << QStringLiteral("New") << false << QStringLiteral("Old");
}

void TestCollectionForm::theDescriptionIsStoredWholeAndShownElided()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, confirmed);
    QFETCH(QString, stored);

    auto info = std::make_shared<CollectionInfo>();
    info->brief = before;
    CreateCollectionWidget form(info);
    ModalAnswerer answers;
    answers.answerDialog([&](QDialog *dialog) {
        auto *editor = dialog->findChild<PopEditWidget *>();
        // The editor must open on the stored description, in full, with a limit of 400. If it does
        // not, nothing is typed and the comparison of the stored text fails for the rows that
        // change it.
        if (!editor || editor->text() != before || editor->maxLength() != 400)
            return int(QDialog::Rejected);
        editor->typeText(typed);
        if (confirmed)
            editor->clickOk();
        return int(QDialog::Rejected);
    });
    button(&form, "brifEditWidget")->click();

    QCOMPARE(answers.asked(KivModal::Kind::Dialog).first().title, QStringLiteral("ID_CreateMicrolecture_Description"));
    QCOMPARE(info->brief, stored);
    const QLabel *label = rowLabel(&form, "brifEditWidget");
    // An empty description brings back the placeholder in grey. Otherwise the label shows the cut
    // text in dark, and only the record keeps the whole.
    QCOMPARE(label->text(), elided(label, stored.isEmpty() ? QStringLiteral("ID_CreateCollection_description") : stored));
    QCOMPARE(label->styleSheet(), stored.isEmpty() ? QStringLiteral("color:rgb(153, 153, 153);")
                                                   : QStringLiteral("color:rgb(35, 35, 35);"));
}

void TestCollectionForm::rowTitlesFollowTheLanguage_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<bool>("rightAligned");
    QTest::addColumn<bool>("toolTip");

    QTest::newRow("English") << QLocale::English << false << false;
    QTest::newRow("Arabic") << QLocale::Arabic << true << false;
    QTest::newRow("Spanish") << QLocale::Spanish << false << true;
}

void TestCollectionForm::rowTitlesFollowTheLanguage()
{
    QFETCH(QLocale::Language, language);
    QFETCH(bool, rightAligned);
    QFETCH(bool, toolTip);

    // The language is set before the form is built, so the titles are created under it.
    KivSettings::instance()->setUiLocaleLang(QLocale(language));
    CreateCollectionWidget form;
    const QList<QLabel *> titles = form.findChildren<QLabel *>(QStringLiteral("leftLabel"));
    QCOMPARE(titles.size(), 5);
    QStringList tips;
    for (const QLabel *title : titles) {
        // Only the right-hand bit is tested, so the vertical alignment may be anything.
        QCOMPARE(bool(title->alignment() & Qt::AlignRight), rightAligned);
        QVERIFY(!title->isEnabled());
        tips << title->toolTip();
    }
    // In the order in which findChildren() meets the rows, so moving a row in the form means
    // moving its entry here.
    const QStringList full{"ID_publiclessonedit_Cover", "ID_Name2", "ID_CreateMicrolecture_Description",
                           "ID_CreateCollection_Collaborator", "ID_CreateMicrolecture_PublicSharing"};
    // Languages without tool tips expect five empty strings, one for each title, and not an empty
    // list.
    QCOMPARE(tips, toolTip ? full : QStringList(QVector<QString>(5).toList()));
    // One width for every title: the widest one's, plus the margin.
    for (const QLabel *title : titles)
        QCOMPARE(title->width(), titles.first()->width());
}

void TestCollectionForm::aFormGoneWhileItsDialogRunsIsLeftAlone_data()
{
    QTest::addColumn<QString>("row");

    QTest::newRow("the cover") << "cover";
    QTest::newRow("the description") << "brifEditWidget";
    QTest::newRow("the collaborators") << "collaboratorsEditWidget";
}

void TestCollectionForm::aFormGoneWhileItsDialogRunsIsLeftAlone()
{
    QFETCH(QString, row);

    // The test shares ownership of the record, so it can still be examined after the form is gone.
    auto info = std::make_shared<CollectionInfo>();
    info->collaborators = {Ann};
    // A QPointer turns null when its object is deleted, which is how the test sees that the form
    // has gone.
    QPointer<CreateCollectionWidget> form = new CreateCollectionWidget(info);
    ModalAnswerer answers;
    // The host takes the form away while the user is in its dialog.
    answers.answerDialog([&form](QDialog *) {
        // Deletes the form while its own call is still waiting for the dialog, then reports
        // Accepted, the answer after which a form would normally go on to store something. Once
        // the dialog returns, the form must therefore touch neither its members nor its widgets.
        delete form.data();
        return int(QDialog::Accepted);
    });
    if (row == QLatin1String("cover"))
        emit form->findChild<KivProfilePhotoWidget *>()->clickedImage();
    else
        button(form, row)->click();
    QVERIFY(!form);
    // Accepted or not, the record keeps the collaborators it had before the dialog.
    QCOMPARE(info->collaborators, Uids{Ann});
}

QTEST_MAIN(TestCollectionForm)
#include "tst_collectionform.moc"
