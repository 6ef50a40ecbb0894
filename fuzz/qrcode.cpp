// A picture of a message searched for a QR code, and the code's text routed as the message
// menu routes it: the unnamed body is the picture's bytes; "@text" is a code's text routed
// directly. Only web pages may be opened; a search or a contact always carries its value.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/QRCodeRoute.h>
#include <KivUtils/KivUtils.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void checkRoute(const QString &text)
{
    const QRCodeRoute route = QRCodeRoute::of(text);
    switch (route.kind) {
    case QRCodeRoute::OpenPage:
        KIV_FUZZ_CHECK(route.url.scheme() == QLatin1String("http") || route.url.scheme() == QLatin1String("https"));
        break;
    case QRCodeRoute::SearchClass:
    case QRCodeRoute::SearchCourse:
    case QRCodeRoute::AddContact:
        KIV_FUZZ_CHECK(!route.value.isEmpty());
        break;
    case QRCodeRoute::ShowText:
    case QRCodeRoute::KeyOnly:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"text"});
    const FuzzInput::Section &text = input.section("text");
    if (text.present)
        checkRoute(text.text());

    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(input.unnamed().body);
    file.close();
    checkRoute(KivUtils::getQRCode(path));
    return 0;
}
