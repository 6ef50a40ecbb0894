/*
 * Reads and writes single keys of a message's content and extra, which are JSON texts kept with
 * their parsed objects. Reads go to the parsed object. Writes change one key in a copy of that
 * object, write the whole object out through writeJson() and assign the new text, so text and
 * object stay in step. The free functions read loose text through a temporary JsonText on each
 * call.
 */
#include "ChatMsg.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace KivEngine {

QJsonObject jsonObjectFromText(const QString &text)
{
    return JsonText(text).object();
}

QVariant decodeJsonKey(const QString &text, const QString &key, const QVariant &defaultValue)
{
    return JsonText(text).value(key, defaultValue);
}

namespace {

// One value as Qt's compact writer writes it.
QByteArray qtJson(const QJsonValue &value)
{
    // QJsonDocument takes just an array or an object at the top, so a single value is wrapped in
    // an array and the brackets are cut off: ["a"] becomes "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Compact JSON as Qt writes it, except that whole numbers stay whole: Qt 5 writes every number
// as a double, so an id past 2^53 that a peer sent would change whenever a key is written.
void writeJson(const QJsonValue &value, QByteArray &out)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        out += '{';
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin())
                out += ',';
            // Keys pass through Qt's writer too, so quotes and backslashes in them are escaped.
            out += qtJson(it.key());
            out += ':';
            writeJson(it.value(), out);
        }
        out += '}';
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        out += '[';
        for (int i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            writeJson(array.at(i), out);
        }
        out += ']';
    } else if (value.isDouble() && value.toVariant().type() == QVariant::LongLong) {
        // 9007199254740993 (2^53 + 1) keeps its digits here; as a double it would become
        // 9007199254740992.
        out += QByteArray::number(value.toVariant().toLongLong());
    } else {
        out += qtJson(value);
    }
}

QString encode(const JsonText &text, const QString &key, const QVariant &value)
{
    QJsonObject object = text.object();
    object.insert(key, QJsonValue::fromVariant(value));
    QByteArray out;
    writeJson(object, out);
    return QString::fromUtf8(out);
}

} // namespace

bool ChatMsg::isValidType() const
{
    using T = ChatMsgType;
    switch (m_type) {
    case T::Text:
    case T::Image:
    case T::TempClassroom:
    case T::Card:
    case T::Audio:
    case T::File:
    case T::Event:
    case T::Emotion:
    case T::Homework:
    case T::TrialClassroom:
    case T::Mute:
    case T::Meeting:
    case T::ClusterCard:
    case T::Exam:
    case T::TestPaper:
    case T::MicrolectureShare:
    case T::MicrolectureInvite:
    case T::ClusterNotice:
    case T::Assistant:
    case T::LmsActivityCard:
    case T::ClusterHomepage:
    case T::Shielded:
    case T::Sensitive:
    case T::MessageTop:
    case T::Survey:
        return true;
    }
    // Reached by a number that has no enumerator, such as 5. A new kind must be added to the list
    // above or it counts as invalid.
    return false;
}

QVariant ChatMsg::decodeFromContent(const QString &key, const QVariant &defaultValue) const
{
    return m_content.value(key, defaultValue);
}

QVariant ChatMsg::decodeFromExtra(const QString &key, const QVariant &defaultValue) const
{
    return m_extra.value(key, defaultValue);
}

QJsonObject ChatMsg::contentObject() const
{
    return m_content.object();
}

void ChatMsg::encodeToExtra(const QString &key, const QVariant &value)
{
    m_extra = encode(m_extra, key, value);
}

void ChatMsg::encodeToContent(const QString &key, const QVariant &value)
{
    m_content = encode(m_content, key, value);
}

QString ChatMsg::translateStateToString(TranslateState state)
{
    // The badge under a bubble tells the user, so these are texts of the user's language.
    switch (state) {
    case TranslateState::NotTranslated:
        return QString();
    case TranslateState::Translating:
        // The ID is a translation key; translate() returns the key itself when no loaded
        // translation has it.
        return QCoreApplication::translate("ChatMsg", "ID_TranslateState_Translating");
    case TranslateState::Translated:
        return QCoreApplication::translate("ChatMsg", "ID_TranslateState_Translated");
    case TranslateState::TranslateFailed:
        return QCoreApplication::translate("ChatMsg", "ID_TranslateState_Failed");
    }
    // A value outside the enum, such as 9, gets the label of a running translation.
    return QCoreApplication::translate("ChatMsg", "ID_TranslateState_Translating");
}

} // namespace KivEngine
