/*
 * Feeds a table of payloads to the composer's editor, once through the clipboard and once through
 * a drop, and compares what the document then holds with one expected string. initTestCase writes
 * the files the payloads refer to into a temporary folder that lives as long as the test object,
 * and init resets the engine before each row. The data method writes file addresses with a
 * "files:" prefix, which the test method turns into the real folder while it builds the mime data.
 * holds flattens the document into the notation of the expected column, so text, order and kinds
 * of objects are checked in one comparison.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"

#include <KivChat/common/ChatPictureFolder.h>
#include <KivChat/composer/ChatSendWidget.h>
#include <KivWidgets/ChatTextEdit.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QtTest>

using namespace KivEngine;
using namespace ComposerFixture;

namespace {

// The editor's document in one line: its text, "\n" between blocks, and its objects in
// brackets: "[picture in the private folder]" for a picture the editor saved itself,
// "[picture <name>]" for a local picture, "[file <name>]".
QString holds(const ChatTextEdit &edit)
{
    QString seen;
    // A line separator inside a block would come out of the fragment's text as U+2028, so
    // "second<br>third" matches its expected "\n" only when the break starts a new block.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        if (block != edit.document()->begin())
            seen += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) {
                seen += it.fragment().text();
                continue;
            }
            const int kind = format.intProperty(ChatObjectProperty::KindProperty);
            const QString path = QUrl(format.toImageFormat().name()).toLocalFile();
            // Neighbouring characters with equal formats form one fragment, so the same picture
            // twice in a row is a single fragment of length 2. The loop gives each its own entry.
            for (int i = 0; i < it.fragment().length(); ++i) {
                if (kind == ChatObjectKind::File)
                    seen += QStringLiteral("[file %1]").arg(QFileInfo(path).fileName());
                else if (QFileInfo(path).absolutePath() == ChatPictureFolder::path())
                    seen += QStringLiteral("[picture in the private folder]");
                else
                    seen += QStringLiteral("[picture %1]").arg(QFileInfo(path).fileName());
            }
        }
    }
    return seen;
}

} // namespace

// What the composer's editor keeps of a paste or a drop: every part, in order.
class TestPasteAndDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void everyPartIsKept_data();
    void everyPartIsKept();

private:
    QTemporaryDir m_files;
};

void TestPasteAndDrop::initTestCase()
{
    // A check that fails here ends the setup, and Qt Test then runs none of the rows.
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
    QVERIFY(m_files.isValid());
    QFile notes(m_files.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::green);
    QVERIFY(photo.save(m_files.filePath(QStringLiteral("photo.png"))));
    // One white pixel; Qt reads GIF but does not write it.
    QFile gif(m_files.filePath(QStringLiteral("wave.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write(QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c0000"
                                  "0000010001000002024401003b"));
    gif.close();
    // Reading the file back shows that a GIF reader is present. Without this, a missing one would
    // surface later as a puzzling failure of the GIF row.
    QVERIFY(!QImage(gif.fileName()).isNull());
}

void TestPasteAndDrop::init()
{
    EngineFixture::reset();
    addCluster(Group, 1001, {{Me, QStringLiteral("Me")}, {1001, QStringLiteral("Mr. Okafor"), 3}});
}

void TestPasteAndDrop::everyPartIsKept_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // Addresses; "files:" stands for the folder of the test's files.
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("expected");

    // The test method looks for the same literal, so the two must change together.
    const QString files = QStringLiteral("files:");
    // One payload with what the editor should hold after it. An empty member leaves that format
    // out of the mime data altogether.
    struct Payload
    {
        const char *name;
        QString text;
        QString html;
        QStringList urls;
        bool picture;
        QString expected;
    };
    // Several rows offer the same thing in two formats and expect it once: a link whose text is
    // its own address gives one line, and files also listed as paths in the text give only their
    // objects.
    const QList<Payload> payloads{
        {"plain text", QStringLiteral("two\nlines"), {}, {}, false, QStringLiteral("two\nlines")},
        {"text and URL",
         QStringLiteral("Trip photos"),
         {},
         {QStringLiteral("https://example.com/trip")},
         false,
         QStringLiteral("Trip photos\nhttps://example.com/trip")},
        {"link with its address as text",
         QStringLiteral("https://example.com/trip"),
         QStringLiteral("<a href=\"https://example.com/trip\">https://example.com/trip</a>"),
         {QStringLiteral("https://example.com/trip")},
         false,
         QStringLiteral("https://example.com/trip")},
        {"HTML only",
         {},
         QStringLiteral("<p>First line</p><p>second<br>third &amp; last</p><img src=\"file:///etc/hostname\">"),
         {},
         false,
         QStringLiteral("First line\nsecond\nthird & last")},
        {"image and text", QStringLiteral("look"), {}, {}, true, QStringLiteral("look[picture in the private folder]")},
        {"file list with its paths as text",
         files + QStringLiteral("notes.txt\n") + files + QStringLiteral("photo.png"),
         {},
         {files + QStringLiteral("notes.txt"), files + QStringLiteral("photo.png")},
         false,
         QStringLiteral("[file notes.txt][picture photo.png]")},
        {"image only", {}, {}, {}, true, QStringLiteral("[picture in the private folder]")},
        {"a GIF file", {}, {}, {files + QStringLiteral("wave.gif")}, false, QStringLiteral("[picture wave.gif]")},
    };
    // The eight payloads become sixteen rows, and a paste and a drop of one payload share the same
    // expected value.
    for (const bool drop : {false, true}) {
        for (const Payload &payload : payloads) {
            QTest::addRow("%s, %s", drop ? "dropped" : "pasted", payload.name)
                << drop << payload.text << payload.html << payload.urls << payload.picture << payload.expected;
        }
    }
}

void TestPasteAndDrop::everyPartIsKept()
{
    QFETCH(bool, drop);
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QStringList, urls);
    QFETCH(bool, picture);
    QFETCH(QString, expected);

    const QString files = QStringLiteral("files:");
    // Nothing owns this object until one of the branches below takes it, so a check that returns
    // early must not be put in between.
    auto *mime = new QMimeData;
    if (!text.isEmpty())
        mime->setText(QString(text).replace(files, m_files.path() + QLatin1Char('/')));
    if (!html.isEmpty())
        mime->setHtml(html);
    QList<QUrl> addresses;
    for (const QString &url : urls) {
        // "files:" is six characters, so "files:notes.txt" becomes "notes.txt" inside the
        // temporary folder. Other addresses pass unchanged.
        addresses << (url.startsWith(files) ? QUrl::fromLocalFile(m_files.filePath(url.mid(files.size())))
                                            : QUrl(url));
    }
    if (!addresses.isEmpty())
        mime->setUrls(addresses);
    // The image is offered as data without a file, which is why the expected string places it in
    // the private folder.
    if (picture) {
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        mime->setImageData(image);
    }

    auto composer = openComposer(Group);
    ChatTextEdit *edit = editor(composer.get());
    if (drop) {
        // The events only point to the mime data, so the test keeps it alive until both have been
        // delivered.
        std::unique_ptr<QMimeData> owned(mime);
        const QPoint at = edit->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &enter);
        // A real drag drops only where the enter event was accepted, so the drop below means
        // something only after this check.
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &dropped);
    } else {
        // The clipboard takes ownership of the mime data, so it must not be deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        edit->paste();
    }
    QCOMPARE(holds(*edit), expected);
}

QTEST_MAIN(TestPasteAndDrop)
#include "tst_pasteanddrop.moc"
