#include "ChatTextEdit.h"

#include "EmoteManager.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <memory>

namespace {

// Draws the emoji objects of one document; lives as a child of that document.
class SvgTextObject
    : public QObject
    , public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit SvgTextObject(QObject *parent)
        : QObject(parent)
    {
    }

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override
    {
        Q_UNUSED(doc)
        Q_UNUSED(posInDocument)
        const QSize size = format.property(ChatTextEdit::EmojiSizeProperty).toSize();
        return size.isValid() ? QSizeF(size) : QSizeF(EmoteManager::emojiSize(EmoteManager::Normal));
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override
    {
        Q_UNUSED(doc)
        Q_UNUSED(posInDocument)
        const QString path = format.property(ChatTextEdit::EmojiPathProperty).toString();
        if (path.isEmpty())
            return;
        if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            QSvgRenderer *renderer = svgRenderer(path);
            if (renderer)
                renderer->render(painter, rect);
            return;
        }
        const QImage image(path);
        if (image.isNull()) {
            qWarning() << "emoji picture not readable:" << path;
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, image);
        painter->restore();
    }

private:
    QSvgRenderer *svgRenderer(const QString &path)
    {
        auto it = m_renderers.find(path);
        if (it == m_renderers.end()) {
            auto renderer = std::make_shared<QSvgRenderer>(path);
            if (!renderer->isValid()) {
                qWarning() << "emoji picture not readable:" << path;
                renderer.reset();
            }
            it = m_renderers.insert(path, renderer);
        }
        return it.value().get();
    }

    // One renderer per picture: a document draws the same emoji many times.
    QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
};

} // namespace

ChatTextEdit::ChatTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setupSvgTextObject(document());
}

void ChatTextEdit::setupSvgTextObject(QTextDocument *document)
{
    if (!document) {
        qWarning() << "no document to set up";
        return;
    }
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (layout->handlerForObject(EmojiObjectType))
        return;
    layout->registerHandler(EmojiObjectType, new SvgTextObject(document));
}

void ChatTextEdit::writeCData(QXmlStreamWriter &writer, const QString &text)
{
    writer.writeCDATA(text);
}

void ChatTextEdit::writeRichText(QXmlStreamWriter &writer, QString &plainText, const QTextDocumentFragment &fragment)
{
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    const auto addText = [&](QString text) {
        text.remove(QChar(0));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        writeCData(writer, text);
        plainText += text;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            addText(QStringLiteral("\n"));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (!piece.isValid())
                continue;
            const QTextCharFormat format = piece.charFormat();
            for (int i = 0; i < piece.length(); ++i) {
                if (format.objectType() == EmojiObjectType) {
                    const QString code = format.property(EmojiCodeProperty).toString();
                    writer.writeEmptyElement(QStringLiteral("emoji"));
                    writer.writeAttribute(QStringLiteral("code"), code);
                    writer.writeAttribute(QStringLiteral("src"), format.property(EmojiPathProperty).toString());
                    plainText += code;
                } else if (format.isImageFormat() && format.intProperty(KindProperty) == KindLine) {
                    addText(QStringLiteral("\n"));
                } else if (format.isImageFormat()) {
                    writer.writeEmptyElement(QStringLiteral("image"));
                    writer.writeAttribute(QStringLiteral("kind"), QString::number(format.intProperty(KindProperty)));
                    writer.writeAttribute(QStringLiteral("src"), format.toImageFormat().name());
                } else {
                    addText(piece.text());
                    break;
                }
            }
        }
    }
}

#include "ChatTextEdit.moc"
