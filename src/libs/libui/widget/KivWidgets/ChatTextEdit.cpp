#include "ChatTextEdit.h"

#include "EmoteManager.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextObjectInterface>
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

#include "ChatTextEdit.moc"
