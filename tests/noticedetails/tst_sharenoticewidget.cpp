// The share poster of a class notice: the preview's title, class line and content lines, the
// share link asked of the service (the loopback service plays it) and its QR code, read back
// from the poster; the poster copied and saved at 760 x 1060 on a screen of pixel ratio 2.
#include "EngineFixture.h"
#include "LogCapture.h"
#include "ModalAnswerer.h"

#include <KivChat/notices/ShareNoticeWidget.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// An upper limit, not a delay: the loops that use it stop as soon as what they wait for has
// happened.
constexpr int Answered = 5000; // ms a loopback answer may take on a loaded machine
constexpr quint64 Cid = 501;
// Already has a query of its own, so the language has to be appended with "&" and not with "?".
const QString Url = QStringLiteral("https://share.example/notice?key=Ab3_9&id=880021");

// The title text as a translation gives it: with a line break, without one, or with two.
class TitleTexts : public QTranslator
{
public:
    // A test may change the text while the translator is installed. It has to do so before its
    // request, which fills in the title.
    QString title = QStringLiteral("%1\npublished a notice");
    // No file is loaded here, so the base class would report the translator as empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // A null string means "no translation", and Qt then falls back to the source text. That is
        // why the other texts are compared by their ids, such as ID_Copied.
        return qstrcmp(sourceText, "ID_Notice_TeacherPublishNotice") == 0 ? title : QString();
    }
};

// In these tests errno 1 comes with a usable answer and 0 with a refusal. The data goes in as
// given, so a case can leave out the url or give it a wrong type.
QByteArray reply(int errorNo, const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error_info"),
                                      QJsonObject{{QStringLiteral("errno"), errorNo}, {QStringLiteral("error"), "x"}}},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// The content labels share one object name. Unused labels are listed too, as empty strings, so a
// comparison also shows which ones were left blank.
QStringList contentTexts(const ShareNoticeWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>(QStringLiteral("contentLabel")))
        texts << label->text();
    return texts;
}

QString labelText(const ShareNoticeWidget &widget, const char *name)
{
    const auto *label = widget.findChild<QLabel *>(QLatin1String(name));
    // A text no label has: a missing label then fails the comparison and cannot be taken for an
    // empty one.
    return label ? label->text() : QStringLiteral("<no label>");
}

} // namespace

// Each test function and each data row gets its own loopback server, translator and folder from
// init(). The widget's request really goes out over HTTP and is answered by that server.
class TestShareNoticeWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleTakesTwoLinesOnly_data();
    void titleTakesTwoLinesOnly();
    void contentLines_data();
    void contentLines();
    void anotherNoticeLeavesNoLineBehind();
    void dateText_data();
    void dateText();
    void requestCarriesTheNotice();
    void qrCodeHoldsTheShareLink();
    void failedRepliesLeaveNoCode_data();
    void failedRepliesLeaveNoCode();
    void replyAfterTheWatchdog();
    void posterIgnoresThePixelRatio();
    void save_data();
    void save();
    void proposedNameIsOneFileName();

private:
    // Asks for the share link and waits for the reply.
    bool request(ShareNoticeWidget &widget, const QString &content = QStringLiteral("Bring a coat"), uint date = 0);

    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<TitleTexts> m_texts;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestShareNoticeWidget::init()
{
    EngineFixture::reset();
    // Fixes the language, so that the dates and the language added to the share link do not depend
    // on the machine.
    KivSettings::instance(QString())->setUiLocaleLang(QLocale(QLocale::English, QLocale::UnitedStates));
    m_server = std::make_unique<LoopbackHttpServer>();
    // A QVERIFY that fails in init() keeps the test function from running, so no test starts
    // without its server.
    QVERIFY(m_server->isListening());
    // The address comes from the running server, so it can be set only now, and it has to be set
    // before a widget sends its request.
    KivEngine::CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web",
                                                   m_server->baseUrl().toString());
    // The good answer is the default. Tests of other answers replace it before they send their
    // request.
    m_server->setReply(ShareNoticeWidget::ShareCreatePath, reply(1, {{QStringLiteral("url"), Url}}));
    m_texts = std::make_unique<TitleTexts>();
    QCoreApplication::installTranslator(m_texts.get());
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestShareNoticeWidget::cleanup()
{
    QCoreApplication::removeTranslator(m_texts.get());
    m_texts.reset();
    m_server.reset();
    m_folder.reset();
}

// True means only that the widget has stopped waiting, which a failed reply brings about as well;
// a caller that needs the link has to check shareUrl(). qWait() runs the event loop, without which
// no reply could arrive. A date of 0 stands for no date.
bool TestShareNoticeWidget::request(ShareNoticeWidget &widget, const QString &content, uint date)
{
    widget.requestShareNoticeUrl(Cid, QStringLiteral("Ms Lin"), content, date, QStringLiteral("Class 7B"));
    QElapsedTimer clock;
    clock.start();
    while (widget.isWaiting() && clock.elapsed() < Answered)
        QTest::qWait(10);
    return !widget.isWaiting();
}

void TestShareNoticeWidget::titleTakesTwoLinesOnly_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two lines") << QStringLiteral("%1\npublished a notice") << QStringLiteral("Ms Lin\npublished a notice");
    // Only a text of exactly two lines is taken. Otherwise both title lines stay empty, and the
    // label holds just the line break between them.
    QTest::newRow("one line") << QStringLiteral("%1 published a notice") << QStringLiteral("\n");
    QTest::newRow("three lines") << QStringLiteral("%1\npublished\na notice") << QStringLiteral("\n");
}

void TestShareNoticeWidget::titleTakesTwoLinesOnly()
{
    QFETCH(QString, translation);
    QFETCH(QString, shown);
    const QRect titleArea(100, 124, 440, 112); // in the poster's pixels
    // The same area on the poster of a widget that was never asked for a notice, which is how the
    // poster looks without a title.
    const QImage blank = ShareNoticeWidget().renderPoster().toImage().copy(titleArea);

    m_texts->title = translation;
    ShareNoticeWidget widget;
    QVERIFY(request(widget));
    QCOMPARE(labelText(widget, "noticeTitleLabel"), shown);
    // On the poster too: nothing where the title would be, or the title.
    const bool titled = shown != QLatin1String("\n");
    QCOMPARE(widget.renderPoster().toImage().copy(titleArea) != blank, titled);
}

void TestShareNoticeWidget::contentLines_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("lines");
    // There are four labels. The fifth and sixth lines are dropped, and the fourth gets no
    // ellipsis for them.
    QTest::newRow("six short lines") << QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix")
                                     << QStringList{"one", "two", "three", "four"};
    // Split at the line feeds, this gives an empty line, "one", an empty line, a lone carriage
    // return, "two" with two carriage returns, "three" and an empty line. Lines with no text are
    // skipped and the carriage returns after "two" removed, so three labels are filled and the
    // fourth stays empty.
    QTest::newRow("empty lines take none") << QStringLiteral("\none\n\n\r\ntwo\r\r\nthree\n")
                                           << QStringList{"one", "two", "three", ""};
    QTest::newRow("no text") << QString() << QStringList{"", "", "", ""};
}

void TestShareNoticeWidget::contentLines()
{
    QFETCH(QString, content);
    QFETCH(QStringList, lines);
    ShareNoticeWidget widget;
    QVERIFY(request(widget, content));
    QCOMPARE(contentTexts(widget), lines);
}

void TestShareNoticeWidget::anotherNoticeLeavesNoLineBehind()
{
    // A paragraph that wraps into five lines fills the four labels, the fourth with the rest.
    QString paragraph;
    // Thirty words, 200 characters once trimmed. The untrimmed text is kept for the comparison
    // below, because a wrapped line may end in a blank.
    for (int i = 1; i <= 30; ++i)
        paragraph += QStringLiteral("word%1 ").arg(i);
    ShareNoticeWidget widget;
    QVERIFY(request(widget, paragraph.trimmed()));
    const QStringList lines = contentTexts(widget);
    QCOMPARE(lines.size(), 4);
    const QFontMetrics metrics(widget.findChild<QLabel *>(QStringLiteral("contentLabel"))->font());
    QString rebuilt;
    for (const QString &line : lines) {
        QVERIFY(!line.isEmpty());
        // What shows fits: a line's trailing blank does not show.
        QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= 280, qPrintable(line));
        // The lines are joined just as they are, blanks included, so a character lost or doubled
        // at a line break would make the result differ from the paragraph.
        rebuilt += line;
    }
    // The rest of the paragraph does not fit into the fourth line, so it has to end in an
    // ellipsis. That one character is cut off again before the comparison with the paragraph.
    QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
    rebuilt.chop(1);
    QVERIFY2(paragraph.startsWith(rebuilt), qPrintable(rebuilt));
    // The fourth line holds more than one line's worth would: the paragraph goes on after it.
    QVERIFY(rebuilt.size() < paragraph.trimmed().size());

    // Asks the same widget again. Three of the labels get no text this time and have to be
    // emptied, or they would still show the long paragraph.
    QVERIFY(request(widget, QStringLiteral("Short")));
    QCOMPARE(contentTexts(widget), (QStringList{"Short", "", "", ""}));
}

void TestShareNoticeWidget::dateText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // The rows need the current year to be 2026 for the widget, just as the proposed file name
    // further down needs the date 2026-03-02. The year is left out of the text when it is the
    // current one.
    const QDateTime thisYear(QDate(2026, 1, 5), QTime(18, 30));
    const QDateTime lastYear(QDate(2025, 12, 31), QTime(8, 0));
    QTest::newRow("this year") << english << thisYear << QStringLiteral("Jan 5");
    QTest::newRow("another year") << english << lastYear << QStringLiteral("Dec 31, 2025");
    QTest::newRow("this year, Chinese") << chinese << thisYear << QStringLiteral("1月5日");
    QTest::newRow("another year, Chinese") << chinese << lastYear << QStringLiteral("2025年12月31日");
    // Zero seconds counts as "no date", not as a day in 1970, so the text is empty.
    QTest::newRow("no time") << english << QDateTime::fromSecsSinceEpoch(0) << QString();
}

void TestShareNoticeWidget::dateText()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    KivSettings::instance(QString())->setUiLocaleLang(locale);
    // The time is built as local time and formatted as local time again, so the expected day does
    // not depend on the machine's time zone.
    const uint seconds = uint(time.toSecsSinceEpoch());
    QCOMPARE(ShareNoticeWidget::formatDate(seconds), text);
    ShareNoticeWidget widget;
    QVERIFY(request(widget, QStringLiteral("x"), seconds));
    // The separator belongs to the label and not to the date: without a date the label still ends
    // in the dot and its blank.
    QCOMPARE(labelText(widget, "clusterNameLabel"), QStringLiteral("Class 7B \u00B7 ") + text);
}

void TestShareNoticeWidget::requestCarriesTheNotice()
{
    // With the reply held back, the widget stays in its waiting state long enough to be looked at.
    // That is also why request() is not used here: it would wait for the end of that state.
    m_server->holdPath(ShareNoticeWidget::ShareCreatePath);
    ShareNoticeWidget widget;
    widget.requestShareNoticeUrl(Cid, QStringLiteral("Ms <b>Lin</b>"), QStringLiteral("Trip & coats\nat 8"), 1767225600,
                                 QStringLiteral("Class 7B"));
    // The name shows as written, its markup as text.
    const auto *title = widget.findChild<QLabel *>(QStringLiteral("noticeTitleLabel"));
    // Already there before the reply has arrived, so the preview does not depend on the service.
    QCOMPARE(title->text(), QStringLiteral("Ms <b>Lin</b>\npublished a notice"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QVERIFY(widget.isWaiting());
    const auto *spinner = widget.findChild<WaitingSpinnerWidget *>();
    QVERIFY(spinner && spinner->isSpinning());
    QCOMPARE(spinner->text(), QStringLiteral("ID_Requesting"));
    // The request leaves only while the event loop runs, which this macro sees to. Exactly one
    // request is expected.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestsTo(ShareNoticeWidget::ShareCreatePath).size(), 1, Answered);
    const QMultiMap<QString, QString> form = m_server->requestsTo(ShareNoticeWidget::ShareCreatePath).first().form;
    // Counting the fields makes sure that nothing is sent beyond the six checked below.
    QCOMPARE(form.size(), 6);
    QCOMPARE(form.value("uid"), QStringLiteral("1000"));
    QCOMPARE(form.value("cid"), QStringLiteral("501"));
    QCOMPARE(form.value("teacher_name"), QStringLiteral("Ms <b>Lin</b>"));
    // The ampersand and the line break would split or spoil the form if they were not encoded, so
    // they have to come back unchanged.
    QCOMPARE(form.value("content"), QStringLiteral("Trip & coats\nat 8"));
    QCOMPARE(form.value("date"), QStringLiteral("1767225600"));
    QCOMPARE(form.value("group_name"), QStringLiteral("Class 7B"));
}

void TestShareNoticeWidget::qrCodeHoldsTheShareLink()
{
    ShareNoticeWidget widget;
    QVERIFY(request(widget));
    // The language is that of the user interface, which init() set to en_US.
    QCOMPARE(widget.shareUrl(), Url + QStringLiteral("&language=en_US"));
    // findChild() also finds hidden children, so the spinner has to be gone from the widget and
    // not just out of sight.
    QVERIFY(!widget.findChild<WaitingSpinnerWidget *>());
    const auto *label = widget.findChild<QLabel *>(QStringLiteral("qrCodeLabel"));
    QVERIFY(label->pixmap(Qt::ReturnByValue).size() == QSize(60, 60));
    // Read back from the poster as a phone would read it.
    const QString path = m_folder->filePath(QStringLiteral("poster.png"));
    // PNG keeps each pixel, so the code is read exactly as it was drawn. Reading it back shows
    // that the complete link is in it, with the language at its end.
    QVERIFY(widget.renderPoster().save(path));
    QCOMPARE(KivUtils::getQRCode(path), widget.shareUrl());
}

void TestShareNoticeWidget::failedRepliesLeaveNoCode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");
    QTest::newRow("transfer failed") << QByteArray("busy") << 503 << QStringLiteral("errorNo=-1");
    // The refusal carries a proper url, which must not be used: the error number is looked at
    // first.
    QTest::newRow("service refused") << reply(0, {{QStringLiteral("url"), Url}}) << 200 << QStringLiteral("errorNo=0");
    QTest::newRow("body not JSON") << QByteArray("<html>") << 200 << QStringLiteral("errorNo=-1");
    // From here on the service reports success but the data holds no usable url. The log then
    // shows the service's own number 1, whereas a failed transfer or an unreadable body is logged
    // as -1.
    QTest::newRow("no url") << reply(1, {}) << 200 << QStringLiteral("errorNo=1");
    QTest::newRow("url not a text") << reply(1, {{QStringLiteral("url"), 7}}) << 200 << QStringLiteral("errorNo=1");
    // Written out by hand, since reply() takes only an object as its data.
    QTest::newRow("data an array") << QByteArray(R"({"error_info":{"errno":1},"data":["u"]})") << 200
                                   << QStringLiteral("errorNo=1");
}

void TestShareNoticeWidget::failedRepliesLeaveNoCode()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, logged);
    m_server->setReply(ShareNoticeWidget::ShareCreatePath, body, status);
    LogCapture log;
    ShareNoticeWidget widget;
    const QRect codeArea(122, 664, 120, 120); // in the poster's pixels
    // Taken before the request, this shows the code's place while it is empty. Only this part is
    // compared later, because the title and the class line do change with the request.
    const QImage before = widget.renderPoster().toImage().copy(codeArea);
    // True for a failed reply too, as the waiting ends either way. The checks that follow tell
    // whether a link came.
    QVERIFY(request(widget, QString()));
    QVERIFY(widget.shareUrl().isEmpty());
    const auto *label = widget.findChild<QLabel *>(QStringLiteral("qrCodeLabel"));
    QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
    // One failed request leaves one line in the log, not one per layer it passes through.
    QCOMPARE(log.containing(QStringLiteral("networkError=")).size(), 1);
    QVERIFY(log.containing(QStringLiteral("networkError=")).first().message.contains(logged));
    // No code on the poster either; copy and save still give the poster.
    QCOMPARE(widget.renderPoster().toImage().copy(codeArea), before);
}

void TestShareNoticeWidget::replyAfterTheWatchdog()
{
    ShareNoticeWidget widget;
    // Far shorter than the time the answer below takes, so the waiting is certain to end before
    // the reply.
    widget.setWaitingTimeout(20);
    // The service answers only once the busy indicator has given up.
    m_server->setAnswerer(ShareNoticeWidget::ShareCreatePath, [&widget](const LoopbackHttpRequest &) {
        QElapsedTimer clock;
        clock.start();
        // Holds the answer back until the widget has stopped waiting, but no longer than the
        // limit, so a widget that waits on cannot hang the test.
        while (widget.isWaiting() && clock.elapsed() < Answered)
            QTest::qWait(5);
        return reply(1, {{QStringLiteral("url"), Url}});
    });
    // Called directly, since request() would return as soon as the waiting ended, and the link is
    // not there yet at that point.
    widget.requestShareNoticeUrl(Cid, QStringLiteral("Ms Lin"), QStringLiteral("x"), 0, QStringLiteral("Class 7B"));
    // A late reply still counts: the link and its code are taken over, and the spinner must not
    // come back for them.
    QTRY_VERIFY_WITH_TIMEOUT(!widget.shareUrl().isEmpty(), Answered);
    QVERIFY(!widget.isWaiting());
    QVERIFY(!widget.findChild<WaitingSpinnerWidget *>());
    QVERIFY(!widget.findChild<QLabel *>(QStringLiteral("qrCodeLabel"))->pixmap(Qt::ReturnByValue).isNull());
}

void TestShareNoticeWidget::posterIgnoresThePixelRatio()
{
    // Makes sure that the scale factor set in main() is in effect. At a ratio of 1 the sizes below
    // would be right even for a poster that follows the screen.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    ShareNoticeWidget widget;
    QVERIFY(request(widget));
    const QPixmap poster = widget.renderPoster();
    // QPixmap::size() counts real pixels, so a poster drawn at the screen's ratio would come out
    // with other numbers here.
    QCOMPARE(poster.size(), QSize(760, 1060));
    QCOMPARE(poster.devicePixelRatio(), 1.0);
    SimpleMessagePopup::clearShown();
    // click() calls the connected slots before it returns, so the clipboard and the popup can be
    // checked at once.
    widget.findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"))->click();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(760, 1060));
    QCOMPARE(SimpleMessagePopup::shown().size(), 1);
    QCOMPARE(SimpleMessagePopup::shown().first().text, QStringLiteral("ID_Copied"));
}

void TestShareNoticeWidget::save_data()
{
    QTest::addColumn<QString>("chosen"); // inside the test's folder; empty: cancelled
    QTest::addColumn<QString>("outcome");
    QTest::newRow("saved") << QStringLiteral("poster.jpg") << QStringLiteral("saved");
    // The file has to be a JPEG even when its name does not say so.
    QTest::newRow("name without suffix") << QStringLiteral("poster") << QStringLiteral("saved");
    QTest::newRow("cancelled") << QString() << QStringLiteral("nothing");
    // No folder of this name is created, so the widget has to report the folder and not a failed
    // picture.
    QTest::newRow("folder missing") << QStringLiteral("missing/poster.jpg") << QStringLiteral("ID_FolderNotWritable");
    // The folder takes files, but the picture cannot be written there.
    QTest::newRow("save failed") << QStringLiteral("taken.jpg") << QStringLiteral("ID_UserQRCode_PictureSaveFailed");
}

void TestShareNoticeWidget::save()
{
    QFETCH(QString, chosen);
    QFETCH(QString, outcome);
    KivSettings *settings = KivSettings::instance(QString());
    const QString before = QDir(m_folder->filePath(QStringLiteral("before"))).absolutePath();
    QVERIFY(QDir().mkpath(before));
    // The setting is given a file's path and keeps its folder, which is why the checks below
    // compare with the folder alone.
    settings->setSaveAsFilesPath(before + QStringLiteral("/x.jpg"));
    // A folder already holds the name taken.jpg, so no file can be written under it although the
    // folder around it accepts files. This is what the "save failed" row relies on.
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("taken.jpg")));
    const QString path = chosen.isEmpty() ? QString() : m_folder->filePath(chosen);
    ModalAnswerer answers;
    // An empty list plays a cancelled file dialog. The answer has to be in place before the click,
    // because the dialog is opened from within it.
    answers.answerFiles(path.isEmpty() ? QStringList() : QStringList{path});
    SimpleMessagePopup::clearShown();
    ShareNoticeWidget widget;
    widget.findChild<QPushButton *>(QStringLiteral("IM_WhiteBgBlackText_Button"))->click();

    // Failures are told in a dialog, success in a passing popup, so each outcome checks that the
    // other kind did not appear.
    const QList<KivModal::Asked> boxes = answers.asked(KivModal::Kind::Dialog);
    if (outcome == QLatin1String("saved")) {
        QVERIFY(boxes.isEmpty());
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(760, 1060));
        QCOMPARE(SimpleMessagePopup::shown().size(), 1);
        QCOMPARE(SimpleMessagePopup::shown().first().text, QStringLiteral("ID_UserQRCode_PictureSaved"));
        // A successful save makes the chosen folder the remembered one. After a cancelled or
        // failed save the old folder has to stay.
        QCOMPARE(settings->getSaveAsFilesPath(), QDir(m_folder->path()).absolutePath());
        return;
    }
    QVERIFY(SimpleMessagePopup::shown().isEmpty());
    QCOMPARE(settings->getSaveAsFilesPath(), before);
    if (outcome == QLatin1String("nothing")) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    // Only the start is compared, as the message may go on after the text's id.
    QVERIFY2(boxes.first().text.startsWith(outcome), qPrintable(boxes.first().text));
    // isFile() and not exists(): in the "save failed" row something of that name does exist,
    // namely the folder.
    QVERIFY(!QFileInfo(path).isFile());
}

void TestShareNoticeWidget::proposedNameIsOneFileName()
{
    // The user's name becomes part of the proposed file name, so it is given characters that a
    // path would read as separators or that file systems reject.
    KivEngine::CoreEngine::instance()->setMe(EngineFixture::MyUid, QStringLiteral("Ms *Lin*/../A\\B"));
    const QString folder = QDir(m_folder->path()).absolutePath();
    KivSettings::instance(QString())->setSaveAsFilesPath(folder + QStringLiteral("/x.jpg"));
    ModalAnswerer answers;
    // The dialog is cancelled, since only the name it was opened with matters here.
    answers.answerFiles({});
    ShareNoticeWidget widget;
    widget.findChild<QPushButton *>(QStringLiteral("IM_WhiteBgBlackText_Button"))->click();
    QCOMPARE(answers.fileRequests().size(), 1);
    const KivModal::FileRequest asked = answers.fileRequests().first();
    QCOMPARE(asked.caption, QStringLiteral("ID_SaveFile"));
    QCOMPARE(asked.filter, QStringLiteral("ID_UserQRCode_JpgFiles (*.jpg)"));
    QCOMPARE(asked.dir, folder + QStringLiteral("/nembrixqr_Ms \uFF0ALin\uFF0A\uFF0F..\uFF0FA\uFF3CB_2026-03-02_090000.jpg"));
    // With a separator left in the name, the path would lead to another folder than the remembered
    // one.
    QCOMPARE(QFileInfo(asked.dir).absolutePath(), folder);
}

// Written out instead of QTEST_MAIN because Qt reads the scale factor when the application object
// is created, so the variable has to be set before that.
int main(int argc, char *argv[])
{
    // The screen doubles every pixel; the poster must not.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestShareNoticeWidget test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharenoticewidget.moc"
