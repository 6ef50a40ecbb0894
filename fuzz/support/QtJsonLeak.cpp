// Qt 5.15's JSON parser leaks the earlier value of a key that an object holds twice when that
// value is an object or an array ({"a":{},"a":{}}: about a hundred bytes a parse). The fault is
// Qt's, not the plug-in's, and no caller can avoid it; so that it does not hide the plug-in's
// own leaks, the fuzz targets stand in front of QJsonDocument::fromJson (they export it, so the
// libraries' calls reach it first) and keep the parser's own allocations out of the leak check.
#include <QJsonDocument>

#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

QJsonDocument QJsonDocument::fromJson(const QByteArray &json, QJsonParseError *error)
{
    using Parse = QJsonDocument (*)(const QByteArray &, QJsonParseError *);
    static const auto qtParse =
        reinterpret_cast<Parse>(dlsym(RTLD_NEXT, "_ZN13QJsonDocument8fromJsonERK10QByteArrayP15QJsonParseError"));
    __lsan_disable();
    QJsonDocument document = qtParse(json, error);
    __lsan_enable();
    return document;
}
