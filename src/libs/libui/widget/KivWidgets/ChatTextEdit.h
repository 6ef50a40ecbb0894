#pragma once

#include "ChatObjectProperty.h"
#include "EmoteManager.h"
#include "kivwidgets_export.h"

#include <KivUtils/KivUtils.h>

#include <QList>
#include <QTextEdit>
#include <QTextFormat>
#include <QUrl>

#include <functional>

class QMimeData;
class QTextDocument;
class QTextDocumentFragment;
class QXmlStreamWriter;

// The host's rich-text editor of chat messages.
class KIVWIDGETS_EXPORT ChatTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    // Limits of one message being written: pictures and files together, and the size of one.
    static constexpr int MaxAttachments = 9;
    static constexpr qint64 MaxFileSize = qint64(100) * 1024 * 1024;

    explicit ChatTextEdit(QWidget *parent = nullptr);

    // Size class of the emoji the editor inserts.
    void setEmojiSize(EmoteManager::EmojiSize size) { m_emojiSize = size; }
    EmoteManager::EmojiSize emojiSize() const { return m_emojiSize; }
    // Whether pictures and files may be pasted, dropped or inserted by URL.
    void setIsAllowImage(bool allow) { m_allowImage = allow; }
    bool isAllowImage() const { return m_allowImage; }
    void setIsAllowFile(bool allow) { m_allowFile = allow; }
    bool isAllowFile() const { return m_allowFile; }

    // Where pasted pictures and screenshots are saved: a folder of the user's alone, asked for
    // each picture (empty when there is none). Without one, such pictures are refused.
    using PictureFolder = std::function<QString()>;
    void setPictureFolder(PictureFolder folder) { m_pictureFolder = std::move(folder); }

    // Neither text nor objects.
    bool isEmpty() const;
    // The message holds as many pictures and files as it may: no further one is taken.
    bool hasFileOverstep() const;

    // Inserts at the cursor. An emoji by its picture and code; a picture (saved as a PNG file
    // into the picture folder); local files by URL (pictures as pictures, anything else as a
    // file); a re-edited message's content (a text message's text, its emoji codes turned into
    // emoji, or one object for a message of another type). Pictures and files beyond the limits
    // are refused with fileOverstep; kinds that are not allowed are left out.
    void insertEmoji(const QString &path, const QString &code);
    void insertImage(const QPixmap &pixmap);
    void insertUrls(const QList<QUrl> &urls);
    void insertMsgContent(const QString &content, int type = 0, const QString &extra = QString());

    // A paste or a drop keeps every part it brings, in this order: its text (or, without one,
    // the plain text of its markup with its line breaks), the addresses that are not local
    // files as text, its picture, its local files (as insertUrls). Text that only names the
    // addresses is not written a second time.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

    // Lets the document draw emoji objects: the picture at EmojiPathProperty, at the size in
    // EmojiSizeProperty, sitting on the bottom of the line. Calling it again is harmless.
    static void setupSvgTextObject(QTextDocument *document);

    // The rich-edit clipboard form: text goes as CDATA, an emoji as <emoji code="..."
    // src="..."/>, a picture as <image kind="..." src="..."/>. writeRichText writes a fragment
    // and appends its plain text (emoji as their codes, line pictures and paragraph ends as line
    // feeds) to plainText.
    // The clipboard form's MIME type and root element.
    static constexpr const char *RichEditMimeType = KivUtils::RichEditMimeType;
    static constexpr const char *RichEditRootElement = KivUtils::RichEditRootElement;
    static void writeCData(QXmlStreamWriter &writer, const QString &text);
    static void writeRichText(QXmlStreamWriter &writer, QString &plainText, const QTextDocumentFragment &fragment);
    // A file of the clipboard form: <file name="..." path="..." size="..."/>.
    static void writeCFile(QXmlStreamWriter &writer, const QString &path);
    // A file message of the clipboard form: <file msgID="..." msgType="..." name="..."
    // size="..." icon="..." content="..." extra="..." text="..."/>, so that a paste can send it
    // on as it is.
    static void writeCFile(QXmlStreamWriter &writer, quint64 msgID, int msgType, const QString &content,
                           const QString &extra, const QString &icon, const QString &fileName, qint64 fileSize,
                           const QString &text);

    // Whether a file name names a picture the editor shows as one (png, jpg, jpeg, bmp, gif).
    static bool filterImage(const QString &fileName);
    // A name for the file in the folder that no file there has yet: "a.png", "a (1).png", ...
    static QString newFileName(const QString &folder, const QString &fileName);
    // "512 B", "1.5 KB", "12.0 MB", "1.2 GB".
    static QString formatFileSize(qint64 bytes);

signals:
    // The user asked to send (Enter or Return without Shift).
    void sendMessage();
    // A picture or a file was refused: too many, or too large.
    void fileOverstep();
    void focusChanged(bool isFocusIn);
    // The user clicked into the editor.
    void inputActived();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int attachmentCount() const;
    // Room for one more picture or file of that size; emits fileOverstep when there is none.
    bool takesAttachment(qint64 size);
    void insertPicture(const QString &path, const QImage &image);
    void insertFile(const QString &path);
    void insertTextWithEmoji(const QString &text);

    EmoteManager::EmojiSize m_emojiSize = EmoteManager::Normal;
    bool m_allowImage = true;
    bool m_allowFile = true;
    PictureFolder m_pictureFolder;
};
