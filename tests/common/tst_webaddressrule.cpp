// Which addresses the plug-in's web views may load, which go to the browser and which are
// refused.
#include <KivChat/common/WebAddressRule.h>

#include <QtTest>

using KivChat::WebAddressPlace;

// Registers the enum with QVariant, which is how the test library carries a column of this type
// from the rows to QFETCH.
Q_DECLARE_METATYPE(WebAddressPlace)

class TestWebAddressRule : public QObject
{
    Q_OBJECT

private slots:
    void place_data();
    void place();
};

// Each row becomes one run of place(), with the row's name in the report.
void TestWebAddressRule::place_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("base");
    QTest::addColumn<WebAddressPlace>("place");
    // The base has a path and no closing slash, so the rows can probe where "/web" ends.
    const QString base = QStringLiteral("https://web.example/web");
    const auto view = WebAddressPlace::WebView;
    const auto browser = WebAddressPlace::Browser;
    const auto refused = WebAddressPlace::Refused;
    QTest::newRow("a page under the base") << "https://web.example/web/client/doc/1?x=2" << base << view;
    QTest::newRow("the base itself") << "https://web.example/web" << base << view;
    QTest::newRow("host in capitals") << "https://WEB.example/web/a" << base << view;
    QTest::newRow("the default port written") << "https://web.example:443/web/a" << base << view;
    QTest::newRow("a base with a slash") << "https://web.example/web/a" << "https://web.example/web/" << view;
    QTest::newRow("a base without path") << "https://web.example/a" << "https://web.example" << view;
    // "/website" starts with the characters "/web", so a bare prefix comparison would let it in;
    // the match has to end at a path segment.
    QTest::newRow("a sibling path") << "https://web.example/website/a" << base << browser;
    QTest::newRow("out by dot segments") << "https://web.example/web/../admin" << base << browser;
    // To QUrl "%2F" is no separator, so "..%2Fadmin" stays one segment, but a server that decodes
    // it would climb to "/admin".
    QTest::newRow("out by an encoded slash") << "https://web.example/web/..%2Fadmin" << base << browser;
    QTest::newRow("out by an encoded backslash") << "https://web.example/web/..%5cadmin" << base << browser;
    QTest::newRow("another host") << "https://evil.example/web/a" << base << browser;
    // The host starts with the base's whole name, so hosts have to match in full.
    QTest::newRow("a host that ends like it") << "https://web.example.evil/web/a" << base << browser;
    QTest::newRow("plain http for an https base") << "http://web.example/web/a" << base << browser;
    QTest::newRow("another port") << "https://web.example:8443/web/a" << base << browser;
    QTest::newRow("with user info") << "https://user@web.example/web/a" << base << browser;
    // Without a base nothing counts as inside, yet an https address is still passed on, not
    // refused.
    QTest::newRow("no web base") << "https://web.example/web/a" << QString() << browser;
    // From here on the addresses are not even fit for the browser.
    QTest::newRow("a script") << "javascript:alert(1)" << base << refused;
    QTest::newRow("a local file") << "file:///etc/passwd" << base << refused;
    // Without a scheme this parses as a relative path, with no host.
    QTest::newRow("no scheme") << "web.example/web/a" << base << refused;
    QTest::newRow("empty") << QString() << base << refused;
    QTest::newRow("http without host") << "http:///web/a" << base << refused;
}

void TestWebAddressRule::place()
{
    QFETCH(QString, address);
    QFETCH(QString, base);
    QFETCH(WebAddressPlace, place);
    // Strict parsing keeps QUrl from repairing a malformed address before the rule sees it.
    QCOMPARE(KivChat::placeOfWebAddress(QUrl(address, QUrl::StrictMode), base), place);
}

QTEST_MAIN(TestWebAddressRule)
#include "tst_webaddressrule.moc"
