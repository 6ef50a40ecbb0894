// The text box of class notices: its links and where a click on each leads (the host's class,
// course and contact searches, the service's own pages, the signed helper page), notice text
// shown as typed, the length limit when typing, pasting and setting text (surrogate pairs kept
// whole), the reduced menu and the wheel left to the parent.
#include "EngineFixture.h"
#include "IdTexts.h"
#include "ModalAnswerer.h"
#include "UrlCapture.h"

#include <KivChat/notices/NoticeTextEdit.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrlQuery>
#include <QWheelEvent>
#include <QtTest>

using namespace KivEngine;

namespace {

// The rows rely on both addresses: the helper page is expected under WebBase, and its domain field
// must be ApiBase's host without the scheme, api.example.
const QString WebBase = QStringLiteral("https://web.example");
const QString ApiBase = QStringLiteral("https://api.example");

// The centre of a document position, in viewport coordinates.
QPoint pointOf(NoticeTextEdit &view, int position)
{
    // Averages the caret's x before and after the character, so carets at 20 and 28 give 24.
    // Position + 1 must exist in the document and lie on the same visual line, or the point misses
    // the character.
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    const QRect before = view.cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect after = view.cursorRect(cursor);
    return QPoint((before.left() + after.left()) / 2, before.center().y());
}

// One character beyond the 16-bit range, U+1F600 plus the index. QString stores it as a surrogate
// pair, so its size() is 2, which the length rows count on.
QString fourByte(int index)
{
    return QString::fromUcs4(std::u32string(1, char32_t(0x1F600 + index)).c_str(), 1);
}

} // namespace

// Qt Test runs initTestCase once, then init before each test and before each row of a _data table.
// Every test builds its own view, so what passes from one to the next is process-wide state: the
// engine, the signal bus, the clipboard and the translator.
class TestNoticeTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void linkOutcomes_data();
    void linkOutcomes();
    void markupShowsAsTyped();
    void linksFollowTheText();
    void emptyTextHasOneEmptyLine();
    void lineBreaksAreFixedHeightLines();
    void lengthLimit_data();
    void lengthLimit();
    void noLimitCutsNothing();
    void contextMenu_data();
    void contextMenu();
    void wheelGoesToTheParent();
    void pointerShapeOverLinks();

private:
    // The application keeps only a pointer to an installed translator, so this has to live as long
    // as the tests do, which a member of the test object does.
    IdTexts m_texts;
};

void TestNoticeTextEdit::initTestCase()
{
    // Installed before any test builds a view, because contextMenu compares the menu entries with
    // text ids such as ID_Copy and not with words of some language.
    QCoreApplication::installTranslator(&m_texts);
}

void TestNoticeTextEdit::init()
{
    // The reset comes first, so the base addresses set next hold for the coming row whatever state
    // the reset leaves behind.
    EngineFixture::reset();
    CoreEngine::instance()->setBaseUrls(WebBase, ApiBase);
}

void TestNoticeTextEdit::linkOutcomes_data()
{
    QTest::addColumn<QString>("address");
    // What the click did: "class:<sn>", "course:<id>", "contact:<key>", "open:<address>" or
    // "helper:<url field>".
    QTest::addColumn<QString>("outcome");
    // The address carries both sn and courseId, and sn decides: the outcome is class:AB12, not
    // course:77. The next row has courseId alone and gives the course.
    QTest::newRow("class") << QStringLiteral("https://web.example/class/join?sn=AB12&courseId=77")
                           << QStringLiteral("class:AB12");
    QTest::newRow("course") << QStringLiteral("https://web.example/course/detail?courseId=77")
                            << QStringLiteral("course:77");
    QTest::newRow("contact") << QStringLiteral("https://web.example/add?userSecretKey=K9x")
                             << QStringLiteral("contact:K9x");
    QTest::newRow("the service's shared page")
        << QStringLiteral("https://web.example/kivdocs/main/shared/5") << QStringLiteral("open:https://web.example/kivdocs/main/shared/5");
    // The scheme differs from WebBase's https, yet the page still opens directly and keeps its
    // http.
    QTest::newRow("a platform page") << QStringLiteral("http://web.example/s/cplatform/9")
                                     << QStringLiteral("open:http://web.example/s/cplatform/9");
    // The path alone is not enough to open a page directly. The same path as two rows above, on
    // another host, goes through the helper page.
    QTest::newRow("a shared page's name elsewhere")
        << QStringLiteral("https://elsewhere.example/kivdocs/main/shared/5")
        << QStringLiteral("helper:https://elsewhere.example/kivdocs/main/shared/5");
    QTest::newRow("the marker in the query") << QStringLiteral("https://elsewhere.example/?to=s/cplatform")
                                             << QStringLiteral("helper:https://elsewhere.example/?to=s/cplatform");
    QTest::newRow("www gains a scheme") << QStringLiteral("www.example.org/page")
                                        << QStringLiteral("helper:http://www.example.org/page");
    // The & inside the address must reach the helper page escaped. Left raw, it would split the
    // url field in two and give seven fields where the test demands six.
    QTest::newRow("an ampersand of a query") << QStringLiteral("https://other.example/a?x=1&y=2")
                                             << QStringLiteral("helper:https://other.example/a?x=1&y=2");
}

// Sends a real mouse click and gathers all that the four signals and the opened addresses report
// into one list. Comparing that with a list of one entry also fails a click that does two things.
void TestNoticeTextEdit::linkOutcomes()
{
    QFETCH(QString, address);
    QFETCH(QString, outcome);
    auto *bus = ImSignalObject::instance();
    // The spies and the URL capture are set up before the click, since a spy records only what is
    // emitted after it was made.
    QSignalSpy classes(bus, &ImSignalObject::menuSearchOpenClass);
    QSignalSpy courses(bus, &ImSignalObject::menuSearchOpenCourse);
    QSignalSpy adds(bus, &ImSignalObject::menuAddContacts);
    QSignalSpy keys(bus, &ImSignalObject::menuSearchUserBySecretKey);
    UrlCapture urls;

    NoticeTextEdit view(true);
    view.setReadOnly(true);
    // The view is wide and already shown, so the address is laid out on one line and pointOf can
    // find a character's place in the viewport.
    view.resize(900, 300);
    view.show();
    const QString prefix = QStringLiteral("See ");
    view.setNoticeText(prefix + address + QStringLiteral(" now"));
    // The count is checked before first() is called, which must not be used on an empty list. A
    // failed QCOMPARE leaves the function.
    QCOMPARE(view.links().size(), 1);
    const NoticeLink link = view.links().first();
    // Aims two characters into the link, clear of its border with the prefix: with "See " taking
    // positions 0 to 3, the click lands on position 6.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(view, link.start + 2));

    QStringList happened;
    // The second argument of the class signal has to be false. A true one adds "!", giving
    // class:AB12!, which matches no row.
    for (const QList<QVariant> &call : classes)
        happened << QStringLiteral("class:") + call.at(0).toString() + (call.at(1).toBool() ? "!" : "");
    for (const QList<QVariant> &call : courses)
        happened << QStringLiteral("course:") + call.at(0).toString();
    for (const QList<QVariant> &call : keys)
        happened << QStringLiteral("contact:") + call.at(0).toString();
    // An opened address that starts with the helper page is taken apart field by field; any other
    // counts as opened directly.
    for (const QUrl &url : urls.opened()) {
        const QString page = WebBase + QStringLiteral("/client/basic/helper/young/?");
        // In the fully encoded form an & within a value stays %26, so a plain & can only be a
        // separator and the split below is exact.
        const QString text = url.toString(QUrl::FullyEncoded);
        if (!text.startsWith(page)) {
            happened << QStringLiteral("open:") + url.toString();
            continue;
        }
        // The helper page's six fields, in their order.
        const QStringList fields = text.mid(page.size()).split(QLatin1Char('&'));
        QStringList names;
        for (const QString &field : fields)
            names << field.section(QLatin1Char('='), 0, 0);
        // Checks the order as well as the names, and so proves there are six fields before the
        // fixed indexes below are used.
        QCOMPARE(names, (QStringList{"lang", "sign", "timeStamp", "url", "domain", "newSign"}));
        QCOMPARE(fields.at(2), QStringLiteral("timeStamp=%1").arg(qint64(CoreEngine::instance()->serverTime())));
        QCOMPARE(fields.at(4), QStringLiteral("domain=api.example"));
        // "sign=" has 5 characters and "newSign=" has 8, so a longer field means the signature is
        // not empty. The signature's value is not compared.
        QVERIFY(fields.at(1).size() > 5 && fields.at(5).size() > 8);
        // Takes everything after the first =, so later ones in the value survive, then undoes the
        // escaping to compare with the address in the row.
        happened << QStringLiteral("helper:")
                + QUrl::fromPercentEncoding(fields.at(3).section(QLatin1Char('='), 1).toUtf8());
    }
    QCOMPARE(happened, QStringList{outcome});
    // A contact link sends two signals: the key search counted above and one menuAddContacts with
    // two empty strings. The other links must not send the latter.
    QCOMPARE(adds.size(), outcome.startsWith(QLatin1String("contact:")) ? 1 : 0);
    if (!adds.isEmpty())
        QCOMPARE(adds.first(), (QList<QVariant>{QString(), QString()}));
}

void TestNoticeTextEdit::markupShowsAsTyped()
{
    NoticeTextEdit view(true);
    // Holds a tag pair, a bare ampersand, an image and an anchor, each of which would vanish or
    // change if the text were read as HTML.
    const QString text = QStringLiteral("<b>bold</b> & <img src=\"x.png\"> <a href='https://evil.example'>x</a>");
    view.setNoticeText(text);
    QCOMPARE(view.toPlainText(), text);
    // The typed anchor is text; only the address inside it is a link of its own.
    QCOMPARE(view.links().size(), 1);
    // The address ends at the closing apostrophe; neither the quote nor the tag after it belongs
    // to the link.
    QCOMPARE(view.links().first().href, QStringLiteral("https://evil.example"));
    // A typed tag appears in the HTML export as &lt;img, so finding a real <img would mean it had
    // become a picture. The bold check below does the same for <b>.
    QVERIFY(!view.toHtml().contains(QLatin1String("<img")));
    const QTextBlock block = view.document()->firstBlock();
    QVERIFY(!block.begin().fragment().charFormat().font().bold());
}

void TestNoticeTextEdit::linksFollowTheText()
{
    NoticeTextEdit view(true);
    // One link with a scheme and one starting with www, on either side of a line break. The list
    // keeps text order, and href keeps the www address as written, with no scheme added.
    view.setNoticeText(QStringLiteral("a https://one.example/x b\nwww.two.example c"));
    QCOMPARE(view.links().size(), 2);
    QCOMPARE(view.links().at(0).href, QStringLiteral("https://one.example/x"));
    QCOMPARE(view.links().at(1).href, QStringLiteral("www.two.example"));
    QVERIFY(view.links().at(0).end <= view.links().at(1).start);
    QString href;
    QVERIFY(view.linkAt(view.links().at(1).start, &href));
    QCOMPARE(href, QStringLiteral("www.two.example"));
    QVERIFY(!view.linkAt(view.links().at(1).end, nullptr));
    QVERIFY(!view.linkAt(-1, nullptr));

    // Setting a new text replaces the link list; links of the old text would point at positions
    // that now hold something else.
    view.setNoticeText(QStringLiteral("only https://three.example"));
    QCOMPARE(view.links().size(), 1);
    QCOMPARE(view.links().first().href, QStringLiteral("https://three.example"));
}

void TestNoticeTextEdit::emptyTextHasOneEmptyLine()
{
    NoticeTextEdit view(true);
    view.setNoticeText(QString());
    QCOMPARE(view.toPlainText(), QString());
    // A QTextDocument has one block even when empty, so setting an empty text must not add a
    // second.
    QCOMPARE(view.document()->blockCount(), 1);
    QVERIFY(view.links().isEmpty());
}

void TestNoticeTextEdit::lineBreaksAreFixedHeightLines()
{
    NoticeTextEdit view(true);
    view.setNoticeText(QStringLiteral("one\ntwo\nthree"));
    // The split and join turn line separators into newlines, so the check holds whether a break
    // became a new block or a separator inside one.
    QCOMPARE(view.toPlainText().split(QChar::LineSeparator).join(QLatin1Char('\n')).split(QLatin1Char('\n')),
             (QStringList{"one", "two", "three"}));
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        // With the FixedHeight type the 28 is a height in pixels; under a proportional type the
        // same number would be a percentage. Every block must carry it, not just the first.
        QCOMPARE(block.blockFormat().lineHeight(), 28.0);
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    }
}

// The limit is 10 UTF-16 units, as QString::size() counts them. Nine letters and one more just
// fit, while six letters and a paste of six keep the first four pasted.
void TestNoticeTextEdit::lengthLimit_data()
{
    QTest::addColumn<QString>("before"); // in the editor, the cursor at its end
    QTest::addColumn<QString>("how");    // "type", "paste" or "set"
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("after");
    const QString nine = QStringLiteral("abcdefghi");
    QTest::newRow("typing within the limit") << nine << "type" << "j" << nine + "j";
    QTest::newRow("typing one beyond") << nine + "j" << "type" << "k" << nine + "j";
    QTest::newRow("pasting across keeps what fits") << QStringLiteral("abcdef") << "paste" << "123456"
                                                    << QStringLiteral("abcdef1234");
    // 9 + 4 units make 13, and a cut at 10 would fall inside the first pair. Its first half goes
    // too, leaving 9.
    QTest::newRow("a pair cut in half goes whole")
        << QStringLiteral("abcdefghi") << "paste" << fourByte(0) + fourByte(1) << QStringLiteral("abcdefghi");
    // 8 + 2 units make exactly 10, so the pair stays and only xyz is lost.
    QTest::newRow("a pair just before the cut stays")
        << QStringLiteral("abcdefgh") << "paste" << fourByte(0) + "xyz" << QStringLiteral("abcdefgh") + fourByte(0);
    QTest::newRow("a text set by the program loses its end")
        << QString() << "set" << QStringLiteral("0123456789ABC") << QStringLiteral("0123456789");
    // 9 + 2 units make 11; the cut would leave half a pair, so the result stops at 9 units.
    QTest::newRow("a set text ending in a pair cut in half")
        << QString() << "set" << QStringLiteral("012345678") + fourByte(2) << QStringLiteral("012345678");
}

void TestNoticeTextEdit::lengthLimit()
{
    QFETCH(QString, before);
    QFETCH(QString, how);
    QFETCH(QString, entered);
    QFETCH(QString, after);
    NoticeTextEdit editor(true);
    editor.setAcceptRichText(false);
    editor.show();
    editor.setFocus();
    editor.setPlainText(before);
    // Typed and pasted text goes in at the cursor, which has to be at the end for the expected
    // results to be the old text plus the new.
    editor.moveCursor(QTextCursor::End);
    editor.setMaxLength(10);
    if (how == QLatin1String("type")) {
        QTest::keyClicks(&editor, entered);
    } else if (how == QLatin1String("paste")) {
        QApplication::clipboard()->setText(entered);
        editor.paste();
    } else {
        editor.setPlainText(entered);
    }
    QCOMPARE(editor.toPlainText(), after);
    // Also checks the table: a row expecting more than 10 units would fail here.
    QVERIFY(editor.toPlainText().size() <= 10);
}

void TestNoticeTextEdit::noLimitCutsNothing()
{
    // No setMaxLength call here: a new editor has no limit, and 6000 + 4 characters stay 6004.
    NoticeTextEdit editor(true);
    const QString text(6000, QLatin1Char('x'));
    editor.setPlainText(text);
    editor.insertPlainText(QStringLiteral("more"));
    QCOMPARE(editor.toPlainText().size(), 6004);
}

void TestNoticeTextEdit::contextMenu_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("clipboardText");
    QTest::addColumn<QStringList>("menu"); // empty: none shown
    // The clipboard holds text in this row and still no menu appears: pasting is offered only when
    // the box can be edited, copying only with a selection.
    QTest::newRow("read-only, nothing selected") << true << false << true << QStringList();
    QTest::newRow("read-only, a selection") << true << true << true << QStringList{"ID_Copy"};
    QTest::newRow("editor, a selection") << false << true << true << QStringList{"ID_Copy", "ID_Paste"};
    QTest::newRow("editor, nothing selected") << false << false << true << QStringList{"ID_Paste"};
    QTest::newRow("editor, nothing to paste or copy") << false << false << false << QStringList();
}

void TestNoticeTextEdit::contextMenu()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, selected);
    QFETCH(bool, clipboardText);
    QFETCH(QStringList, menu);
    // The clipboard outlives a row, so each row sets or clears it instead of relying on what the
    // last one left.
    if (clipboardText)
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
    else
        QApplication::clipboard()->clear();
    NoticeTextEdit view(true);
    view.setPlainText(QStringLiteral("some notice text"));
    view.setReadOnly(readOnly);
    view.show();
    if (selected) {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(0);
        // KeepAnchor leaves the anchor at 0 while the cursor moves to 4, which selects "some".
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    // The answer is lined up before the event is sent, because sendEvent returns only once the
    // handler, menu included, is done.
    ModalAnswerer answers;
    if (!menu.isEmpty() && selected)
        answers.answerMenu(QStringLiteral("ID_Copy"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view.viewport(), &event);
    const auto asked = answers.asked(KivModal::Kind::Menu);
    // Where no menu is expected, none may have been asked for, not even an empty one. Returning
    // here also keeps first() off an empty list.
    if (menu.isEmpty()) {
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().what, QStringLiteral("KivMenuEx"));
    QCOMPARE(asked.first().choices, menu);
    // Choosing Copy must replace the "pasted" put on the clipboard above with the selected word.
    if (selected)
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("some"));
}

void TestNoticeTextEdit::wheelGoesToTheParent()
{
    QWidget parent;
    // The parent owns the view and deletes it when it goes out of scope.
    auto *view = new NoticeTextEdit(true, &parent);
    // Gives 400 lines in a box 60 pixels high. Without something to scroll, the unchanged scroll
    // bar below would prove nothing.
    view->setPlainText(QString(400, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("line\n")));
    view->resize(200, 60);
    parent.show();
    const int before = view->verticalScrollBar()->value();
    // An angle delta of -120 is one notch downwards, the direction in which a box standing at its
    // top could move.
    QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    // Qt hands a wheel event on to the parent only if the widget ignores it; the plain parent does
    // not take it either, so it comes back unaccepted.
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(view->verticalScrollBar()->value(), before);
}

void TestNoticeTextEdit::pointerShapeOverLinks()
{
    NoticeTextEdit view(true);
    view.setReadOnly(true);
    view.resize(600, 200);
    view.show();
    view.setNoticeText(QStringLiteral("plain words https://web.example/x"));
    const NoticeLink link = view.links().first();
    QTest::mouseMove(view.viewport(), pointOf(view, link.start + 3));
    // A move sent straight to the viewport is handled before sendEvent returns, so the pointer's
    // shape can be checked at once.
    QMouseEvent onLink(QEvent::MouseMove, pointOf(view, link.start + 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &onLink);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Position 2 lies in "plain", outside the link. The shape must return to the arrow, not to the
    // text beam a text box usually shows.
    QMouseEvent offLink(QEvent::MouseMove, pointOf(view, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &offLink);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Provides main() with the QApplication that widgets and the clipboard need. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestNoticeTextEdit)
#include "tst_noticetextedit.moc"
