/*
 * Edits a chat message in which emoji, pictures, files and re-inserted messages each stand as one
 * object character, with its data in the character format. Insertions, pastes and drops end in the
 * insert methods, which write those formats; attachments first pass the limits in takesAttachment.
 * SvgTextObject draws the emoji, while pictures and cards are image resources of the document. On
 * the way out, writeRichText walks a fragment, reads the formats back and writes XML and plain
 * text side by side. The document itself is the only record of what is attached.
 */
#include "ChatTextEdit.h"

#include "EmoteManager.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextImageFormat>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextObjectInterface>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm>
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
    // The parent is the document whose emoji it draws, so the handler lives exactly as long as
    // that document.
    explicit SvgTextObject(QObject *parent)
        : QObject(parent)
    {
    }

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override
    {
        Q_UNUSED(doc)
        Q_UNUSED(posInDocument)
        const QSize size = format.property(ChatObjectProperty::EmojiSizeProperty).toSize();
        // A format without the size property yields an invalid QSize, and the normal emoji size is
        // used instead.
        return size.isValid() ? QSizeF(size) : QSizeF(EmoteManager::emojiSize(EmoteManager::Normal));
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override
    {
        Q_UNUSED(doc)
        Q_UNUSED(posInDocument)
        const QString path = format.property(ChatObjectProperty::EmojiPathProperty).toString();
        if (path.isEmpty())
            return;
        // SVG files are rendered as vectors into the rectangle, so they stay sharp at any size;
        // other pictures are scaled smoothly as bitmaps.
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
            // A failed load is stored as a null pointer too, so an unreadable picture is tried and
            // warned about once, not on each repaint.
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
    // The handler belongs to the document's layout, so another document that shows emoji needs its
    // own call of setupSvgTextObject.
    setupSvgTextObject(document());
}

void ChatTextEdit::setupSvgTextObject(QTextDocument *document)
{
    if (!document) {
        qWarning() << "no document to set up";
        return;
    }
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // Makes repeated calls harmless: a document keeps its first handler and no second one is
    // created.
    if (layout->handlerForObject(EmojiObjectType))
        return;
    layout->registerHandler(EmojiObjectType, new SvgTextObject(document));
}

namespace {

// Largest size at which an inserted picture shows in the editor.
constexpr int PictureShown = 160;
// The least a picture is shown at however low the editor, and the room kept under it.
constexpr int PictureShownLeast = 24;
constexpr int PictureRoomLeft = 4;
const QString FileIcon = QStringLiteral(":/chat/images/chat/file_default.svg");

// The picture that stands for a file: its icon and its name on a light card.
QImage fileCard(const QString &name, const QFont &font)
{
    const QFontMetrics fm(font);
    // The name is cut in the middle, which keeps its start and its suffix readable. At most 160
    // pixels of text make the card at most 40 + 160 + 8 = 208 wide; the first 40 hold the icon,
    // which ends at 34.
    const QString shown = fm.elidedText(name, Qt::ElideMiddle, 160);
    QImage card(QSize(40 + fm.horizontalAdvance(shown) + 8, 36), QImage::Format_ARGB32_Premultiplied);
    card.fill(QColor(QStringLiteral("#F5F5F5")));
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(FileIcon).render(&painter, QRectF(6, 4, 28, 28));
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#232323")));
    painter.drawText(QRect(40, 0, card.width() - 40, card.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return card;
}

// The picture that stands for a message of another type put back to be sent again.
QImage messageCard(int type)
{
    QImage card(QSize(56, 36), QImage::Format_ARGB32_Premultiplied);
    card.fill(QColor(QStringLiteral("#EBEBEB")));
    QPainter painter(&card);
    painter.setPen(QColor(QStringLiteral("#666666")));
    // The card shows only the type number, such as "#12"; the content travels in the format that
    // insertMsgContent sets.
    painter.drawText(card.rect(), Qt::AlignCenter, QStringLiteral("#%1").arg(type));
    return card;
}

} // namespace

bool ChatTextEdit::isEmpty() const
{
    return document()->isEmpty();
}

int ChatTextEdit::attachmentCount() const
{
    int count = 0;
    // Counting in the document keeps the number right after deletion and undo, with no counter to
    // maintain. Emoji, quotes and message cards have other kinds and don't count.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const int kind = format.intProperty(ChatObjectProperty::KindProperty);
            // Neighbouring characters with equal formats share one fragment: the same picture
            // inserted twice in a row is one fragment of length 2, so the length is added, not 1.
            if (format.isImageFormat() && (kind == ChatObjectKind::Image || kind == ChatObjectKind::File))
                count += it.fragment().length();
        }
    }
    return count;
}

bool ChatTextEdit::hasFileOverstep() const
{
    return attachmentCount() >= MaxAttachments;
}

bool ChatTextEdit::takesAttachment(qint64 size)
{
    // A size equal to MaxFileSize still passes, but a count equal to MaxAttachments does not,
    // since the new attachment would exceed it. Both refusals emit the same signal.
    if (hasFileOverstep() || size > MaxFileSize) {
        emit fileOverstep();
        return false;
    }
    return true;
}

void ChatTextEdit::insertEmoji(const QString &path, const QString &code)
{
    // Both are needed later: the path to draw the emoji, the code to write it out as text.
    if (path.isEmpty() || code.isEmpty())
        return;
    QTextCharFormat format;
    format.setObjectType(EmojiObjectType);
    // The size is fixed in the format at insertion, and SvgTextObject reads it from there.
    format.setProperty(ChatObjectProperty::EmojiSizeProperty, EmoteManager::emojiSize(m_emojiSize));
    format.setProperty(ChatObjectProperty::EmojiPathProperty, path);
    format.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::Emoji);
    format.setProperty(ChatObjectProperty::EmojiCodeProperty, code);
    format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    textCursor().insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void ChatTextEdit::insertPicture(const QString &path, const QImage &image)
{
    const QString url = QUrl::fromLocalFile(path).toString();
    // The image is registered under the same URL that the format names, so the document finds it
    // without reading the file again.
    document()->addResource(QTextDocument::ImageResource, QUrl(url), image);
    // Never taller than the editor shows: the text and files before it stay in sight.
    int tallest = PictureShown;
    if (isVisible()) {
        // A viewport 100 high with a document margin of 4 leaves 100 - 8 - 4 = 88 pixels. The
        // result is kept between 24 and 160; a hidden editor has no dependable height yet and uses
        // 160.
        const int room = viewport()->height() - int(2 * document()->documentMargin()) - PictureRoomLeft;
        tallest = qBound(PictureShownLeast, room, PictureShown);
    }
    // Scales to fit, then never above the picture's own size: 800x400 becomes 160x80, while 50x20
    // would grow to 160x64 and is brought back to 50x20. Only the display size changes, not the
    // stored image.
    const QSize shown =
        image.size().scaled(QSize(PictureShown, tallest), Qt::KeepAspectRatio).boundedTo(image.size());
    QTextImageFormat format;
    format.setName(url);
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    format.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::Image);
    textCursor().insertImage(format);
}

void ChatTextEdit::insertFile(const QString &path)
{
    // The suffix keeps the card's resource apart from the picture itself, which insertPicture
    // registers under the plain URL of the same path.
    const QString url = QUrl::fromLocalFile(path).toString() + QStringLiteral("#file");
    const QImage card = fileCard(QFileInfo(path).fileName(), font());
    document()->addResource(QTextDocument::ImageResource, QUrl(url), card);
    QTextImageFormat format;
    format.setName(url);
    format.setWidth(card.width());
    format.setHeight(card.height());
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    format.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::File);
    format.setProperty(ChatObjectProperty::FilePathProperty, path);
    textCursor().insertImage(format);
}

void ChatTextEdit::insertImage(const QPixmap &pixmap)
{
    if (pixmap.isNull() || !m_allowImage)
        return;
    const QImage image = pixmap.toImage();
    // Checked before anything is written, so a refused picture leaves no file behind. The size is
    // that of the pixels in memory, not of the PNG: 1000x1000 at 4 bytes a pixel counts as
    // 4,000,000.
    if (!takesAttachment(qint64(image.sizeInBytes())))
        return;
    // The folder comes from a callback; when none is set or it returns nothing, the picture is
    // dropped with a warning.
    const QString folder = m_pictureFolder ? m_pictureFolder() : QString();
    if (folder.isEmpty()) {
        qWarning() << "no private folder for the inserted picture";
        return;
    }
    const QString path = QDir(folder).filePath(
        newFileName(folder, QStringLiteral("image-%1.png").arg(QDateTime::currentMSecsSinceEpoch())));
    if (!image.save(path, "PNG")) {
        qWarning() << "cannot save the inserted picture:" << path;
        return;
    }
    // Restricts the saved picture to its owner, whatever permissions the file was created with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    insertPicture(path, image);
}

void ChatTextEdit::insertUrls(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile()) {
            qWarning() << "not a local file to insert:" << url.toString();
            continue;
        }
        // The suffix alone decides here which of the two permissions applies; the content is read
        // only further down.
        const bool picture = filterImage(info.fileName());
        if (picture ? !m_allowImage : !m_allowFile)
            continue;
        // Ends the whole batch, unlike the skips above: what came earlier stays inserted, the rest
        // is left out, and fileOverstep is emitted once.
        if (!takesAttachment(info.size()))
            return;
        if (picture) {
            const QImage image(path);
            if (!image.isNull()) {
                insertPicture(path, image);
                continue;
            }
            // A picture that cannot be read goes as a file, where files are allowed.
            if (!m_allowFile)
                continue;
        }
        insertFile(path);
    }
}

void ChatTextEdit::insertTextWithEmoji(const QString &text)
{
    // Matches a pair of brackets with no bracket inside, so "[a[smile]]" yields "[smile]".
    static const QRegularExpression code(QStringLiteral("\\[[^\\[\\]]*\\]"));
    const QLocale english(QLocale::English, QLocale::AnyCountry);
    QTextCursor cursor = textCursor();
    int from = 0;
    auto matches = code.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString path = EmoteManager::instance()->getPathByShort(match.captured(), english);
        // An unknown code leaves "from" where it was, so its characters go in unchanged with the
        // next stretch of text. In "a [x] b [smile]", with only the second known, "a [x] b " is
        // inserted first and then the emoji.
        if (path.isEmpty())
            continue;
        cursor.insertText(text.mid(from, match.capturedStart() - from), QTextCharFormat());
        // insertEmoji works at the editor's own cursor, so the local one is handed over before the
        // call and fetched again after it.
        setTextCursor(cursor);
        insertEmoji(path, match.captured());
        cursor = textCursor();
        from = match.capturedEnd();
    }
    // The text after the last emoji, or the whole text when no code was known.
    cursor.insertText(text.mid(from), QTextCharFormat());
    setTextCursor(cursor);
}

void ChatTextEdit::insertMsgContent(const QString &content, int type, const QString &extra)
{
    // Type 0 is plain text and stays editable; any other type becomes one card that carries type,
    // content and extra unchanged in its format.
    if (type == 0) {
        insertTextWithEmoji(content);
        return;
    }
    const QImage card = messageCard(type);
    const QString url = QStringLiteral("msgcontent:%1").arg(QDateTime::currentMSecsSinceEpoch());
    document()->addResource(QTextDocument::ImageResource, QUrl(url), card);
    QTextImageFormat format;
    format.setName(url);
    format.setWidth(card.width());
    format.setHeight(card.height());
    format.setProperty(ChatObjectProperty::KindProperty, ChatObjectKind::MsgContent);
    format.setProperty(ChatObjectProperty::ContentTypeProperty, type);
    format.setProperty(ChatObjectProperty::ContentProperty, content);
    format.setProperty(ChatObjectProperty::ContentExtraProperty, extra);
    textCursor().insertImage(format);
}

namespace {

// What a paste or a drop brings, in the order it goes into the editor.
struct Payload
{
    QString text;       // the text, or the plain text of the markup when there is no text
    QStringList links;  // addresses of anything but local files, written as text
    bool picture = false;
    QList<QUrl> files;  // local files, through the editor's rules for files
};

// Characters that would pose as objects of the document, or end its text.
QString withoutObjects(QString text)
{
    // A pasted object character would have no matching format, and a NUL can't be written to XML.
    text.remove(QChar::ObjectReplacementCharacter);
    text.remove(QChar(0));
    return text;
}

// Sorts the clipboard or drop data without changing the editor, so canInsertFromMimeData can ask
// and insertFromMimeData can act on the same rules.
Payload payloadOf(const QMimeData &source)
{
    Payload payload;
    // How the addresses read as text: sources give the list of files or the link as text too.
    QStringList named;
    QList<QUrl> links;
    for (const QUrl &url : source.urls()) {
        if (url.isLocalFile()) {
            payload.files << url;
            named << url.toLocalFile();
        } else if (url.isValid() && !url.isEmpty()) {
            links << url;
            named << url.toDisplayString();
        }
        named << url.toString();
    }
    if (source.hasFormat(QStringLiteral("text/plain")))
        payload.text = withoutObjects(source.text());
    // Markup: only its text, with its line breaks; its pictures could name any file.
    if (payload.text.trimmed().isEmpty() && source.hasHtml())
        payload.text = withoutObjects(QTextDocumentFragment::fromHtml(source.html()).toPlainText());
    const QStringList lines = payload.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Copied files often come with their paths as text. If each line only repeats an address, the
    // text is dropped: a file /tmp/a.txt with the text "/tmp/a.txt" goes in as a file alone. One
    // line of other text keeps the whole text.
    const bool onlyNamesUrls = std::all_of(lines.cbegin(), lines.cend(), [&named](const QString &line) {
        return line.trimmed().isEmpty() || named.contains(line.trimmed());
    });
    if (onlyNamesUrls)
        payload.text.clear();
    for (const QUrl &url : links) {
        // A link already readable in the text is not added a second time; a link whose text was
        // cleared above is kept here, so it still appears once.
        if (!payload.text.contains(url.toString()) && !payload.text.contains(url.toDisplayString()))
            payload.links << url.toString();
    }
    payload.picture = source.hasImage();
    return payload;
}

} // namespace

bool ChatTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    if (!source)
        return false;
    const Payload payload = payloadOf(*source);
    if (!payload.text.isEmpty() || !payload.links.isEmpty() || (payload.picture && m_allowImage))
        return true;
    // One acceptable file is enough, judged by its name. Whether it exists and fits the limits is
    // checked later, in insertUrls.
    return std::any_of(payload.files.cbegin(), payload.files.cend(), [this](const QUrl &url) {
        return filterImage(url.fileName()) ? m_allowImage : m_allowFile;
    });
}

void ChatTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Also covers a null source, which the dereference below relies on.
    if (!canInsertFromMimeData(source))
        return;
    const Payload payload = payloadOf(*source);
    QStringList texts = payload.links;
    // The order is text, links, picture, files, with text and links joined by line breaks into one
    // insertion.
    if (!payload.text.isEmpty())
        texts.prepend(payload.text);
    // Plain characters: formats of the source do not come in.
    if (!texts.isEmpty())
        textCursor().insertText(texts.join(QLatin1Char('\n')), QTextCharFormat());
    if (payload.picture)
        insertImage(QPixmap::fromImage(qvariant_cast<QImage>(source->imageData())));
    if (!payload.files.isEmpty())
        insertUrls(payload.files);
    ensureCursorVisible();
}

bool ChatTextEdit::filterImage(const QString &fileName)
{
    static const QStringList suffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("bmp"), QStringLiteral("gif")};
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

QString ChatTextEdit::newFileName(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (!dir.exists(fileName))
        return fileName;
    const QFileInfo info(fileName);
    // Only the last suffix is split off: "a.tar.gz" becomes "a.tar (1).gz", then "a.tar (2).gz".
    // The name is merely found free, not reserved, so the caller should create the file right
    // away.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (!dir.exists(candidate))
            return candidate;
    }
}

QString ChatTextEdit::formatFileSize(qint64 bytes)
{
    // Negative sizes read as "0 B", and whole bytes get no decimals.
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(qMax<qint64>(bytes, 0));
    const char *units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Each step divides by 1024: 1536 gives "1.5 KB" and 1048576 gives "1.0 MB". The bound on the
    // unit keeps the index inside the table, so larger values stay in TB.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

void ChatTextEdit::writeCFile(QXmlStreamWriter &writer, const QString &path)
{
    const QFileInfo info(path);
    // The attributes must follow directly, because the writer closes the element at the next thing
    // that isn't an attribute.
    writer.writeEmptyElement(QStringLiteral("file"));
    writer.writeAttribute(QStringLiteral("name"), info.fileName());
    writer.writeAttribute(QStringLiteral("path"), path);
    // A file that no longer exists is still written, with size 0.
    writer.writeAttribute(QStringLiteral("size"), QString::number(info.exists() ? info.size() : 0));
}

void ChatTextEdit::writeCFile(QXmlStreamWriter &writer, quint64 msgID, int msgType, const QString &content,
                              const QString &extra, const QString &icon, const QString &fileName, qint64 fileSize,
                              const QString &text)
{
    writer.writeEmptyElement(QStringLiteral("file"));
    writer.writeAttribute(QStringLiteral("msgID"), QString::number(msgID));
    writer.writeAttribute(QStringLiteral("msgType"), QString::number(msgType));
    writer.writeAttribute(QStringLiteral("name"), fileName);
    writer.writeAttribute(QStringLiteral("size"), QString::number(fileSize));
    writer.writeAttribute(QStringLiteral("icon"), icon);
    writer.writeAttribute(QStringLiteral("content"), content);
    writer.writeAttribute(QStringLiteral("extra"), extra);
    writer.writeAttribute(QStringLiteral("text"), text);
}

void ChatTextEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Shift and Ctrl are looked at, so Enter on the keypad or with Alt sends as well. The
    // text is left in place; clearing it is up to the receiver of the signal.
    if (enter && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        event->accept();
        emit sendMessage();
        return;
    }
    if (enter) {
        // Shift or Ctrl with Enter: a new line.
        textCursor().insertBlock();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ChatTextEdit::focusInEvent(QFocusEvent *event)
{
    // The base class runs first, so the editor has handled the focus change when listeners hear of
    // it; focusOutEvent keeps the same order.
    QTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void ChatTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

void ChatTextEdit::mousePressEvent(QMouseEvent *event)
{
    emit inputActived();
    QTextEdit::mousePressEvent(event);
}

void ChatTextEdit::writeCData(QXmlStreamWriter &writer, const QString &text)
{
    writer.writeCDATA(text);
}

// Appends to plainText without clearing it. The lines "a[smile]" and "b", with the emoji as an
// object, give text "a", an emoji element, text "\n" and text "b", while plainText gains
// "a[smile]\nb". Pictures add an image element but nothing to the plain text.
void ChatTextEdit::writeRichText(QXmlStreamWriter &writer, QString &plainText, const QTextDocumentFragment &fragment)
{
    // A fragment can't be walked by blocks, so it is first put into a temporary document. Only
    // formats are read there, so no image resources are needed.
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    // Both outputs get the same cleaned text, so they can't drift apart. Line separators inside a
    // block become "\n", just like the breaks between blocks.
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
            // Equal neighbouring objects share one fragment, so each of its characters writes an
            // element of its own. Text goes out as a whole on the first pass, and the break ends
            // the loop.
            for (int i = 0; i < piece.length(); ++i) {
                if (format.objectType() == EmojiObjectType) {
                    const QString code = format.property(ChatObjectProperty::EmojiCodeProperty).toString();
                    writer.writeEmptyElement(QStringLiteral("emoji"));
                    writer.writeAttribute(QStringLiteral("code"), code);
                    writer.writeAttribute(QStringLiteral("src"), format.property(ChatObjectProperty::EmojiPathProperty).toString());
                    plainText += code;
                } else if (format.isImageFormat() && format.intProperty(ChatObjectProperty::KindProperty) == ChatObjectKind::TranslateLine) {
                    addText(QStringLiteral("\n"));
                } else if (format.isImageFormat()) {
                    writer.writeEmptyElement(QStringLiteral("image"));
                    writer.writeAttribute(QStringLiteral("kind"), QString::number(format.intProperty(ChatObjectProperty::KindProperty)));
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
