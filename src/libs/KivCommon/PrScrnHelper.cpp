#include "PrScrnHelper.h"

#include <KivCommonEngine/StandIn.h>

#include <QMetaMethod>
#include <QtDebug>

PrScrnHelper *PrScrnHelper::instance()
{
    static PrScrnHelper *helper = new PrScrnHelper;
    return helper;
}

PrScrnHelper::PrScrnHelper(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
}

void PrScrnHelper::start(const QSize &maxSize, bool flag1, bool flag2, QObject *receiver, const char *slot, bool flag3)
{
    QByteArray signature(slot ? slot : "");
    // SLOT() puts its code, '1', in front of the signature.
    if (signature.startsWith('1'))
        signature.remove(0, 1);
    m_recorder.record(QStringLiteral("start"), {maxSize, flag1, flag2, QString::fromLatin1(signature), flag3});
    if (m_capturing)
        return;
    if (!receiver || receiver->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) < 0) {
        qWarning() << "no slot to hand the screenshot to:" << signature;
        return;
    }
    m_capturing = true;
    m_receiver = receiver;
    m_slot = QMetaObject::normalizedSignature(signature);
}

bool PrScrnHelper::finishCapture(const QPixmap &picture)
{
    if (!m_capturing)
        return false;
    m_capturing = false;
    QPointer<QObject> receiver = m_receiver;
    m_receiver.clear();
    if (!receiver)
        return true;
    const QMetaMethod method = receiver->metaObject()->method(receiver->metaObject()->indexOfMethod(m_slot));
    method.invoke(receiver, Qt::DirectConnection, Q_ARG(QPixmap, picture));
    return true;
}

void PrScrnHelper::reset()
{
    m_capturing = false;
    m_receiver.clear();
    m_slot.clear();
    m_recorder.clear();
}
