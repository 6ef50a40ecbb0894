/*
 * Builds the data of a copy in one pass over the parts, writing the XML document and the plain
 * text side by side so that both carry the same headers and breaks.
 */
#include "common/SelectionCopy.h"

#include <KivWidgets/ChatTextEdit.h>

#include <QMimeData>
#include <QXmlStreamWriter>

namespace KivChat {

QMimeData *selectionMimeData(const QList<SelectionPart> &parts, bool several)
{
    QByteArray xml;
    QString plain;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QString::fromLatin1(ChatTextEdit::RichEditRootElement));
    for (const SelectionPart &part : parts) {
        if (several) {
            if (!part.first) {
                ChatTextEdit::writeCData(writer, QStringLiteral("\n"));
                plain += QLatin1Char('\n');
            }
            const QString header = QStringLiteral("%1:\n").arg(part.sender);
            ChatTextEdit::writeCData(writer, header);
            plain += header;
        }
        ChatTextEdit::writeRichText(writer, plain, part.fragment);
    }
    // The document has to be closed before xml goes into the MIME data below, since the writer
    // appends its end tags to that array.
    writer.writeEndElement();
    writer.writeEndDocument();

    // Made without a parent and kept nowhere here: the caller takes it over.
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(ChatTextEdit::RichEditMimeType), xml);
    data->setData(QStringLiteral("ViViro_Desktop_Format"), plain.toUtf8());
    data->setText(plain);
    return data;
}

} // namespace KivChat
