/*
 * Checks the emoji and rendered pictures that are written into a QTextDocument as image objects,
 * and the reader that turns such a document back into pieces. Tests insert through a cursor, then
 * look at the result from two sides: the raw fragments and formats, and the pieces that
 * readDocument reports. Rendered pictures also leave the document, as PNG files in the run's
 * picture folder, so those tests check the disk and tidy up after themselves. Insertions that fail
 * must leave the document untouched.
 */
#include "EngineFixture.h"
#include "LogCapture.h"

#include <KivWidgets/ChatObjectProperty.h>
#include <KivChat/common/ChatObjects.h>
#include <KivChat/common/ChatPictureFolder.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

using namespace KivChat;

namespace {

// The pieces a reader meets: "t:<text>", "e:<code>", "i:<kind>".
QStringList pieces(const QTextDocument &document)
{
    // The reader calls back once per piece, in document order, so the list shows both the order
    // and how finely the content was split.
    QStringList seen;
    readDocument(document, [&seen](const DocumentPiece &piece) {
        switch (piece.what) {
        case DocumentPiece::Text:
            seen << QStringLiteral("t:") + piece.text;
            break;
        case DocumentPiece::Emoji:
            seen << QStringLiteral("e:") + piece.emojiCode;
            break;
        case DocumentPiece::Image:
            seen << QStringLiteral("i:%1").arg(piece.kind);
            break;
        }
    });
    return seen;
}

QImage picture()
{
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// The objects of the plug-in's rich-text documents: how they are written and read back.
class TestChatObjects : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void propertyIdsAndKinds();
    void equalEmojiInARowAreOneFragmentReadOncePerCharacter();
    void readerMeetsTextEmojiAndImagesInOrder();
    void unknownCodeInsertsNothing();
    void renderedObjectIsAFileImageAtTheScreenRatio();
    void renderedObjectThatCannotBeSavedInsertsNothing();
};

void TestChatObjects::init()
{
    // Runs before every test function, so none inherits engine state from the one before.
    EngineFixture::reset();
}

void TestChatObjects::propertyIdsAndKinds()
{
    // Compared with literal numbers on purpose: code built against the enums would still agree
    // with itself after a renumbering, while anything that uses the bare numbers would not.
    QCOMPARE(int(EmojiObjectType), 4097);
    QCOMPARE(int(ChatObjectProperty::KindProperty), 0x100001);
    QCOMPARE(int(ChatObjectProperty::EmojiSizeProperty), 0x100007);
    QCOMPARE(int(ChatObjectProperty::EmojiFlagProperty), 0x100008);
    QCOMPARE(int(ChatObjectProperty::ContentTypeProperty), 0x10000a);
    QCOMPARE(int(ChatObjectProperty::QuotedMsgIdProperty), 0x10000f);
    QCOMPARE(int(ChatObjectKind::TranslateLine), 4);
    QCOMPARE(int(ChatObjectKind::Mention), 6);
    QCOMPARE(int(ChatObjectKind::Quote), 9);
}

void TestChatObjects::equalEmojiInARowAreOneFragmentReadOncePerCharacter()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // Qt joins neighbouring characters of equal format into one fragment. Three equal emoji
    // therefore become a single fragment of length 3, and a reader that reported once per fragment
    // would lose two of them.
    for (int i = 0; i < 3; ++i)
        QVERIFY(insertEmojiObject(cursor, QStringLiteral("[rose]"), EmoteManager::Normal));
    int fragments = 0;
    // Walks the fragments of the first block, the only one here, as no line break was inserted.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        ++fragments;
        QCOMPARE(it.fragment().length(), 3);
    }
    QCOMPARE(fragments, 1);
    QCOMPARE(pieces(document), (QStringList{"e:[rose]", "e:[rose]", "e:[rose]"}));
}

void TestChatObjects::readerMeetsTextEmojiAndImagesInOrder()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("hi "));
    insertEmojiObject(cursor, QStringLiteral("[smile]"), EmoteManager::Small);
    QTextImageFormat file;
    file.setName(QStringLiteral("file:///tmp/a.png"));
    file.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::File);
    cursor.insertImage(file);
    QTextImageFormat bare; // without a kind: read as 0
    bare.setName(QStringLiteral("file:///tmp/b.png"));
    cursor.insertImage(bare);
    // The null character at the end is not passed on: the reader reports "bye" alone.
    cursor.insertText(QStringLiteral("bye") + QChar(0));
    // The two images have different formats and so stay separate fragments. Kind 3 comes from the
    // File property; the bare image has none, and a missing integer property reads as 0.
    QCOMPARE(pieces(document), (QStringList{"t:hi ", "e:[smile]", "i:3", "i:0", "t:bye"}));

    // The emoji of the conversation list's size class.
    const QTextCharFormat emoji = document.begin().begin().operator++().fragment().charFormat();
    // The second fragment, after "hi ", is the emoji. The Small class gives it 16 x 16.
    QCOMPARE(emoji.property(ChatObjectProperty::EmojiSizeProperty).toSize(), QSize(16, 16));
    // Emoji carry a kind as well, although the reader reports them by their code.
    QCOMPARE(emoji.intProperty(ChatObjectProperty::KindProperty), 2);
}

void TestChatObjects::unknownCodeInsertsNothing()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // An unknown code is refused by the return value, and not even a placeholder reaches the
    // document.
    QVERIFY(!insertEmojiObject(cursor, QStringLiteral("[unicorn]"), EmoteManager::Normal));
    QVERIFY(document.isEmpty());
}

void TestChatObjects::renderedObjectIsAFileImageAtTheScreenRatio()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // The picture is 60 x 30 pixels for a screen ratio of 2, so the format has to show it at 60 /
    // 2 = 30 by 30 / 2 = 15, while the file keeps all its pixels. The extra properties are passed
    // through to the format.
    QVERIFY(insertRenderedObject(cursor, picture(), 2.0,
                                 {{ChatObjectProperty::KindProperty, int(ChatObjectKind::Mention)},
                                  {ChatObjectProperty::MentionUidProperty, qulonglong(2001)}}));
    const QTextImageFormat format = document.begin().begin().fragment().charFormat().toImageFormat();
    QVERIFY(format.isValid());
    QCOMPARE(format.width(), 30.0);
    QCOMPARE(format.height(), 15.0);
    QCOMPARE(format.verticalAlignment(), QTextCharFormat::AlignMiddle);
    QCOMPARE(format.intProperty(ChatObjectProperty::KindProperty), 6);
    QCOMPARE(format.property(ChatObjectProperty::MentionUidProperty).toULongLong(), 2001ull);

    // A PNG in this run's private folder, named by its URL and held by the document too.
    const QUrl url(format.name());
    QVERIFY(url.isLocalFile());
    const QFileInfo file(url.toLocalFile());
    QCOMPARE(file.absolutePath(), ChatPictureFolder::path());
    QVERIFY(file.fileName().endsWith(QStringLiteral(".png")));
    QCOMPARE(QImage(file.filePath()).size(), QSize(60, 30));
    // The document's copy keeps the full 60 x 30 pixels, not the 30 x 15 it is laid out at.
    QCOMPARE(document.resource(QTextDocument::ImageResource, url).value<QImage>().size(), QSize(60, 30));

    // A second picture of the same second gets a name of its own.
    insertRenderedObject(cursor, picture(), 2.0, {});
    // The second picture was inserted without properties, so its format differs and it forms a
    // fragment of its own, reached by one step of the iterator.
    QTextBlock::iterator it = document.begin().begin();
    const QString first = it.fragment().charFormat().toImageFormat().name();
    ++it;
    QVERIFY(!it.atEnd());
    QVERIFY(it.fragment().charFormat().toImageFormat().name() != first);
    // The first file is removed by the path kept above, the second by the URL in its format.
    QFile::remove(file.filePath());
    QFile::remove(QUrl(it.fragment().charFormat().toImageFormat().name()).toLocalFile());
}

void TestChatObjects::renderedObjectThatCannotBeSavedInsertsNothing()
{
    // The folder's place taken by a file.
    const QString folder = ChatPictureFolder::path();
    // path() has just returned a usable folder. It is swapped for a plain file of the same name,
    // so no directory can be made there and saving must fail.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Created after the setup, so it holds only what the insertion logs.
    LogCapture log;
    QTextDocument document;
    QTextCursor cursor(&document);
    const bool inserted = insertRenderedObject(cursor, picture(), 1.0, {});
    // The blocking file goes before any check of the result: a failed QVERIFY returns at once and
    // would leave it in the way of later runs.
    QVERIFY(QFile::remove(folder));
    QVERIFY(!inserted);
    QVERIFY(document.isEmpty());
    // The count comes first, as first() needs a list that is not empty.
    QCOMPARE(log.containing(QStringLiteral("save mask img failed:")).size(), 1);
    QCOMPARE(log.containing(QStringLiteral("save mask img failed:")).first().type, QtWarningMsg);
}

QTEST_MAIN(TestChatObjects)
#include "tst_chatobjects.moc"
