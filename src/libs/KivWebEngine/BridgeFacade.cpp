/*
 * Builds, for a bridge class, a run-time meta-object listing the members a page may see, and
 * forwards what is done through it to the real bridge. mirrorOf makes that class together with a
 * table from facade index to bridge index, shared by the facades of the class. An access enters at
 * qt_metacall, which picks invoke, readProperty or writeProperty; these must pass served before
 * they touch the bridge.
 */
#include "BridgeFacade.h"

#include <KivWebControl/WebEngineBackend.h>
#include <KivWebControl/WebEngineListener.h>

#include <private/qmetaobjectbuilder_p.h>

#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QVariant>
#include <QtDebug>

// The bridge must not be null here, since its meta-object is read at once. The facade does not own
// it: the QPointer turns null when the bridge is destroyed.
BridgeFacade::BridgeFacade(const QString &name, QObject *bridge, int firstMethod, int firstProperty,
                           const WebEngineBackend *backend, const WebEngineListener *listener, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_bridge(bridge)
    , m_mirror(mirrorOf(bridge->metaObject(), firstMethod, firstProperty))
    , m_backend(backend)
    , m_listener(listener)
{
}

// The key is the bridge class alone, so the first call for a class fixes its ranges and later
// values of firstMethod and firstProperty are not looked at. Facades keep a reference to the
// entry, so entries must never be removed.
const BridgeFacade::Mirror &BridgeFacade::mirrorOf(const QMetaObject *bridgeClass, int firstMethod,
                                                   int firstProperty)
{
    // One class per bridge class, kept for the run (the channel's objects point at it).
    static auto *mirrors = new QHash<const QMetaObject *, Mirror>;
    auto found = mirrors->find(bridgeClass);
    if (found != mirrors->end())
        return found.value();

    Mirror mirror;
    QMetaObjectBuilder builder;
    builder.setClassName(QByteArray(bridgeClass->className()) + "_Page");
    builder.setSuperClass(&QObject::staticMetaObject);
    for (int i = firstMethod; i < bridgeClass->methodCount(); ++i) {
        const QMetaMethod method = bridgeClass->method(i);
        // Signals stay with the bridge: no bridge tells its page anything but through callJs.
        if (method.access() != QMetaMethod::Public ||
            (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Method))
            continue;
        // The builder and the table grow together, so a position means the same method in both.
        // With firstMethod 7, a public slot at 7, a signal at 8 and a public slot at 9, the table
        // is [7, 9] and the facade's own method 1 is the bridge's method 9.
        builder.addMethod(method);
        mirror.methods.append(i);
    }
    for (int i = firstProperty; i < bridgeClass->propertyCount(); ++i) {
        const QMetaProperty property = bridgeClass->property(i);
        QMetaPropertyBuilder published = builder.addProperty(property.name(), property.typeName());
        published.setReadable(property.isReadable());
        published.setWritable(property.isWritable());
        // The page reads the value its channel got when it started, and its own writes: the
        // bridges announce no changes.
        published.setConstant(true);
        mirror.properties.append(i);
    }
    mirror.meta = builder.toMetaObject();
    return mirrors->insert(bridgeClass, mirror).value();
}

const QMetaObject *BridgeFacade::metaObject() const
{
    return m_mirror.meta;
}

// QObject's cast does not know the class name made at run time, so that name is compared first.
void *BridgeFacade::qt_metacast(const char *className)
{
    if (className && qstrcmp(className, m_mirror.meta->className()) == 0)
        return this;
    return QObject::qt_metacast(className);
}

int BridgeFacade::qt_metacall(QMetaObject::Call call, int id, void **arguments)
{
    // QObject takes its own indices first and returns the rest counted from zero; a negative
    // result means the call is handled. The branches below keep this convention by subtracting
    // their count: with two methods, id 1 is invoked and comes back as -1.
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0)
        return id;
    switch (call) {
    case QMetaObject::InvokeMetaMethod:
        if (id < m_mirror.methods.size())
            invoke(id, arguments);
        id -= m_mirror.methods.size();
        break;
    case QMetaObject::RegisterMethodArgumentMetaType:
        if (id < m_mirror.methods.size())
            *static_cast<int *>(arguments[0]) = -1;
        id -= m_mirror.methods.size();
        break;
    case QMetaObject::ReadProperty:
    case QMetaObject::WriteProperty:
    case QMetaObject::ResetProperty:
    case QMetaObject::QueryPropertyDesignable:
    case QMetaObject::QueryPropertyScriptable:
    case QMetaObject::QueryPropertyStored:
    case QMetaObject::QueryPropertyEditable:
    case QMetaObject::QueryPropertyUser:
    case QMetaObject::RegisterPropertyMetaType:
        if (id < m_mirror.properties.size()) {
            if (call == QMetaObject::ReadProperty)
                readProperty(id, arguments);
            else if (call == QMetaObject::WriteProperty)
                writeProperty(id, arguments);
            else if (call == QMetaObject::RegisterPropertyMetaType)
                *static_cast<int *>(arguments[0]) = -1;
        }
        id -= m_mirror.properties.size();
        break;
    default:
        break;
    }
    return id;
}

bool BridgeFacade::served(const char *what, const QByteArray &member) const
{
    if (!m_bridge) {
        qWarning() << "web view: the page reached a bridge that is gone:" << m_name << member;
        return false;
    }
    // Asked afresh on each access, so a change of document counts from the very next call.
    const QUrl document = m_backend->documentUrl();
    if (m_listener->engineServesBridges(document))
        return true;
    qWarning() << "web view:" << what << "refused, the page is outside the web base:" << m_name << member
               << document.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    return false;
}

void BridgeFacade::invoke(int method, void **arguments)
{
    const int own = m_mirror.methods.at(method);
    // A refused call leaves the answer as the channel made it: empty, of the method's type.
    if (!served("bridge call", m_mirror.meta->method(m_mirror.meta->methodOffset() + method).name()))
        return;
    // The same signature as the facade's: the arguments go on as they are.
    QMetaObject::metacall(m_bridge, QMetaObject::InvokeMetaMethod, own, arguments);
}

void BridgeFacade::readProperty(int property, void **arguments)
{
    const QMetaProperty published = m_mirror.meta->property(m_mirror.meta->propertyOffset() + property);
    if (!served("bridge property read", published.name()))
        return;
    QVariant value = m_bridge->metaObject()->property(m_mirror.properties.at(property)).read(m_bridge);
    const int type = published.userType();
    if (type == QMetaType::QVariant) {
        *static_cast<QVariant *>(arguments[0]) = value;
        return;
    }
    // The conversion comes before the destination is touched, so a failed one leaves the caller's
    // value as it was.
    if (!value.convert(type))
        return;
    // The destination already holds a constructed value of this type, which must be destroyed
    // before the copy is built in its place, or what it owns would leak.
    QMetaType::destruct(type, arguments[0]);
    QMetaType::construct(type, arguments[0], value.constData());
}

void BridgeFacade::writeProperty(int property, void **arguments)
{
    const QMetaProperty published = m_mirror.meta->property(m_mirror.meta->propertyOffset() + property);
    // A write to a read-only property is dropped before served is asked, so it leaves no log line.
    if (!published.isWritable() || !served("bridge property write", published.name()))
        return;
    const int type = published.userType();
    // For a QVariant property the argument is itself a QVariant; otherwise it points at the bare
    // value, which is wrapped by its type id.
    const QVariant value = type == QMetaType::QVariant ? *static_cast<const QVariant *>(arguments[0])
                                                       : QVariant(type, arguments[0]);
    m_bridge->metaObject()->property(m_mirror.properties.at(property)).write(m_bridge, value);
}
