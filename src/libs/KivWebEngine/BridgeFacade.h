#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class WebEngineBackend;
class WebEngineListener;

// What a page's script holds of a bridge through the channel: an object whose class, made at
// run time, shows the page only the bridge's own public slots, invokable methods and properties
// (QObject's own members, deleteLater and objectName among them, stay the facade's). Each call
// and property access goes to the bridge only while the listener serves the document shown; a
// refused one is logged and answered empty. No Q_OBJECT: its meta-object is the one made.
class BridgeFacade : public QObject
{
public:
    BridgeFacade(const QString &name, QObject *bridge, int firstMethod, int firstProperty,
                 const WebEngineBackend *backend, const WebEngineListener *listener, QObject *parent);

    const QMetaObject *metaObject() const override;
    void *qt_metacast(const char *className) override;
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;

private:
    // The page's class of one bridge class: its meta-object and, for each of its methods and
    // properties, the bridge's own index.
    struct Mirror
    {
        const QMetaObject *meta = nullptr;
        QVector<int> methods;
        QVector<int> properties;
    };
    static const Mirror &mirrorOf(const QMetaObject *bridgeClass, int firstMethod, int firstProperty);

    // Whether the document shown may reach the bridge now; logs a refusal.
    bool served(const char *what, const QByteArray &member) const;
    void invoke(int method, void **arguments);
    void readProperty(int property, void **arguments);
    void writeProperty(int property, void **arguments);

    QString m_name;
    QPointer<QObject> m_bridge;
    const Mirror &m_mirror;
    const WebEngineBackend *m_backend;
    const WebEngineListener *m_listener;
};
