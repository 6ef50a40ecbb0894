#include "KivWebView.h"

#include "KivWebBridge.h"
#include "QCefWebPage.h"
#include "WebEngineBackend.h"

#include <KivCoreEngine/CoreEngine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QtDebug>

#include <array>

namespace {

// What a refused or failed call answers: the empty value of the method's result type.
QVariant emptyAnswer(int type)
{
    if (type == QMetaType::Void || type == QMetaType::UnknownType)
        return QVariant();
    return QVariant(type, nullptr);
}

// The host part of the address, compared without case; the port with the scheme's default.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

// The page may reach its bridge's own public slots and invokable methods, never those of
// QObject or of the bridge base (deleteLater, ...).
QMetaMethod pageMethod(const QMetaObject *meta, const QString &name, int argumentCount)
{
    const int first = KivWebBridge::staticMetaObject.methodCount();
    for (int i = meta->methodCount() - 1; i >= first; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal ||
            method.methodType() == QMetaMethod::Constructor)
            continue;
        if (QString::fromLatin1(method.name()) == name && method.parameterCount() == argumentCount)
            return method;
    }
    return QMetaMethod();
}

QMetaProperty pageProperty(const QMetaObject *meta, const QString &name)
{
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < KivWebBridge::staticMetaObject.propertyCount())
        return QMetaProperty();
    return meta->property(index);
}

} // namespace

KivWebView::KivWebView(QWidget *parent)
    : QCefWebView(parent)
{
    connect(page(), &QCefWebPage::loadFinished, this, [this](bool ok) {
        if (ok)
            m_loadedFinished = true;
        emit signalPageLoadFinished(ok);
    });
}

void KivWebView::setTheme(int theme)
{
    m_theme = theme;
    recorder().record(QStringLiteral("setTheme"), {theme});
}

void KivWebView::captureNonClientArea(int height, const QString &extra)
{
    recorder().record(QStringLiteral("captureNonClientArea"), {height, extra});
}

void KivWebView::registerObject(KivWebBridge *bridge, const QString &name)
{
    if (!bridge || name.isEmpty()) {
        qWarning() << "web view: no bridge or no name to register";
        return;
    }
    if (!url().isEmpty())
        qWarning() << "web view: bridge registered after the first load:" << name;
    m_bridges.insert(name, bridge);
    recorder().record(QStringLiteral("registerObject"), {name});
    if (engine())
        publish(name, bridge);
}

void KivWebView::engineStarted()
{
    for (auto it = m_bridges.cbegin(); it != m_bridges.cend(); ++it) {
        if (it.value())
            publish(it.key(), it.value());
    }
}

void KivWebView::publish(const QString &name, KivWebBridge *bridge)
{
    // Nothing of QObject or of the bridge base reaches the page.
    engine()->publish(name, bridge, KivWebBridge::staticMetaObject.methodCount(),
                      KivWebBridge::staticMetaObject.propertyCount());
}

void KivWebView::callPageFunction(const QString &name, const QString &argument)
{
    recorder().record(QStringLiteral("callJs"), {name, argument});
    WebEngineBackend *backend = engine();
    if (!backend)
        return;
    // The document may change before the script reaches it: the script checks it is still one
    // of the service's, with the rule of isServiceAddress, before it calls the page's function
    // (window[name]) with the argument as a text.
    const QUrl base(KivEngine::CoreEngine::instance()->webBaseUrl(), QUrl::StrictMode);
    QString basePath = base.path(QUrl::FullyEncoded);
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    const QString origin = base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                         QUrl::RemoveUserInfo | QUrl::StripTrailingSlash)
                               .toString(QUrl::FullyEncoded);
    const QJsonArray values{origin, basePath, name, argument};
    const QString script =
        QStringLiteral("(function (v) {"
                       "var path = location.pathname;"
                       "if (location.origin !== v[0] || /%2f|%5c/i.test(path)"
                       " || (path + '/' !== v[1] && path.indexOf(v[1]) !== 0)) return;"
                       "var f = window[v[2]];"
                       "if (typeof f === 'function') f(v[3]);"
                       "})(") +
        QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)) + QStringLiteral(");");
    backend->runScript(script);
}

KivWebBridge *KivWebView::bridge(const QString &name) const
{
    return m_bridges.value(name);
}

void KivWebView::reload()
{
    recorder().record(QStringLiteral("reload"));
    page()->reload();
    update();
}

void KivWebView::resetLoadedFinishedFlag()
{
    m_loadedFinished = false;
}

bool KivWebView::isServiceAddress(const QUrl &url)
{
    const QUrl base(KivEngine::CoreEngine::instance()->webBaseUrl(), QUrl::StrictMode);
    if (!url.isValid() || !base.isValid() || base.host().isEmpty())
        return false;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    if (!sameOrigin(url, base) || !url.userInfo().isEmpty())
        return false;
    QString basePath = base.path(QUrl::FullyEncoded);
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    // Normalised, so that "/web/../other" is not taken for a page under "/web/"; compared as
    // sent, since the decoded path turns "..%2F" into "../".
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    // A separator sent encoded ("..%2F", "..%5C") climbs out of the base on a server that decodes
    // the path before it resolves its dots.
    if (path.contains(QLatin1String("%2F"), Qt::CaseInsensitive) ||
        path.contains(QLatin1String("%5C"), Qt::CaseInsensitive))
        return false;
    return path == basePath.chopped(1) || path.startsWith(basePath);
}

bool KivWebView::servesBridges() const
{
    return isServiceAddress(page()->documentUrl());
}

QVariant KivWebView::callBridge(const QString &name, const QString &method, const QVariantList &args)
{
    KivWebBridge *target = bridge(name);
    const QMetaMethod slot = target ? pageMethod(target->metaObject(), method, args.size()) : QMetaMethod();
    if (!slot.isValid()) {
        qWarning() << "web view: the page called a bridge method that does not exist:" << name << method
                   << "arguments:" << args.size();
        return QVariant();
    }
    if (!servesBridges()) {
        qWarning() << "web view: bridge call refused, the page is outside the web base:" << name << method
                   << url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
        return emptyAnswer(slot.returnType());
    }
    if (args.size() > 10) {
        qWarning() << "web view: too many arguments for" << name << method;
        return emptyAnswer(slot.returnType());
    }

    std::array<QVariant, 10> values;
    std::array<QGenericArgument, 10> arguments;
    for (int i = 0; i < args.size(); ++i) {
        values[size_t(i)] = args.at(i);
        const int type = slot.parameterType(i);
        if (type != QMetaType::QVariant && !values[size_t(i)].convert(type)) {
            qWarning() << "web view: argument" << i << "of" << name << method << "does not convert to"
                       << QMetaType::typeName(type);
            return emptyAnswer(slot.returnType());
        }
        arguments[size_t(i)] =
            QGenericArgument(slot.parameterTypes().at(i).constData(),
                             type == QMetaType::QVariant ? static_cast<const void *>(&values[size_t(i)])
                                                         : values[size_t(i)].constData());
    }
    QVariant result = emptyAnswer(slot.returnType());
    const QGenericReturnArgument returned =
        result.isValid() ? QGenericReturnArgument(slot.typeName(), result.data()) : QGenericReturnArgument();
    if (!slot.invoke(target, Qt::DirectConnection, returned, arguments[0], arguments[1], arguments[2], arguments[3],
                     arguments[4], arguments[5], arguments[6], arguments[7], arguments[8], arguments[9])) {
        qWarning() << "web view: bridge call failed:" << name << method;
        return emptyAnswer(slot.returnType());
    }
    return result;
}

QVariant KivWebView::bridgeProperty(const QString &name, const QString &property) const
{
    KivWebBridge *target = bridge(name);
    const QMetaProperty published = target ? pageProperty(target->metaObject(), property) : QMetaProperty();
    if (!published.isValid()) {
        qWarning() << "web view: the page read a bridge property that does not exist:" << name << property;
        return QVariant();
    }
    if (!servesBridges()) {
        qWarning() << "web view: bridge property read refused, the page is outside the web base:" << name << property;
        return emptyAnswer(published.userType());
    }
    return published.read(target);
}

bool KivWebView::setBridgeProperty(const QString &name, const QString &property, const QVariant &value)
{
    KivWebBridge *target = bridge(name);
    const QMetaProperty published = target ? pageProperty(target->metaObject(), property) : QMetaProperty();
    if (!published.isValid() || !published.isWritable()) {
        qWarning() << "web view: the page wrote a bridge property it cannot write:" << name << property;
        return false;
    }
    if (!servesBridges()) {
        qWarning() << "web view: bridge property write refused, the page is outside the web base:" << name
                   << property;
        return false;
    }
    return published.write(target, value);
}
