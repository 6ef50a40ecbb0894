/*
 * Drives the chat editor through its public calls and key events, then reads the result back from
 * its text document. Most checks go through objects(), which turns the document into a short list
 * of kinds, so that one comparison covers what was inserted, what was left out and in which order.
 * The files to insert are made on the spot by makeFile in a temporary folder that goes away with
 * the test. Each test builds its own editor, so no content or limit carries over from one to the
 * next.
 */
#include "EngineFixture.h"

#include <KivWidgets/ChatTextEdit.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextImageFormat>
#include <QtTest>

namespace {

// The kinds of the editor's objects in order, with "t" for a run of text and "e" for an emoji.
QStringList objects(const ChatTextEdit &edit)
{
    QStringList seen;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (int i = 0; i < (format.isImageFormat() || format.objectType() ? it.fragment().length() : 1); ++i) {
                if (format.objectType() == EmojiObjectType)
                    seen << QStringLiteral("e");
                else if (format.isImageFormat())
                    seen << QString::number(format.intProperty(ChatObjectProperty::KindProperty));
                else
                    seen << QStringLiteral("t");
            }
        }
    }
    return seen;
}

// Returns an empty path if the file cannot be opened. A ".png" name gets a real 4 by 4 picture and
// ignores size; other names get a file of that many bytes.
QString makeFile(const QTemporaryDir &dir, const QString &name, qint64 size = 3)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    if (name.endsWith(QLatin1String(".png"))) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Closed first, because save opens the same path for writing itself.
        file.close();
        image.save(path);
    } else {
        // Sets the length without building the content in memory, which matters for the file just
        // over the size limit.
        file.resize(size);
    }
    return path;
}

} // namespace

// The host's chat editor as the composer relies on it: what it inserts, its limits, its signals.
class TestChatTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void urlsBecomePicturesAndFiles();
    void refusedKindsAreLeftOut();
    void attachmentsBeyondTheLimitAreRefused();
    void recalledTextComesBackWithItsEmoji();
    void messageOfAnotherTypeIsOneObject();
    void pastedMarkupBringsOnlyItsText();
    void enterSendsShiftEnterBreaksTheLine();
    void fileNamesAndSizes();
    void pictureKeepsWhatIsBeforeItInSight();
};

void TestChatTextEdit::init()
{
    EngineFixture::reset();
}

void TestChatTextEdit::urlsBecomePicturesAndFiles()
{
    QTemporaryDir dir;
    ChatTextEdit edit;
    // Has to stand before the call that logs it. The test also fails if this message never comes,
    // so it checks that the web address was refused aloud.
    QTest::ignoreMessage(QtWarningMsg, "not a local file to insert: \"https://example.com/x.png\"");
    edit.insertUrls({QUrl::fromLocalFile(makeFile(dir, "a.png")), QUrl::fromLocalFile(makeFile(dir, "notes.txt")),
                     QUrl(QStringLiteral("https://example.com/x.png"))});
    QCOMPARE(objects(edit), (QStringList{"1", "3"}));
    QVERIFY(!edit.isEmpty());
    // The picture is the first fragment, so one step forward gives the file.
    const QTextCharFormat file = (++edit.document()->begin().begin()).fragment().charFormat();
    QCOMPARE(file.stringProperty(ChatObjectProperty::FilePathProperty), dir.filePath("notes.txt"));
}

void TestChatTextEdit::refusedKindsAreLeftOut()
{
    QTemporaryDir dir;
    ChatTextEdit edit;
    edit.setIsAllowImage(false);
    edit.insertUrls({QUrl::fromLocalFile(makeFile(dir, "a.png")), QUrl::fromLocalFile(makeFile(dir, "b.txt"))});
    QCOMPARE(objects(edit), QStringList{"3"});
    // With pictures and files both refused, a drop that holds just a file is turned down before
    // anything is inserted.
    edit.setIsAllowFile(false);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(dir.filePath("b.txt"))});
    QVERIFY(!edit.canInsertFromMimeData(&drop));
}

void TestChatTextEdit::attachmentsBeyondTheLimitAreRefused()
{
    QTemporaryDir dir;
    ChatTextEdit edit;
    QSignalSpy overstep(&edit, &ChatTextEdit::fileOverstep);
    QList<QUrl> urls;
    // Two files more than the limit, under different names. The whole call raises one signal, not
    // one for each refused file.
    for (int i = 0; i < ChatTextEdit::MaxAttachments + 2; ++i)
        urls << QUrl::fromLocalFile(makeFile(dir, QStringLiteral("f%1.txt").arg(i)));
    edit.insertUrls(urls);
    QCOMPARE(objects(edit).size(), ChatTextEdit::MaxAttachments);
    QCOMPARE(overstep.count(), 1);
    QVERIFY(edit.hasFileOverstep());

    // A file one byte over the size limit raises the same signal but leaves hasFileOverstep false:
    // that flag goes with the number of attachments.
    ChatTextEdit other;
    QSignalSpy large(&other, &ChatTextEdit::fileOverstep);
    other.insertUrls({QUrl::fromLocalFile(makeFile(dir, "big.bin", ChatTextEdit::MaxFileSize + 1))});
    QVERIFY(other.isEmpty());
    QCOMPARE(large.count(), 1);
    QVERIFY(!other.hasFileOverstep());
}

void TestChatTextEdit::recalledTextComesBackWithItsEmoji()
{
    ChatTextEdit edit;
    edit.insertMsgContent(QStringLiteral("hi [smile][nosuch]!"));
    // A known name becomes one object, which plain text shows as the replacement character; an
    // unknown name stays as typed, brackets included.
    QCOMPARE(edit.toPlainText(),
             QStringLiteral("hi ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("[nosuch]!"));
    QCOMPARE(objects(edit), (QStringList{"t", "e", "t"}));
}

void TestChatTextEdit::messageOfAnotherTypeIsOneObject()
{
    ChatTextEdit edit;
    edit.insertMsgContent(QStringLiteral("{\"id\":3}"), 8, QStringLiteral("{}"));
    // The object's kind, 7, is not the message's content type, 8; the type and the content are
    // kept as properties of the format.
    QCOMPARE(objects(edit), QStringList{"7"});
    const QTextCharFormat format = edit.document()->begin().begin().fragment().charFormat();
    QCOMPARE(format.intProperty(ChatObjectProperty::ContentTypeProperty), 8);
    QCOMPARE(format.stringProperty(ChatObjectProperty::ContentProperty), QStringLiteral("{\"id\":3}"));
}

void TestChatTextEdit::pastedMarkupBringsOnlyItsText()
{
    ChatTextEdit edit;
    QMimeData pasted;
    // The markup offers bold type and a picture from a local file. Neither may get in: one plain
    // run of text is expected.
    pasted.setHtml(QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\">"));
    pasted.setText(QStringLiteral("bold"));
    edit.insertFromMimeData(&pasted);
    QCOMPARE(objects(edit), QStringList{"t"});
    QCOMPARE(edit.toPlainText(), QStringLiteral("bold"));
    QVERIFY(!edit.document()->begin().begin().fragment().charFormat().font().bold());
}

void TestChatTextEdit::enterSendsShiftEnterBreaksTheLine()
{
    ChatTextEdit edit;
    QSignalSpy send(&edit, &ChatTextEdit::sendMessage);
    edit.insertPlainText(QStringLiteral("a"));
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_B);
    QCOMPARE(edit.toPlainText(), QStringLiteral("a\nb"));
    QCOMPARE(send.count(), 0);
    // Return and the keypad's Enter each send once. The text stays afterwards, so clearing it is
    // up to whoever receives the signal.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QCOMPARE(send.count(), 2);
    QCOMPARE(edit.toPlainText(), QStringLiteral("a\nb"));
}

void TestChatTextEdit::fileNamesAndSizes()
{
    QTemporaryDir dir;
    QCOMPARE(ChatTextEdit::newFileName(dir.path(), "a.png"), QStringLiteral("a.png"));
    makeFile(dir, "a.png");
    makeFile(dir, "a (1).png");
    // The number goes up until a name is free: "a.png" and "a (1).png" are taken, so 2 is next.
    QCOMPARE(ChatTextEdit::newFileName(dir.path(), "a.png"), QStringLiteral("a (2).png"));
    QCOMPARE(ChatTextEdit::formatFileSize(512), QStringLiteral("512 B"));
    // 1536 / 1024 = 1.5. Sizes from a kilobyte up show one decimal, plain bytes none.
    QCOMPARE(ChatTextEdit::formatFileSize(1536), QStringLiteral("1.5 KB"));
    QCOMPARE(ChatTextEdit::formatFileSize(qint64(12) * 1024 * 1024), QStringLiteral("12.0 MB"));
    // The name alone decides, as no such file exists here; the case of the ending does not matter.
    QVERIFY(ChatTextEdit::filterImage("Photo.JPG"));
    QVERIFY(!ChatTextEdit::filterImage("photo.svg"));
}

void TestChatTextEdit::pictureKeepsWhatIsBeforeItInSight()
{
    QTemporaryDir dir;
    ChatTextEdit edit;
    // The callback refers to dir, which is declared before the editor and so outlives it.
    edit.setPictureFolder([&dir]() { return dir.path(); });
    // The editor is 80 pixels high and the photo 600, so the photo fits only if it is scaled down.
    edit.resize(400, 80);
    edit.show();
    edit.insertPlainText(QStringLiteral("The plan: "));
    edit.insertUrls({QUrl::fromLocalFile(makeFile(dir, "plan.pdf"))});
    QImage photo(600, 600, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    edit.insertImage(QPixmap::fromImage(photo));
    QCOMPARE(objects(edit).mid(objects(edit).size() - 2), (QStringList{"3", "1"}));
    QTextBlock::iterator last = edit.document()->begin().begin();
    QTextImageFormat picture;
    for (; !last.atEnd(); ++last) {
        if (last.fragment().charFormat().intProperty(ChatObjectProperty::KindProperty) == ChatObjectKind::Image)
            picture = last.fragment().charFormat().toImageFormat();
    }
    QVERIFY(picture.isValid());
    QVERIFY2(picture.height() <= edit.viewport()->height(), qPrintable(QString::number(picture.height())));
    // The text at the start is still shown.
    QCOMPARE(edit.verticalScrollBar()->value(), 0);
    // The rectangle of a cursor at the document's start must lie in view, which checks the text's
    // position as well as the scroll bar's value.
    QVERIFY(edit.viewport()->rect().contains(edit.cursorRect(QTextCursor(edit.document())).center()));
}

QTEST_MAIN(TestChatTextEdit)
#include "tst_chattextedit.moc"
