/*
 * Checks the chat helpers against a fake contacts engine, log capture and Qt documents: name
 * lookups, file groups and icons, emoji line layout, the size limit on received pictures,
 * translation, rate-limited logging and the start path of upload dialogs. Before each run the
 * engine is reset and one class of known members is added, so the expected names and log texts can
 * be written out literally. Table-driven tests take their rows from the slot of the same name
 * ending in _data. The engine, the settings and the memory of logged lines are shared by the whole
 * process, so a test sets up what it depends on before it calls a helper.
 */
#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "LogCapture.h"

#include <KivChat/common/EmojiText.h>
#include <KivChat/common/FileGroups.h>
#include <KivChat/common/MemberNames.h>
#include <KivChat/common/OncePerPeriod.h>
#include <KivChat/common/PeerPicture.h>
#include <KivChat/common/Translate.h>
#include <KivChat/common/UploadFolder.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace KivEngine;
using namespace KivChat;

// Lets a FileGroup be stored in a QVariant, which QTest needs for the "group" column and its
// QFETCH.
Q_DECLARE_METATYPE(KivChat::FileGroup)

namespace {

// Appears in the expected log lines as "2_501", so changing the id or type means changing those
// texts too.
const ClusterID Group(501, ClusterType::Group);
constexpr quint64 Amara = 2001; // nickname "Amy" in the class
constexpr quint64 Felix = 2002; // no nickname
constexpr quint64 Gone = 2003;  // a logged-out account

void addUser(quint64 uid, const QString &name)
{
    UserInfo user;
    user.uid = uid;
    user.displayName = name;
    ContactsEngine::instance()->addUser(user);
}

// Amara alone gets a nickname, and Gone stays a member although logged out. Tests can thus tell a
// nickname from a user name, and an account skipped by option from one that is unknown.
void addClass()
{
    addUser(Amara, QStringLiteral("Amara Diallo"));
    addUser(Felix, QStringLiteral("Felix Moreau"));
    addUser(Gone, QStringLiteral("Old Account"));
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(Group).named(QStringLiteral("Class 7B")).members({EngineFixture::MyUid, Amara, Felix, Gone}));
    ContactsEngine::instance()->setMemberNickname(Group, Amara, QStringLiteral("Amy"));
    ContactsEngine::instance()->setLoggedOutUser(Gone, true);
}

// The conversation list's own line rule: carriage returns go as well.
void dropLineBreaks(QString &text)
{
    // U+2028 becomes a line feed first so that the removal below takes it as well; in the other
    // order it would survive as a line feed.
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
}

// The document as text, each emoji object written as <code>.
QString documentText(const QTextDocument &doc)
{
    // Blocks are joined with nothing between them, so the result shows the order of texts and
    // emoji but not where a paragraph ended.
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // An emoji is a single object character in the document; its code, such as [smile], is
            // read from a property of its format, as the character itself says nothing.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() == EmojiObjectType)
                out += QStringLiteral("<%1>").arg(format.property(QTextFormat::UserProperty + 2).toString());
            else
                out += it.fragment().text();
        }
    }
    return out;
}

// The pixel size is fixed because the budgets and used widths in the emoji table are pixel counts
// at 12 px; the family stays the application's.
QFontMetrics metrics()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    return QFontMetrics(font);
}

// Records the contexts it is asked in and answers "English".
class ContextTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded file counts as empty; answering false makes installTranslator
    // treat this one as having texts.
    bool isEmpty() const override { return false; }
    // The answer is never null, so Qt stops asking here and doesn't go on to another translator or
    // the source text.
    QString translate(const char *context, const char *, const char *, int) const override
    {
        contexts << QString::fromLatin1(context);
        return QStringLiteral("English");
    }
    // Mutable because translate() is const in QTranslator and still has to record.
    mutable QStringList contexts;
};

// Keeps the macro at one place in the code, so repeated calls differ only by key. The test also
// looks for this function's name in the log record.
void warnAbout(const QString &key)
{
    KIV_WARNING_ONCE_PER(300, key) << "odd content" << key;
}

} // namespace

// The plug-in's shared helpers: member names, file groups, the emoji line, the translation
// helper and the once-per-period log lines.
class TestCommon : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every data row, so users or
    // clusters added by one run don't reach the next.
    void init();

    void memberName_data();
    void memberName();
    void memberNameOrFallsBack();
    void memberQueriesAreLoggedWhenAsked();
    void cachedUserName();
    void uploadDialogsStartWhereTheRememberedPathStillIs_data();
    void uploadDialogsStartWhereTheRememberedPathStillIs();

    void fileGroup_data();
    void fileGroup();
    void fileSuffixAndIcon_data();
    void fileSuffixAndIcon();

    void emojiLineMeasuresWhatItWouldInsert_data();
    void emojiLineMeasuresWhatItWouldInsert();

    void peerPictureLimit_data();
    void peerPictureLimit();

    void trIdAsksTheHostInTheHelpersContext();
    void warningOncePerPeriodAndKey();
    void oncePerPeriodIsOneStatement();
};

void TestCommon::init()
{
    EngineFixture::reset();
    addClass();
}

void TestCommon::memberName_data()
{
    QTest::addColumn<quint64>("uid");
    QTest::addColumn<bool>("nickname");
    QTest::addColumn<bool>("skipLoggedOut");
    QTest::addColumn<QString>("name"); // "-": no entry
    QTest::newRow("nickname in the class") << Amara << true << false << QStringLiteral("Amy");
    QTest::newRow("plain: the user's name") << Amara << false << false << QStringLiteral("Amara Diallo");
    QTest::newRow("no nickname: the user's name") << Felix << true << false << QStringLiteral("Felix Moreau");
    QTest::newRow("unknown user: no entry") << quint64(4040) << true << false << QStringLiteral("-");
    QTest::newRow("logged-out account, kept") << Gone << false << false << QStringLiteral("Old Account");
    // Same account as the row above: only the option decides whether it has an entry.
    QTest::newRow("logged-out account, skipped") << Gone << false << true << QStringLiteral("-");
}

void TestCommon::memberName()
{
    QFETCH(quint64, uid);
    QFETCH(bool, nickname);
    QFETCH(bool, skipLoggedOut);
    QFETCH(QString, name);
    MemberNameOptions options = nickname ? MemberNameOptions::nickname() : MemberNameOptions::plain();
    options.skipLoggedOut = skipLoggedOut;
    const std::optional<QString> found = KivChat::memberName(Group, uid, options);
    // A missing name is turned into the table's "-" mark, so found and not found go through one
    // comparison.
    QCOMPARE(found.value_or(QStringLiteral("-")), name);
    // The lookup of several must agree with the single one. Felix is asked for as well, so a uid
    // without an entry is seen to be left out without losing the others; in his own row he is
    // asked for twice and still has one entry.
    const std::map<quint64, QString> names = memberNames(Group, {uid, Felix}, options);
    QCOMPARE(names.count(uid) == 1, name != QLatin1String("-"));
    // Holds under either kind of option, since Felix has no nickname.
    QCOMPARE(names.at(Felix), QStringLiteral("Felix Moreau"));
}

void TestCommon::memberNameOrFallsBack()
{
    QCOMPARE(memberNameOr(Group, Amara, MemberNameOptions::nickname(), QStringLiteral("talker")),
             QStringLiteral("Amy"));
    // No user 4040 exists, so the caller's fallback is returned.
    QCOMPARE(memberNameOr(Group, 4040, MemberNameOptions::nickname(), QStringLiteral("talker")),
             QStringLiteral("talker"));
}

void TestCommon::memberQueriesAreLoggedWhenAsked()
{
    LogCapture log;
    // Without logged() the lookup must leave no line; this comes first, while the capture is still
    // empty.
    KivChat::memberName(Group, Amara, MemberNameOptions::nickname());
    QVERIFY(log.containing(QStringLiteral("get cluster member nickname")).isEmpty());
    KivChat::memberName(Group, Amara, MemberNameOptions::nickname().logged());
    memberNames(Group, {Amara, Felix}, MemberNameOptions::plain().logged());
    const QList<LogCapture::Record> lines = log.containing(QStringLiteral("get cluster member nickname"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).type, QtInfoMsg);
    QCOMPARE(lines.at(0).message, QStringLiteral("get cluster member nickname, cid 2_501 uid: 2001"));
    // Asked for two, the line names the conversation only.
    QCOMPARE(lines.at(1).message, QStringLiteral("get cluster member nickname, cid 2_501"));

    // Rows ask at every paint: the same line again within the period is left out, another
    // member's is written, and once the period is over (here: forgotten) the line comes again.
    for (int paint = 0; paint < 3; ++paint)
        KivChat::memberName(Group, Amara, MemberNameOptions::nickname().logged());
    // Two lines so far, and the three repeats above add none; Felix's differs by its uid, which
    // makes three.
    KivChat::memberName(Group, Felix, MemberNameOptions::nickname().logged());
    QCOMPARE(log.containing(QStringLiteral("get cluster member nickname")).size(), 3);
    QCOMPARE(log.containing(QStringLiteral("get cluster member nickname")).last().message,
             QStringLiteral("get cluster member nickname, cid 2_501 uid: %1").arg(Felix));
    // Forgetting the written lines stands in for waiting out the period; Amara's line is then
    // written a fourth time.
    KivUtils::resetLogDistinct();
    KivChat::memberName(Group, Amara, MemberNameOptions::nickname().logged());
    QCOMPARE(log.containing(QStringLiteral("get cluster member nickname")).size(), 4);
}

void TestCommon::cachedUserName()
{
    // No user 4040 is added, only a single-lesson course with that id, so the name found must be
    // the course's. For 4041 there is neither, and the result is empty.
    ContactsEngine::instance()->addCluster(
        ClusterBuilder(ClusterID(4040, ClusterType::SingleLessonCourse)).named(QStringLiteral("Lin Wei")));
    QCOMPARE(KivChat::cachedUserName(4040), QStringLiteral("Lin Wei"));
    QCOMPARE(KivChat::cachedUserName(4041), QString());
}

void TestCommon::fileGroup_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<FileGroup>("group");
    QTest::addColumn<QString>("icon");
    const QString dir = QStringLiteral(":/chat/images/chat/");
    QTest::newRow("webm") << "webm" << FileGroup::Video << dir + "file_video.svg";
    QTest::newRow("ogg is a video") << "ogg" << FileGroup::Video << dir + "file_video.svg";
    QTest::newRow("docm") << "docm" << FileGroup::Word << dir + "file_word.svg";
    QTest::newRow("csv") << "csv" << FileGroup::Sheet << dir + "file_xls.svg";
    // The suffix go belongs to the texts; FileGroup::Go is what sgf gives, further down.
    QTest::newRow("go is source code") << "go" << FileGroup::Text << dir + "file_txt.svg";
    QTest::newRow("acc") << "acc" << FileGroup::Audio << dir + "file_audio.svg";
    QTest::newRow("pptippt") << "pptippt" << FileGroup::Slides << dir + "file_ppt.svg";
    QTest::newRow("kivppt") << "kivppt" << FileGroup::KivSlides << dir + "file_kivppt.svg";
    QTest::newRow("pdf") << "pdf" << FileGroup::Pdf << dir + "file_pdf.svg";
    QTest::newRow("bmp") << "bmp" << FileGroup::Image << dir + "file_image.svg";
    QTest::newRow("kivdv") << "kivdv" << FileGroup::KivFile << dir + "file_kiv.svg";
    QTest::newRow("kivdb") << "kivdb" << FileGroup::KivDb << dir + "file_kivdb.svg";
    QTest::newRow("sgf") << "sgf" << FileGroup::Go << dir + "file_sgf.svg";
    QTest::newRow("fen") << "fen" << FileGroup::Chess << dir + "file_fen.svg";
    QTest::newRow("epub") << "epub" << FileGroup::Epub << dir + "file_epub.svg";
    QTest::newRow("kivdoc") << "kivdoc" << FileGroup::KivDoc << dir + "file_kivdoc.svg";
    QTest::newRow("kivmp4") << "kivmp4" << FileGroup::KivVideo << dir + "file_kivmp4.svg";
    QTest::newRow("compared exactly: PDF") << "PDF" << FileGroup::Other << dir + "file_default.svg";
    QTest::newRow("unknown") << "gz" << FileGroup::Other << dir + "file_default.svg";
    QTest::newRow("empty") << "" << FileGroup::Other << dir + "file_default.svg";
}

void TestCommon::fileGroup()
{
    QFETCH(QString, suffix);
    QFETCH(FileGroup, group);
    QFETCH(QString, icon);
    QCOMPARE(KivChat::fileGroup(suffix), group);
    QCOMPARE(fileGroupIcon(group), icon);
    // The path starts with ":/", so this looks in the program's Qt resources: an icon renamed or
    // left out of them fails here, even if the mapping is right.
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
}

void TestCommon::fileSuffixAndIcon_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("icon"); // of the suffix in lower case
    const QString dir = QStringLiteral(":/chat/images/chat/");
    QTest::newRow("last suffix") << QStringLiteral("photos.tar.gz") << QStringLiteral("gz") << dir + "file_default.svg";
    // fileGroup() alone puts "PDF" under Other, so the pdf icon expected here shows that the icon
    // lookup lowers the case first, while fileSuffix() keeps it as written.
    QTest::newRow("case kept") << QStringLiteral("Report.PDF") << QStringLiteral("PDF") << dir + "file_pdf.svg";
    QTest::newRow("no dot") << QStringLiteral("README") << QString() << dir + "file_default.svg";
    QTest::newRow("dot at the end") << QStringLiteral("draft.") << QString() << dir + "file_default.svg";
    // The leading dot counts like any other: all that follows is the suffix, though nothing is
    // left as a name.
    QTest::newRow("dot at the start") << QStringLiteral(".epub") << QStringLiteral("epub") << dir + "file_epub.svg";
}

void TestCommon::fileSuffixAndIcon()
{
    QFETCH(QString, fileName);
    QFETCH(QString, suffix);
    QFETCH(QString, icon);
    QCOMPARE(KivChat::fileSuffix(fileName), suffix);
    QCOMPARE(KivChat::fileIconOfName(fileName), icon);
}

void TestCommon::emojiLineMeasuresWhatItWouldInsert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("reached");
    // At 12 px "Hi " is 16 pixels, "Hi" 12 and " tomorrow" 61; an emoji is 16.
    QTest::newRow("fits: a line feed is a blank") << "Hi\r\n[smile]" << 200 << "Hi <[smile]>" << 32 << false;
    // The carriage return goes without leaving a blank: 12 for "Hi" and 16 for the emoji make 28.
    // In the row above the line feed became a blank before the caller's rule could remove it,
    // hence 32.
    QTest::newRow("the caller's rule drops the carriage return")
        << "Hi\r[smile]" << 200 << "Hi<[smile]>" << 28 << false;
    // 16 for "Hi " and 16 for the emoji make 32, which passes 30, so " there" is dropped and three
    // dots end the line. The dots aren't counted in the used width.
    QTest::newRow("an emoji reaches the budget") << "Hi [smile] there" << 30 << "Hi <[smile]>..." << 32 << true;
    // The emoji leaves 40 - 16 = 24 for the text, which is shortened to that with an ellipsis
    // character. The used width still counts the whole text: 16 + 61 = 77.
    QTest::newRow("text reaches the budget: cut to the 24 left")
        << "[smile] tomorrow" << 40 << QString::fromUtf8("<[smile]> t\u2026") << 77 << true;
    QTest::newRow("empty") << "" << 40 << "" << 0 << false;
    QTest::newRow("a NUL is neither measured nor laid")
        << QStringLiteral("Hi") + QChar(0) + QStringLiteral("[smile]") << 200 << "Hi<[smile]>" << 28 << false;
}

void TestCommon::emojiLineMeasuresWhatItWouldInsert()
{
    QFETCH(QString, text);
    QFETCH(int, budget);
    QFETCH(QString, shown);
    QFETCH(int, used);
    QFETCH(bool, reached);
    // Without a cursor the line is only measured. The same call with a cursor must give the same
    // two results, so a caller can rely on the measure before inserting.
    const EmojiLine measured = layEmojiLine(text, metrics(), budget, &dropLineBreaks);
    QCOMPARE(measured.used, used);
    QCOMPARE(measured.reached, reached);

    QTextDocument doc;
    QTextCursor cursor(&doc);
    const EmojiLine inserted = layEmojiLine(text, metrics(), budget, &dropLineBreaks, &cursor);
    QCOMPARE(inserted.used, used);
    QCOMPARE(inserted.reached, reached);
    QCOMPARE(documentText(doc), shown);
}

void TestCommon::peerPictureLimit_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("within");
    // The only row with real pixel data; its 6 x 4 size is what the test expects back from
    // decoding.
    QImage small(6, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    QTest::newRow("small picture") << png << true;
    // A header alone declares the size: 5792 x 5792 is within 32 Mi pixels, 5793 x 5793 is not.
    QTest::newRow("largest square within") << QByteArray("P6\n5792 5792\n255\n") << true;
    // 5793 x 5793 is 33,558,849 pixels, just over the 33,554,432 allowed; 5792 x 5792 is
    // 33,547,264.
    QTest::newRow("square past the limit") << QByteArray("P6\n5793 5793\n255\n") << false;
    // The height is far below 5793, but 65535 x 600 is 39,321,000 pixels: the product counts, not
    // the longer side.
    QTest::newRow("long strip past the limit") << QByteArray("P6\n65535 600\n255\n") << false;
    QTest::newRow("not a picture") << QByteArray("{\"fileId\":\"x\"}") << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

// Pictures from other people are decoded only when their declared size is known and small
// enough; the small one decodes whole.
void TestCommon::peerPictureLimit()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, within);
    QCOMPARE(isPeerPictureWithinLimit(data), within);
    // Picks out the row with a complete PNG. The header within the limit has no pixels behind it,
    // so decoding isn't checked for it.
    if (data.startsWith("\x89PNG"))
        QCOMPARE(decodePeerPicture(data).size(), QSize(6, 4));
    if (!within)
        QVERIFY(decodePeerPicture(data).isNull());
}

void TestCommon::trIdAsksTheHostInTheHelpersContext()
{
    ContextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    translator.contexts.clear(); // the application asks for its own texts as a translator comes
    const QString text = trId("ID_showmore");
    // Taken out before the comparisons, so the list holds just what was asked between the clear
    // and here.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, QStringLiteral("English"));
    // Comparing the whole list also proves that the host was asked once, with no second context
    // tried.
    QCOMPARE(translator.contexts, QStringList{QStringLiteral("KivChat")});
}

void TestCommon::warningOncePerPeriodAndKey()
{
    LogCapture log(false);
    warnAbout(QStringLiteral("cid 2_501"));
    warnAbout(QStringLiteral("cid 2_501"));
    warnAbout(QStringLiteral("cid 2_502"));
    // Still left out although another key was logged in between: the period is kept for each key,
    // not just for the latest line.
    warnAbout(QStringLiteral("cid 2_501"));
    const QList<LogCapture::Record> lines = log.records(QtWarningMsg);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).message, QStringLiteral("odd content cid 2_501"));
    QCOMPARE(lines.at(1).message, QStringLiteral("odd content cid 2_502"));
    // The record names the code that logs, not the helper.
    QVERIFY2(lines.at(0).function.contains(QStringLiteral("warnAbout")), qPrintable(lines.at(0).function));
    // The file, like the function above, must be the caller's, so the macro has to take its place
    // in the code where it is used.
    QVERIFY(lines.at(0).file.endsWith(QStringLiteral("tst_common.cpp")));
    // Once the period is over (here: forgotten) the line comes again.
    KivUtils::resetLogDistinct();
    warnAbout(QStringLiteral("cid 2_501"));
    QCOMPARE(log.records(QtWarningMsg).size(), 3);
}

// If the macro opened a bare if, the else would bind to that one: the first pass would log
// "first", the second would do nothing, and one line would come instead of two.
void TestCommon::oncePerPeriodIsOneStatement()
{
    LogCapture log(false);
    for (bool first : {true, false}) {
        // An if without braces keeps its else.
        if (first)
            KIV_INFO_ONCE_PER(300, QStringLiteral("first")) << "first";
        else
            KIV_INFO_ONCE_PER(300, QStringLiteral("second")) << "second";
    }
    const QList<LogCapture::Record> lines = log.records(QtInfoMsg);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).message, QStringLiteral("first"));
    QCOMPARE(lines.at(1).message, QStringLiteral("second"));
}

void TestCommon::uploadDialogsStartWhereTheRememberedPathStillIs_data()
{
    QTest::addColumn<QString>("remembered"); // under a folder of the test's
    QTest::addColumn<QString>("start");      // "documents" for the user's documents
    QTest::newRow("the file chosen last: offered again") << "letters/Field trip letter.pdf"
                                                         << "letters/Field trip letter.pdf";
    QTest::newRow("a folder") << "letters" << "letters";
    // The name is dropped when the file is gone, so the dialog opens in the folder without
    // offering a file that no longer exists.
    QTest::newRow("a file gone from its folder: the folder, no name")
        << "letters/Old letter.pdf" << "letters";
    // The search goes up one level only: the temporary folder above "gone" exists, yet the
    // documents are expected.
    QTest::newRow("a file whose folder is gone too: the documents") << "gone/Old letter.pdf" << "documents";
    QTest::newRow("nothing remembered") << "" << "documents";
}

void TestCommon::uploadDialogsStartWhereTheRememberedPathStillIs()
{
    QFETCH(QString, remembered);
    QFETCH(QString, start);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("letters")));
    // Left empty, as only its existence matters.
    QFile letter(dir.filePath(QStringLiteral("letters/Field trip letter.pdf")));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    letter.close();
    // An empty entry is stored as an empty path; dir.filePath("") would name the temporary folder
    // itself, which exists, and the row would test a remembered folder instead.
    KivSettings::instance()->setUploadFilesPath(remembered.isEmpty() ? QString() : dir.filePath(remembered));
    // "documents" is a mark in the table, since the real location depends on the user and the
    // platform.
    const QString expected = start == QLatin1String("documents")
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : dir.filePath(start);
    QCOMPARE(KivChat::uploadDialogStart(), expected);
}

// The class with Q_OBJECT is defined in this .cpp, so moc's output is included below, after the
// class is complete.
QTEST_MAIN(TestCommon)
#include "tst_common.moc"
