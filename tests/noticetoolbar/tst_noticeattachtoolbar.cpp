// The attachment toolbar of a notice beside its attachment list: the limits of each kind counted
// with the whole selection, the size, side and Office checks with the texts that name the
// refused files, the order choices are added in, the upload folder, the cloud-disk picker's
// query and answer, and the link dialog.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"

#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachToolBar.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivCommon/CloudFileSelectWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivCustomNormalDialog.h>

#include <QFocusEvent>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using Data = QSharedPointer<ClusterNoticAttachData>;

namespace {

// Stands for the path remembered from an earlier choice. Nothing exists there; tests compare
// against it to see that a refused choice left the setting alone.
const QString EarlierFolder = QStringLiteral("/srv/earlier/choice.png");

// Records already attached that need nothing of the service.
Data attached(const QString &kind, int index)
{
    // Ids start at 900, away from the small ids used in the cloud answers. They depend on the
    // index alone, so the first picture, the first video and the first file share id 900.
    const quint64 id = 900 + quint64(index);
    Data data;
    if (kind == QLatin1String("image"))
        data = ClusterNoticAttachData::createCloudImageData(id, QStringLiteral("seen%1.png").arg(index), 2);
    else if (kind == QLatin1String("video"))
        data = ClusterNoticAttachData::createCloudVideoData(id, QStringLiteral("seen%1.mp4").arg(index), 2);
    else
        data = ClusterNoticAttachData::createCloudFileData(id, QStringLiteral("seen%1.pdf").arg(index), 2, false);
    // With conversion switched off the record gives no cause to ask the service, so filling the
    // list up to its limits sends no requests.
    data->supportTransform = false;
    return data;
}

// What a record is, in one line: its kind, cloud id, name, bytes and flags.
QString describe(const Data &data)
{
    // A link is told by its title and address alone, so it returns before the kind, size and flags
    // are looked at.
    if (data->isLink)
        return QStringLiteral("link:%1|%2").arg(data->linkTitle, data->linkAddress);
    const QString kind = data->isImage ? QStringLiteral("image")
        : data->isVideo                ? QStringLiteral("video")
                                       : QStringLiteral("file");
    QString line = QStringLiteral("%1:%2").arg(kind, data->fileName);
    // Id and size are added for cloud records only. A size of 3 in the picker's answer shows here
    // as 3072, so the line also checks the conversion to bytes.
    if (data->isCloud)
        line += QStringLiteral(":%1:%2").arg(data->originId).arg(qint64(data->fileSize));
    if (data->alias)
        line += QStringLiteral(":alias");
    // Marks a cloud document that cannot be converted. Pictures and videos never get the mark, so
    // "image:photo.jpg:12:2048" says nothing about their flag.
    if (data->isCloud && !data->isImage && !data->isVideo && !data->supportTransform)
        line += QStringLiteral(":fixed");
    return line;
}

// The cloud picker's page: the user chooses these entries and confirms.
std::function<int(QDialog *)> chooseInCloud(const QString &json, QString *query = nullptr, int *type = nullptr)
{
    // The pointers are kept in the returned function and written while the dialog is open, so the
    // caller's variables must outlive the click that opens it.
    return [json, query, type](QDialog *dialog) {
        auto *picker = dialog->findChild<CloudFileSelectWidget *>();
        // A dialog without the picker is rejected instead of dereferencing null; the test then
        // fails on its comparisons.
        if (!picker)
            return int(QDialog::Rejected);
        if (query)
            *query = picker->parameters();
        if (type)
            *type = qobject_cast<KivCustomNormalDialog *>(dialog)->dialogType();
        // The choice must be in place before OK is clicked, since OK closes the dialog with
        // whatever is chosen by then.
        picker->choose(json);
        picker->clickOk();
        return int(QDialog::Rejected); // the picker's OK has accepted it
    };
}

// The link dialog: the user types a title and an address and clicks OK, if OK lets itself be
// clicked.
std::function<int(QDialog *)> typeLink(const QString &title, const QString &address, bool *okEnabled = nullptr)
{
    return [title, address, okEnabled](QDialog *dialog) {
        auto *content = dialog->findChild<ClusterNoticLinkWidget *>();
        if (!content)
            return int(QDialog::Rejected);
        content->findChild<QLineEdit *>(QStringLiteral("linkTitleEdit"))->setText(title);
        content->findChild<QLineEdit *>(QStringLiteral("linkAddressEdit"))->setText(address);
        auto *ok = content->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"));
        // Read after both texts are set and before the click, because the click may end the
        // dialog.
        if (okEnabled)
            *okEnabled = ok->isEnabled();
        // Clicking a disabled button does nothing in Qt, so a refused address falls through to the
        // rejection below and no link is added.
        ok->click();
        return int(QDialog::Rejected); // unless OK has accepted it
    };
}

} // namespace

// A test fills the list through attach(), prepares the dialog's answer in a ModalAnswerer, presses
// a button with click(), then compares the records, the selectFileError signals and the remembered
// upload path. Functions ending in _data supply the rows, and init() and cleanup() run around each
// row, so no row sees another's attachments or files.
class TestNoticeAttachToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void countsIncludeTheWholeSelection_data();
    void countsIncludeTheWholeSelection();
    void withoutAListNoCountApplies();
    void eachFileIsChecked_data();
    void eachFileIsChecked();
    void localFilesPutPicturesAndVideosFirst();
    void dialogsStartAtTheUploadFolder_data();
    void dialogsStartAtTheUploadFolder();
    void cloudQueryNamesTheSchoolOnlyWhenKnown_data();
    void cloudQueryNamesTheSchoolOnlyWhenKnown();
    void cloudAnswerBecomesRecords_data();
    void cloudAnswerBecomesRecords();
    void linkOkFollowsTheRule_data();
    void linkOkFollowsTheRule();
    void linkIsAddedSimplified_data();
    void linkIsAddedSimplified();
    void linkRowIsRestyledOnFocus();

private:
    // A file in the test's folder: a picture of those pixels when pixels is valid, else a few
    // bytes; then grown (sparsely) to bytes when bytes is above 0.
    QString writeFile(const QString &name, const QSize &pixels = QSize(), qint64 bytes = 0);
    // "name", "name:bytes", "name@WxH" or "name@WxH:bytes".
    QString writeSpec(const QString &spec);
    // Adds records straight to the manager, past the toolbar and its limits, so a test can start
    // from a full or even overfull list.
    void attach(const QString &kind, int count);
    void click(const QString &button);
    QStringList records() const;

    // Expected messages in this class are therefore text ids with their arguments, such as
    // "ID_Cluster_Notice_ImageCountLimit_Number(1)", and do not depend on a language.
    IdTexts m_texts;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<QWidget> m_editor;
    // These three are built with m_editor as their parent and are not deleted here. They are stale
    // once cleanup() has reset the editor, until the next init() assigns new ones.
    ClusterNoticAttachManager *m_manager = nullptr;
    ClusterNoticAttachWidget *m_list = nullptr;
    ClusterNoticAttachToolBar *m_toolbar = nullptr;
};

void TestNoticeAttachToolbar::initTestCase()
{
    // Qt does not take ownership of a translator. It is a member of the test object so that it
    // lives as long as the tests that need it.
    QCoreApplication::installTranslator(&m_texts);
}

void TestNoticeAttachToolbar::init()
{
    EngineFixture::reset();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs without its
    // folder or its server.
    QVERIFY(m_dir->isValid());
    // Cloud files that convert ask the service; it is this machine's.
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    // The address is known only once the server listens, so this follows the check above. It must
    // also come before any test adds a cloud record that can convert.
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web",
                                                   m_server->baseUrl().toString());
    // Set again for every row, because an accepted choice overwrites it.
    KivSettings::instance()->setUploadFilesPath(EarlierFolder);
    // As the notice editor builds them: the manager, the list on it, the toolbar over both.
    m_editor = std::make_unique<QWidget>();
    m_manager = new ClusterNoticAttachManager(m_editor.get());
    m_list = new ClusterNoticAttachWidget(m_manager, m_editor.get());
    m_toolbar = new ClusterNoticAttachToolBar(m_manager, m_editor.get());
    // The toolbar gets its counts from this list; without the call the limits would not apply, as
    // withoutAListNoCountApplies() shows.
    m_toolbar->setAttachWidget(m_list);
}

void TestNoticeAttachToolbar::cleanup()
{
    // The widgets go first, while the server they may be asking and the files their records point
    // to still exist.
    m_editor.reset();
    m_server.reset();
    m_dir.reset();
}

QString TestNoticeAttachToolbar::writeFile(const QString &name, const QSize &pixels, qint64 bytes)
{
    // The result is the full path, or an empty string when writing fails; a caller that relies on
    // the file should check for that.
    const QString path = m_dir->filePath(name);
    if (pixels.isValid()) {
        QImage picture(pixels, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The format is given outright, so a picture named new0.jpg holds PNG data too. The name's
        // suffix decides what kind it counts as, not how it is written.
        if (!picture.save(path, "PNG"))
            return QString();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("notes") != 5)
            return QString();
    }
    if (bytes > 0) {
        QFile file(path);
        // resize() sets the exact length and would also cut a longer file. The picture rows ask
        // for sizes far above their PNG data, so the bytes are added behind it and the picture
        // stays readable.
        if (!file.resize(bytes))
            return QString();
    }
    return path;
}

QString TestNoticeAttachToolbar::writeSpec(const QString &spec)
{
    // "big.png@1x1:26214401" splits into "big.png@1x1" and 26214401, then into the name and 1 x 1.
    // With no colon, value(1) is empty and converts to 0, which writeFile() takes as no resizing.
    const QStringList sized = spec.split(QLatin1Char(':'));
    const qint64 bytes = sized.value(1).toLongLong();
    const QStringList named = sized.first().split(QLatin1Char('@'));
    QSize pixels;
    if (named.size() > 1) {
        const QStringList sides = named.at(1).split(QLatin1Char('x'));
        pixels = QSize(sides.value(0).toInt(), sides.value(1).toInt());
    } else if (ClusterNoticAttachManager::isImageType(QFileInfo(named.first()).suffix())) {
        // A picture name without sides still gets real pixels, because the toolbar reads a
        // picture's sides. Other names keep an invalid size and become a few bytes of text, videos
        // included.
        pixels = QSize(4, 3);
    }
    return writeFile(named.first(), pixels, bytes);
}

void TestNoticeAttachToolbar::attach(const QString &kind, int count)
{
    for (int i = 0; i < count; ++i)
        m_manager->addAttachData(attached(kind, i));
}

void TestNoticeAttachToolbar::click(const QString &button)
{
    // The buttons are found by their accessible name, so renaming one breaks these tests even if
    // it looks the same.
    for (QToolButton *tool : m_toolbar->findChildren<QToolButton *>()) {
        if (tool->accessibleName() == button) {
            // A failed comparison here leaves only this helper. The test is marked as failed, but
            // its caller carries on without the click.
            QCOMPARE(tool->size(), QSize(24, 24));
            tool->click();
            return;
        }
    }
    QFAIL("the toolbar has no such button");
}

QStringList TestNoticeAttachToolbar::records() const
{
    // Keeps the manager's order, so comparing the result checks the order of the attachments as
    // well as their contents.
    QStringList lines;
    for (const Data &data : m_manager->getAllAttachData())
        lines << describe(data);
    return lines;
}

void TestNoticeAttachToolbar::countsIncludeTheWholeSelection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("videos");
    QTest::addColumn<int>("files");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("error"); // empty: every chosen file is added
    QTest::addColumn<bool>("toast");

    const QString image = QStringLiteral("btnAttachImage");
    const QString local = QStringLiteral("btnAttachFile");
    // Numbers the names from 0: "new%1.png" with 2 gives new0.png and new1.png.
    const auto named = [](const QString &pattern, int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << pattern.arg(i);
        return names;
    };
    // The number in the text is the room left, not the excess: 15 allowed less 14 attached is 1,
    // although two were chosen.
    const QString imageLeft = QStringLiteral("ID_Cluster_Notice_ImageCountLimit_Number(%1)");
    QTest::newRow("images: 14 attached, 2 chosen")
        << image << 14 << 0 << 0 << named(QStringLiteral("new%1.png"), 2) << imageLeft.arg(1) << false;
    QTest::newRow("images: 14 attached, 1 chosen")
        << image << 14 << 0 << 0 << named(QStringLiteral("new%1.png"), 1) << QString() << false;
    // With no room left for the button's only kind, the click is refused at once. The chosen name
    // is written to disk but no dialog ever asks for it.
    QTest::newRow("images: 15 attached, told before any dialog")
        << image << 15 << 0 << 0 << named(QStringLiteral("new%1.png"), 1)
        << QStringLiteral("ID_Cluster_Notice_ImageCountLimit") << true;
    // Refused as a whole: 16 exceeds the room of 15, and the first fifteen are not taken in its
    // place.
    QTest::newRow("images: 16 at once with none attached")
        << image << 0 << 0 << 0 << named(QStringLiteral("new%1.jpg"), 16) << imageLeft.arg(15) << false;
    QTest::newRow("images: 15 at once with none attached")
        << image << 0 << 0 << 0 << named(QStringLiteral("new%1.jpg"), 15) << QString() << false;
    QTest::newRow("local videos: 14 attached, 2 chosen")
        << local << 0 << 14 << 0 << named(QStringLiteral("clip%1.mp4"), 2)
        << QStringLiteral("ID_Cluster_Notice_VideoCountLimit_Number(1)") << false;
    // Videos are full but this button also takes pictures and documents, so the dialog still opens
    // and the refusal comes after the choice. With no room at all the text carries no number.
    QTest::newRow("local videos: 15 attached, 1 chosen")
        << local << 0 << 15 << 0 << named(QStringLiteral("clip%1.mov"), 1) << QStringLiteral("ID_Cluster_Notice_VideoLimit")
        << false;
    QTest::newRow("local files: 13 attached, 3 chosen")
        << local << 0 << 0 << 13 << named(QStringLiteral("doc%1.pdf"), 3)
        << QStringLiteral("ID_Cluster_Notice_FileCountLimit_Number(2)") << false;
    QTest::newRow("local files: 15 attached, 1 chosen")
        << local << 0 << 0 << 15 << named(QStringLiteral("doc%1.pdf"), 1) << QStringLiteral("ID_Cluster_Notice_FilesLimit")
        << false;
    // Each kind has its own fifteen: thirty attachments of the other kinds do not stop a document.
    QTest::newRow("local files: pictures full, a document still fits")
        << local << 15 << 15 << 0 << named(QStringLiteral("doc%1.pdf"), 1) << QString() << false;
    // The brackets matter: without them "one.png" would be streamed into the row as the next
    // column instead of joining the list of names. One picture too many refuses the document
    // beside it as well.
    QTest::newRow("local files: a picture among documents counts as a picture")
        << local << 15 << 0 << 0 << (named(QStringLiteral("doc%1.pdf"), 1) << QStringLiteral("one.png"))
        << QStringLiteral("ID_Cluster_Notice_ImageLimit") << false;
    // Once pictures, videos and files are all at fifteen, nothing could be accepted, so this
    // button too refuses before opening a dialog.
    QTest::newRow("local files: all full")
        << local << 15 << 15 << 15 << named(QStringLiteral("doc%1.pdf"), 1)
        << QStringLiteral("ID_Cluster_Notice_FileCountLimit") << true;
    QTest::newRow("cloud disk: all full") << QStringLiteral("btnAttachCloud") << 15 << 15 << 15 << QStringList()
                                          << QStringLiteral("ID_Cluster_Notice_FileCountLimit") << true;
    // Fifteen files alone are enough to refuse a link, although pictures and videos still have
    // room.
    QTest::newRow("link: files full") << QStringLiteral("btnAttachLink") << 0 << 0 << 15 << QStringList()
                                      << QStringLiteral("ID_Cluster_Notice_FileCountLimit") << true;
}

void TestNoticeAttachToolbar::countsIncludeTheWholeSelection()
{
    QFETCH(QString, button);
    QFETCH(int, images);
    QFETCH(int, videos);
    QFETCH(int, files);
    QFETCH(QStringList, chosen);
    QFETCH(QString, error);
    QFETCH(bool, toast);
    attach(QStringLiteral("image"), images);
    attach(QStringLiteral("video"), videos);
    attach(QStringLiteral("file"), files);
    QStringList paths;
    for (const QString &name : chosen)
        paths << writeSpec(name);
    // Taken after the attaching, so the later comparisons count only what the click adds.
    const int before = m_manager->getAllAttachData().size();

    ModalAnswerer modal;
    // The answer has to be ready before the click: the dialog is modal, and click() returns only
    // when it has been answered.
    modal.answerFiles(paths);
    QSignalSpy refused(m_toolbar, &ClusterNoticAttachToolBar::selectFileError);
    click(button);

    // A refusal shown as a toast means that no dialog opened at all; in the other rows exactly one
    // file dialog must have.
    if (toast) {
        QVERIFY(modal.asked().isEmpty());
    } else {
        QCOMPARE(modal.asked(KivModal::Kind::File).size(), 1);
    }
    if (error.isEmpty()) {
        QCOMPARE(refused.count(), 0);
        // The manager and the list are checked separately, since the limits are counted on the
        // list while the records live in the manager.
        QCOMPARE(m_manager->getAllAttachData().size(), before + chosen.size());
        QCOMPARE(m_list->attachCount(), before + chosen.size());
        QCOMPARE(KivSettings::instance()->getUploadFilesPath(), paths.first());
        return;
    }
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(0).toString(), error);
    // The second argument tells the two refusals apart: true when the click itself was refused,
    // false when the chosen files were.
    QCOMPARE(refused.first().at(1).toBool(), toast);
    // Nothing of a refused choice is attached, and the dialog starts where it did.
    QCOMPARE(m_manager->getAllAttachData().size(), before);
    QCOMPARE(KivSettings::instance()->getUploadFilesPath(), EarlierFolder);
}

void TestNoticeAttachToolbar::withoutAListNoCountApplies()
{
    // Only the toolbar loses the list. m_list still follows the manager, so it can count the
    // result: 15 attached and 16 chosen make 31.
    m_toolbar->setAttachWidget(nullptr);
    attach(QStringLiteral("image"), 15);
    QStringList paths;
    for (int i = 0; i < 16; ++i)
        paths << writeSpec(QStringLiteral("more%1.png").arg(i));
    ModalAnswerer modal;
    modal.answerFiles(paths);
    QSignalSpy refused(m_toolbar, &ClusterNoticAttachToolBar::selectFileError);
    click(QStringLiteral("btnAttachImage"));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(m_list->imageCount(), 31);
}

void TestNoticeAttachToolbar::eachFileIsChecked_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("error"); // empty: accepted

    const QString local = QStringLiteral("btnAttachFile");
    // 25 MiB is 25 x 1024 x 1024 = 26214400 bytes and is still accepted; one byte more is not. The
    // picture is 1 x 1 so that the limit on its sides stays out of it.
    QTest::newRow("picture of 25 MiB") << local << QStringList{"big.png@1x1:26214400"} << QString();
    QTest::newRow("picture a byte over 25 MiB")
        << local << QStringList{"big.png@1x1:26214401"} << QStringLiteral("ID_Chat_MaxisizeOfImage: \"big.png\"");
    QTest::newRow("picture a byte over, by the pictures button") << QStringLiteral("btnAttachImage")
                                                                << QStringList{"big.png@1x1:26214401"}
                                                                << QStringLiteral("ID_Chat_MaxisizeOfImage: \"big.png\"");
    // 10000 is the longest side accepted. The next two rows pass it by one in width and then in
    // height, with the other side small, so each side is tested alone.
    QTest::newRow("picture 10000 x 1") << local << QStringList{"wide.png@10000x1"} << QString();
    QTest::newRow("picture 10001 x 50")
        << local << QStringList{"wide.png@10001x50"} << QStringLiteral("ID_Cluster_Notice_ImageFilePxLimit: \"wide.png\"");
    QTest::newRow("picture 50 x 10001")
        << local << QStringList{"tall.png@50x10001"} << QStringLiteral("ID_Cluster_Notice_ImageFilePxLimit: \"tall.png\"");
    // Here the size must exceed a minimum: 1024 bytes are refused and 1025 accepted. The text
    // names no file, unlike those for the other checks.
    QTest::newRow("docx of 1024 bytes")
        << local << QStringList{"plan.docx:1024"} << QStringLiteral("ID_Cluster_Notice_WPSFileSizeLimit");
    QTest::newRow("docx of 1025 bytes") << local << QStringList{"plan.docx:1025"} << QString();
    // Pins that the minimum goes by the lower-case suffix: the same ten bytes pass as DOCX, and as
    // pdf, which has no minimum.
    QTest::newRow("upper-case DOCX of 10 bytes") << local << QStringList{"PLAN.DOCX:10"} << QString();
    QTest::newRow("pdf of 10 bytes") << local << QStringList{"plan.pdf:10"} << QString();
    // 500 x 1024 x 1024 = 524288000 bytes, again accepted at the limit itself. Videos and other
    // files share the number but have separate texts.
    QTest::newRow("video of 500 MiB") << local << QStringList{"talk.mp4:524288000"} << QString();
    QTest::newRow("video a byte over 500 MiB")
        << local << QStringList{"talk.mp4:524288001"} << QStringLiteral("ID_Cluster_Notice_VideoSizeLimit: \"talk.mp4\"");
    QTest::newRow("file a byte over 500 MiB")
        << local << QStringList{"book.pdf:524288001"} << QStringLiteral("ID_Cluster_Notice_FileSizeLimit: \"book.pdf\"");
    // The video was chosen first, yet the picture is reported: the order of the checks decides,
    // not that of the choice, and a refusal gives one text only.
    QTest::newRow("an oversized picture and video name only the picture")
        << local << QStringList{"talk.mp4:524288001", "big.png@1x1:26214401"}
        << QStringLiteral("ID_Chat_MaxisizeOfImage: \"big.png\"");
    // All pictures over the limit are listed in the order chosen, each in quotes and joined by
    // commas; ok.png is within it and is left out, though it is refused with them.
    QTest::newRow("oversized pictures named together")
        << local << QStringList{"a.png@1x1:26214401", "ok.png", "b.png@1x1:26214401"}
        << QStringLiteral("ID_Chat_MaxisizeOfImage: \"a.png\",\"b.png\"");
    // Pins the order of two checks: the Office minimum is reported before the limit on sides,
    // although the wide picture was chosen first.
    QTest::newRow("a tiny document before a wide picture")
        << local << QStringList{"wide.png@10001x50", "plan.xlsx:10"} << QStringLiteral("ID_Cluster_Notice_WPSFileSizeLimit");
    // A file over the limit is reported before the Office minimum, again against the order of the
    // choice.
    QTest::newRow("an oversized file before a tiny document")
        << local << QStringList{"plan.ppt:10", "book.zip:524288001"}
        << QStringLiteral("ID_Cluster_Notice_FileSizeLimit: \"book.zip\"");
}

void TestNoticeAttachToolbar::eachFileIsChecked()
{
    QFETCH(QString, button);
    QFETCH(QStringList, chosen);
    QFETCH(QString, error);
    QStringList paths;
    for (const QString &spec : chosen) {
        paths << writeSpec(spec);
        // Stops the row if a file could not be written, so that an empty path is not mistaken for
        // a refused choice.
        QVERIFY(!paths.last().isEmpty());
    }
    ModalAnswerer modal;
    modal.answerFiles(paths);
    QSignalSpy refused(m_toolbar, &ClusterNoticAttachToolBar::selectFileError);
    click(button);
    if (error.isEmpty()) {
        QCOMPARE(refused.count(), 0);
        QCOMPARE(m_manager->getAllAttachData().size(), paths.size());
        // An accepted picture shows, however narrow.
        for (const Data &data : m_manager->getAllAttachData())
            QVERIFY(!data->isImage || !data->icon.isNull());
        return;
    }
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(0).toString(), error);
    // These checks need the chosen files, so their refusals come after the dialog and are not
    // toasts.
    QCOMPARE(refused.first().at(1).toBool(), false);
    QVERIFY(m_manager->getAllAttachData().isEmpty());
    QCOMPARE(KivSettings::instance()->getUploadFilesPath(), EarlierFolder);
}

void TestNoticeAttachToolbar::localFilesPutPicturesAndVideosFirst()
{
    const QStringList paths = {writeSpec(QStringLiteral("notes.pdf")), writeSpec(QStringLiteral("photo.png")),
                               writeSpec(QStringLiteral("clip.mp4")), writeSpec(QStringLiteral("song.mp3"))};
    ModalAnswerer modal;
    modal.answerFiles(paths);
    click(QStringLiteral("btnAttachFile"));
    // The sorting keeps the order within each group: photo before clip, notes before song. A sound
    // file is no kind of its own and counts as a file.
    QCOMPARE(records(), (QStringList{"image:photo.png", "video:clip.mp4", "file:notes.pdf", "file:song.mp3"}));
    for (const Data &data : m_manager->getAllAttachData()) {
        QVERIFY(!data->isCloud);
        QCOMPARE(data->fetchMode, 0);
    }
    // The remembered path below still follows the order of the choice: it is notes.pdf, although
    // that ends up third in the list.
    QCOMPARE(m_list->imageCount(), 1);
    QCOMPARE(m_list->videoCount(), 1);
    QCOMPARE(m_list->fileCount(), 2);
    // The folder the dialog starts in next time: the first file chosen.
    QCOMPARE(KivSettings::instance()->getUploadFilesPath(), paths.first());
}

void TestNoticeAttachToolbar::dialogsStartAtTheUploadFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::newRow("pictures") << QStringLiteral("btnAttachImage") << QStringLiteral("ID_OpenImage")
                              << QStringLiteral("ID_ImageFiles_JpegJpgPngBmp");
    QTest::newRow("local files") << QStringLiteral("btnAttachFile") << QStringLiteral("ID_SelectFiles")
                                 << QStringLiteral("ID_AllFiles(*)");
}

void TestNoticeAttachToolbar::dialogsStartAtTheUploadFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    // The file chosen last, still where it was.
    const QString earlier = writeSpec(QStringLiteral("choice.png"));
    KivSettings::instance()->setUploadFilesPath(earlier);
    // No answer is prepared, which makes the answerer cancel the dialogs while still recording
    // what they asked for.
    ModalAnswerer modal;
    click(button); // cancelled
    QCOMPARE(modal.fileRequests().size(), 1);
    const KivModal::FileRequest request = modal.fileRequests().first();
    QCOMPARE(request.kind, KivModal::FileKind::OpenFiles);
    QCOMPARE(request.parent, m_toolbar);
    QCOMPARE(request.caption, caption);
    QCOMPARE(request.filter, filter);
    // The dialog is given the whole path of the earlier file, not just its folder.
    QCOMPARE(request.dir, earlier);
    QVERIFY(m_manager->getAllAttachData().isEmpty());
    // Cancelling neither clears nor changes the remembered path.
    QCOMPARE(KivSettings::instance()->getUploadFilesPath(), earlier);

    // Gone since, its folder too: the dialog offers no name that is not there.
    KivSettings::instance()->setUploadFilesPath(EarlierFolder);
    click(button);
    // The same answerer saw both clicks, so the second request is the last of two.
    QCOMPARE(modal.fileRequests().size(), 2);
    QCOMPARE(modal.fileRequests().last().dir, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void TestNoticeAttachToolbar::cloudQueryNamesTheSchoolOnlyWhenKnown_data()
{
    QTest::addColumn<quint64>("school");
    QTest::addColumn<QString>("query");
    // The picker is told the toolbar's limit of 15 for each kind, whatever is already attached;
    // the attached ones are counted when its answer comes back.
    const QString base = QStringLiteral("?type=courseware&forbidTransFailed=1&forbidKivppt=1&imgMax=15&videoMax=15&otherMax=15");
    // School 0 means that none is known, and the sid part is then left out instead of being sent
    // as 0.
    QTest::newRow("no school") << quint64(0) << base;
    QTest::newRow("a school") << quint64(88) << base + QStringLiteral("&sid=88");
    // The largest 32-bit value is 4294967295. An id cut to 32 bits would turn 5000000000 into
    // 705032704, so this row fails if the id is narrowed anywhere on its way.
    QTest::newRow("a school past 32 bits") << quint64(5000000000) << base + QStringLiteral("&sid=5000000000");
}

void TestNoticeAttachToolbar::cloudQueryNamesTheSchoolOnlyWhenKnown()
{
    QFETCH(quint64, school);
    QFETCH(QString, query);
    // Set before the click, because the query belongs to the picker that the click opens.
    m_toolbar->setSchoolId(school);
    ModalAnswerer modal;
    QString asked;
    // Starts at a value other than the expected 1, so the comparison also shows that the dialog
    // was found and asked.
    int type = 0;
    modal.answerDialog(chooseInCloud(QStringLiteral("[]"), &asked, &type));
    click(QStringLiteral("btnAttachCloud"));
    QCOMPARE(asked, query);
    QCOMPARE(type, 1);
    QCOMPARE(modal.asked(KivModal::Kind::Dialog).size(), 1);
    QCOMPARE(modal.asked(KivModal::Kind::Dialog).first().title, QStringLiteral("ID_ChatSend_SelectCloudFile"));
}

void TestNoticeAttachToolbar::cloudAnswerBecomesRecords_data()
{
    QTest::addColumn<int>("images"); // attached before
    QTest::addColumn<QString>("answer"); // empty: the dialog is cancelled
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("error");

    // Sizes are multiplied by 1024: 3 gives 3072. Ids may be numbers or text, as with 12. The
    // folder and the entries of types 1, 2 and 3 are dropped while type 4 stays, and the picture
    // and the video move ahead of the documents.
    QTest::newRow("folders and the disk's own items left out")
        << 0
        << QStringLiteral(R"([{"fileId":11,"name":"plan.pdf","size":3,"isFolder":false,"supportTransform":false},
                               {"fileId":"12","name":"photo.jpg","size":2,"isFolder":false},
                               {"fileId":13,"name":"Unit 1","size":0,"isFolder":true},
                               {"fileId":14,"name":"lesson.kivdt","size":1,"isFolder":false,"type":2},
                               {"fileId":15,"name":"clip.mp4","size":10,"isFolder":false,"alias":true},
                               {"fileId":16,"name":"quiz.kivdu","isFolder":false,"type":1},
                               {"fileId":17,"name":"tour.kivdv","isFolder":false,"type":3},
                               {"fileId":18,"name":"notes.txt","size":1,"isFolder":false,"type":4,"supportTransform":true}])")
        << QStringList{"image:photo.jpg:12:2048", "video:clip.mp4:15:10240:alias", "file:plan.pdf:11:3072:fixed",
                       "file:notes.txt:18:1024"}
        << QString();
    // The id is the largest 64-bit value, 2^64 - 1. A JSON number read as a double is exact only
    // up to 2^53, so such ids come as text and must be parsed as integers. The size may be text
    // too: "4" gives 4096.
    QTest::newRow("ids as text past 2^53")
        << 0 << QStringLiteral(R"([{"fileId":"18446744073709551615","name":"big.pdf","size":"4","isFolder":false}])")
        << QStringList{"file:big.pdf:18446744073709551615:4096:fixed"} << QString();
    // A missing id, text that is no number, a negative id and a fraction each drop their own
    // entry, not the whole answer. A bad size does not: -5 becomes 0 and kept.pdf is added.
    QTest::newRow("entries without a file id, and no objects, left out")
        << 0 << QStringLiteral(R"([{"name":"lost.pdf","isFolder":false},{"fileId":"x","name":"odd.pdf"},7,"a",null,
                                   {"fileId":-3,"name":"minus.pdf"},{"fileId":2.5,"name":"half.pdf"},
                                   {"fileId":21,"name":"kept.pdf","size":-5}])")
        << QStringList{"file:kept.pdf:21:0:fixed"} << QString();
    QTest::newRow("no array ends silently") << 0 << QStringLiteral(R"({"fileId":1,"name":"a.pdf"})") << QStringList()
                                            << QString();
    QTest::newRow("no JSON ends silently") << 0 << QStringLiteral("[{\"fileId\":1,") << QStringList() << QString();
    // A null string, unlike the literals in the other rows, tells the test to prepare no answer,
    // so the dialog is cancelled.
    QTest::newRow("cancelled") << 0 << QString() << QStringList() << QString();
    // The suffix is matched in either case, so b.PNG is a picture as well: 14 + 2 = 16 passes the
    // limit and neither is added.
    QTest::newRow("14 pictures attached, 2 chosen")
        << 14 << QStringLiteral(R"([{"fileId":1,"name":"a.png","isFolder":false},{"fileId":2,"name":"b.PNG","isFolder":false}])")
        << QStringList() << QStringLiteral("ID_Cluster_Notice_ImageCountLimit_Number(1)");
    // Folders are dropped before the counting: 14 + 1 = 15 just fits. The entry has no size, which
    // is taken as 0.
    QTest::newRow("14 pictures attached, 2 chosen of which a folder")
        << 14 << QStringLiteral(R"([{"fileId":1,"name":"a.png","isFolder":false},{"fileId":2,"name":"b.png","isFolder":true}])")
        << QStringList{"image:a.png:1:0"} << QString();
}

void TestNoticeAttachToolbar::cloudAnswerBecomesRecords()
{
    QFETCH(int, images);
    QFETCH(QString, answer);
    QFETCH(QStringList, added);
    QFETCH(QString, error);
    attach(QStringLiteral("image"), images);
    const QStringList before = records();
    ModalAnswerer modal;
    if (!answer.isNull())
        modal.answerDialog(chooseInCloud(answer));
    QSignalSpy refused(m_toolbar, &ClusterNoticAttachToolBar::selectFileError);
    // Made after attach(), so the signals of the records already there are not counted.
    QSignalSpy announced(m_manager, &ClusterNoticAttachManager::attachDataAdded);
    click(QStringLiteral("btnAttachCloud"));
    // The new records must follow the earlier ones unchanged, and the manager announces each of
    // them once.
    QCOMPARE(records(), before + added);
    QCOMPARE(announced.count(), added.size());
    if (error.isEmpty()) {
        QCOMPARE(refused.count(), 0);
        return;
    }
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(0).toString(), error);
    QCOMPARE(refused.first().at(1).toBool(), false);
}

void TestNoticeAttachToolbar::linkOkFollowsTheRule_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty title") << QString() << QStringLiteral("https://a.b/c") << false;
    QTest::newRow("empty address") << QStringLiteral("Trip") << QString() << false;
    // The prefilled text starts like a web address but names no site yet, so leaving it untouched
    // must not enable OK. The next row shows that spaces around it make no difference.
    QTest::newRow("the prefilled start") << QStringLiteral("Trip") << QStringLiteral("http://www.") << false;
    QTest::newRow("the prefilled start among spaces") << QStringLiteral("Trip") << QStringLiteral(" http://www. ")
                                                      << false;
    // A missing scheme is accepted for a host name, but not for the bare local path further down.
    QTest::newRow("a host without scheme") << QStringLiteral("Trip") << QStringLiteral("www.example.org") << true;
    QTest::newRow("https with a path") << QStringLiteral("Trip") << QStringLiteral("https://a.b/c") << true;
    QTest::newRow("http") << QStringLiteral("Trip") << QStringLiteral("http://school.example/plan") << true;
    QTest::newRow("a bare local path") << QStringLiteral("Trip") << QStringLiteral("/home/teacher/plan.pdf") << false;
    QTest::newRow("a file address") << QStringLiteral("Trip") << QStringLiteral("file:///x") << false;
    QTest::newRow("a script") << QStringLiteral("Trip") << QStringLiteral("javascript:alert(1)") << false;
    // A permitted scheme alone is not enough: the address must also name a host.
    QTest::newRow("no host") << QStringLiteral("Trip") << QStringLiteral("https://") << false;
    QTest::newRow("ftp") << QStringLiteral("Trip") << QStringLiteral("ftp://files.example/a") << false;
}

void TestNoticeAttachToolbar::linkOkFollowsTheRule()
{
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(bool, enabled);
    ClusterNoticLinkWidget content;
    auto *ok = content.findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"));
    QVERIFY(ok);
    // OK starts disabled, since the title is empty and the address holds only its prefilled start.
    QVERIFY(!ok->isEnabled());
    QCOMPARE(content.linkAddress(), QStringLiteral("http://www."));
    QCOMPARE(content.linkTitle(), QString());
    // Typed key by key, so the rule is applied after every change and the last state is the one
    // compared.
    QTest::keyClicks(content.findChild<QLineEdit *>(QStringLiteral("linkTitleEdit")), title);
    auto *addressEdit = content.findChild<QLineEdit *>(QStringLiteral("linkAddressEdit"));
    addressEdit->clear();
    QTest::keyClicks(addressEdit, address);
    // The widget returns the text exactly as typed, spaces included; tidying it is left to the
    // toolbar, as linkIsAddedSimplified() shows.
    QCOMPARE(content.linkAddress(), address);
    QCOMPARE(ok->isEnabled(), enabled);
    QSignalSpy confirmed(&content, &ClusterNoticLinkWidget::clickedOKButton);
    ok->click();
    // A disabled button ignores click(), so a refused address sends no confirmation.
    QCOMPARE(confirmed.count(), enabled ? 1 : 0);
}

void TestNoticeAttachToolbar::linkIsAddedSimplified_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("added");
    // Only the address is tidied: its outer spaces go and the three inside become one. The title
    // keeps its spaces at both ends.
    QTest::newRow("spaces around and a run inside")
        << QStringLiteral("  Trip plan ") << QStringLiteral("  https://school.example/trip   plan  ")
        << QStringList{"link:  Trip plan |https://school.example/trip plan"};
    QTest::newRow("a host without scheme, kept as typed")
        << QStringLiteral("Club") << QStringLiteral("www.example.org") << QStringList{"link:Club|www.example.org"};
    // An empty list means that OK must stay disabled and no record may appear, here and in the
    // next row.
    QTest::newRow("the prefilled start") << QStringLiteral("Trip") << QStringLiteral("http://www.") << QStringList();
    QTest::newRow("a file address") << QStringLiteral("Trip") << QStringLiteral("file:///etc/passwd") << QStringList();
}

void TestNoticeAttachToolbar::linkIsAddedSimplified()
{
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(QStringList, added);
    ModalAnswerer modal;
    bool okEnabled = false;
    modal.answerDialog(typeLink(title, address, &okEnabled));
    click(QStringLiteral("btnAttachLink"));
    // One column serves both checks: whatever is expected to be added must have enabled OK, and
    // the rest must not have.
    QCOMPARE(okEnabled, !added.isEmpty());
    QCOMPARE(records(), added);
    // The list keeps a count for links apart from those of pictures, videos and files.
    QCOMPARE(m_list->linkCount(), added.size());
    const QList<KivModal::Asked> asked = modal.asked(KivModal::Kind::Dialog);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().what, QStringLiteral("KivCustomNormalDialog"));
    QCOMPARE(asked.first().title, QStringLiteral("ID_Cluster_Notice_Add_Link"));
    QVERIFY(asked.first().choices.contains(QStringLiteral("ID_Cancel")));
    QVERIFY(asked.first().choices.contains(QStringLiteral("ID_OK")));
}

void TestNoticeAttachToolbar::linkRowIsRestyledOnFocus()
{
    ClusterNoticLinkWidget content;
    auto *title = content.findChild<QLineEdit *>(QStringLiteral("linkTitleEdit"));
    auto *address = content.findChild<QLineEdit *>(QStringLiteral("linkAddressEdit"));
    // The border belongs to the row around the edit, so its style is read from the parent widget;
    // the edit has a style of its own, checked below.
    QWidget *titleRow = title->parentWidget();
    QWidget *addressRow = address->parentWidget();
    QCOMPARE(GlobalStyle::currentStyle(titleRow), QStringLiteral("QWidget_Input"));
    QCOMPARE(GlobalStyle::currentStyle(addressRow), QStringLiteral("QWidget_Input"));
    QCOMPARE(GlobalStyle::currentStyle(address), QStringLiteral("QLineEdit_LoginInput"));
    QCOMPARE(title->placeholderText(), QStringLiteral("ID_Cluster_Notice_EnterLinkTitle"));

    // The event is sent directly because the widget is never shown, and real keyboard focus needs
    // an active window. sendEvent() does not take ownership, so an event on the stack is fine.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(address, &in);
    QCOMPARE(GlobalStyle::currentStyle(addressRow), QStringLiteral("QWidget_MainColorBorder_nembrix"));
    // The title's row must stay as it was: the focus of one edit restyles its own row only.
    QCOMPARE(GlobalStyle::currentStyle(titleRow), QStringLiteral("QWidget_Input"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(address, &out);
    QCOMPARE(GlobalStyle::currentStyle(addressRow), QStringLiteral("QWidget_Input"));
}

// Provides main() with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in a source file, where its generated code has to be
// compiled in.
QTEST_MAIN(TestNoticeAttachToolbar)
#include "tst_noticeattachtoolbar.moc"
