/*
 * Accepts connections on the loopback address, gathers the bytes of each socket until a whole
 * request is there, and answers it from tables that the setters fill. onReadyRead drives this:
 * parseRequest turns the buffer into a request or rejects it, then respond picks the answer. An
 * entry in m_buffers marks a socket whose request is still being read; it goes before an answer is
 * written, so later bytes are ignored. A held request waits in m_held until releaseHeld puts it
 * through respond again. The setters keep a path in m_replies or in m_answerers, not in both.
 */
#include "LoopbackHttpServer.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr int MaxHeaderBytes = 64 * 1024;
constexpr int MaxBodyBytes = 16 * 1024 * 1024;

// Also supplies the body of plain error answers. A status without a case still gives a valid
// status line, such as "418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Decodes "a=1&b=x+y" style text; '+' is a space as in HTML forms.
QMultiMap<QString, QString> decodePairs(const QByteArray &encoded)
{
    QMultiMap<QString, QString> pairs;
    const QList<QByteArray> parts = encoded.split('&');
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        // Splits at the first '=': "a=b=c" gives the value "b=c", and "flag" alone gives an empty
        // value.
        const int eq = part.indexOf('=');
        QByteArray key = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Must come before the percent-decoding: "%2B" stands for a real plus and would turn into
        // a space if the order were swapped.
        key.replace('+', ' ');
        value.replace('+', ' ');
        // Repeated keys are kept side by side; value() on the map then returns the one inserted
        // last.
        pairs.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                     QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return pairs;
}

// The value of a header parameter ("name" in `form-data; name="a"`), quotes removed.
QByteArray headerParameter(const QByteArray &header, const QByteArray &parameter)
{
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray trimmed = piece.trimmed();
        const int eq = trimmed.indexOf('=');
        // The name found is lowered before the comparison, so callers must pass parameter in lower
        // case. Pieces without '=', such as "form-data", are skipped.
        if (eq <= 0 || trimmed.left(eq).trimmed().toLower() != parameter)
            continue;
        QByteArray value = trimmed.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QByteArray();
}

// The fields of a multipart/form-data body, in order; what does not parse is left out.
QList<LoopbackHttpPart> decodeMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<LoopbackHttpPart> parts;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    int at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            break; // the closing delimiter
        // For the boundary "X" a part runs from "--X" and its line end through the headers and a
        // blank line to the next "\r\n--X". Each search starts where the one before ended, and -1
        // is passed on, so a part cut off anywhere ends the loop while the parts already read are
        // kept.
        const int headersStart = body.indexOf("\r\n", at);
        const int headersEnd = headersStart < 0 ? -1 : body.indexOf("\r\n\r\n", headersStart);
        const int next = headersEnd < 0 ? -1 : body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        LoopbackHttpPart part;
        const QList<QByteArray> lines = body.mid(headersStart + 2, headersEnd - headersStart - 2).split('\n');
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParameter(value, "name"));
                part.fileName = QString::fromUtf8(headerParameter(value, "filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // The body lies between the blank line and the line end before the next delimiter, which
        // is not part of it. With headersEnd 50 and next 60 it starts at 54 and has 6 bytes.
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the line end so that at stands on the delimiter itself, as the top of the
        // loop expects.
        at = next + 2;
    }
    return parts;
}

} // namespace

// Table keys and lookups by path go through here, so "api/x" and "/api/x" meet in one entry. An
// empty path becomes "/".
QString LoopbackHttpServer::normalPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// The path is decoded but the query is as sent, so a reply for one query must be registered with
// the query spelled as the client encodes it.
QString LoopbackHttpServer::requestKey(const LoopbackHttpRequest &request)
{
    return request.query.isEmpty() ? request.path : request.path + QLatin1Char('?') + request.query;
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Lets the request travel as a signal argument through queued connections, which need the type
    // registered.
    qRegisterMetaType<LoopbackHttpRequest>("LoopbackHttpRequest");
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system choose a free one, which port() reports afterwards. A failure just
    // logs a warning, so callers find out through isListening().
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning() << "loopback HTTP service cannot listen:" << m_server->errorString();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Open sockets die with the listener; they must not call back into this half-destroyed object.
    const QList<QTcpSocket *> sockets = m_server->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

bool LoopbackHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

void LoopbackHttpServer::setReply(const QString &path, const QJsonDocument &body, int status)
{
    setReply(path, body.toJson(QJsonDocument::Compact), status, "application/json");
}

void LoopbackHttpServer::setReply(const QString &path, const QByteArray &body, int status,
                                  const QByteArray &contentType)
{
    Reply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    m_replies.insert(normalPath(path), reply);
    m_answerers.remove(normalPath(path)); // a canned answer takes the answerer's place
}

void LoopbackHttpServer::setTextReply(const QString &path, const QString &text, int status)
{
    setReply(path, text.toUtf8(), status, "text/plain; charset=utf-8");
}

void LoopbackHttpServer::failPath(const QString &path, int status)
{
    setReply(path, reasonPhrase(status), status, "text/plain; charset=utf-8");
}

void LoopbackHttpServer::holdPath(const QString &path)
{
    Reply reply;
    reply.hold = true;
    m_replies.insert(normalPath(path), reply);
    m_answerers.remove(normalPath(path)); // a canned answer takes the answerer's place
}

void LoopbackHttpServer::redirectPath(const QString &path, const QString &target, int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = reasonPhrase(status);
    // The target goes into the Location header as given, without a slash added in front.
    reply.location = target.toUtf8();
    m_replies.insert(normalPath(path), reply);
    m_answerers.remove(normalPath(path)); // a canned answer takes the answerer's place
}

void LoopbackHttpServer::clearPath(const QString &path)
{
    // Removes this one key: clearing "/a" leaves a reply set for "/a?x=1" in place.
    m_replies.remove(normalPath(path));
    m_answerers.remove(normalPath(path));
}

void LoopbackHttpServer::clearReplies()
{
    m_replies.clear();
    m_answerers.clear();
}

void LoopbackHttpServer::setAnswerer(const QString &path, Answerer answerer)
{
    m_replies.remove(normalPath(path));
    m_answerers.insert(normalPath(path), std::move(answerer));
}

QList<LoopbackHttpRequest> LoopbackHttpServer::requestsTo(const QString &path) const
{
    QList<LoopbackHttpRequest> matching;
    for (const LoopbackHttpRequest &request : m_requests) {
        // The path alone matches its requests with any query, while a path with a query matches
        // just that query.
        if (request.path == normalPath(path) || requestKey(request) == normalPath(path))
            matching.append(request);
    }
    return matching;
}

void LoopbackHttpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // The socket is emitting this signal, so it must not be deleted until control is back
            // in the event loop.
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return; // already answered; the rest is ignored
    // A request may arrive in pieces; they are joined here and parsing starts again from the first
    // byte each time.
    it.value() += socket->readAll();

    LoopbackHttpRequest request;
    // False means either incomplete, with the buffer kept for more bytes, or rejected, with the
    // buffer already removed. The iterator must therefore not be used after this call.
    if (!parseRequest(socket, it.value(), &request))
        return;
    m_buffers.remove(socket);
    // Recorded before it is answered, so an answerer that asks for requests() finds the current
    // one there. Rejected requests are neither recorded nor signalled.
    m_requests.append(request);

    // A held request keeps its connection open until the client gives up or it is released.
    if (!respond(socket, request))
        m_held.append(Held{QPointer<QTcpSocket>(socket), request});

    // Comes after the hold is stored, so a slot may release the request at once.
    emit requestReceived(request);
}

bool LoopbackHttpServer::respond(QTcpSocket *socket, const LoopbackHttpRequest &request)
{
    // An answerer of a path with its query first, as for the canned replies.
    auto answerer = m_answerers.constFind(requestKey(request));
    // For "/a?x=1" the key with the query is tried first, then "/a"; the canned replies are looked
    // up the same way.
    if (answerer == m_answerers.constEnd())
        answerer = m_answerers.constFind(request.path);
    auto reply = m_replies.constFind(requestKey(request));
    if (reply == m_replies.constEnd())
        reply = m_replies.constFind(request.path);
    // An empty std::function would throw when called, so it is passed over and the canned replies
    // decide.
    if (answerer != m_answerers.constEnd() && *answerer)
        answer(socket, 200, "application/json", (*answerer)(request));
    else if (reply == m_replies.constEnd())
        answer(socket, 404, "text/plain; charset=utf-8", reasonPhrase(404));
    else if (!reply->hold)
        answer(socket, reply->status, reply->contentType, reply->body, reply->location);
    else
        return false;
    return true;
}

int LoopbackHttpServer::releaseHeld(const QString &path)
{
    int released = 0;
    for (auto it = m_held.begin(); it != m_held.end();) {
        const bool ofPath = it->request.path == normalPath(path) || requestKey(it->request) == normalPath(path);
        // Requests of other paths stay. Those of this path whose client has gone, leaving the
        // pointer null or the socket not connected, are dropped without being counted.
        if (!ofPath || !it->socket || it->socket->state() != QAbstractSocket::ConnectedState) {
            it = ofPath ? m_held.erase(it) : it + 1;
            continue;
        }
        // Still held: left for a later release.
        if (!respond(it->socket, it->request)) {
            ++it;
            continue;
        }
        ++released;
        it = m_held.erase(it);
    }
    return released;
}

bool LoopbackHttpServer::parseRequest(QTcpSocket *socket, QByteArray &buffer, LoopbackHttpRequest *request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Without a blank line the headers could grow for ever, so reading stops with 400 once
        // more than 64 KiB have gathered.
        if (buffer.size() > MaxHeaderBytes) {
            m_buffers.remove(socket);
            answer(socket, 400, "text/plain; charset=utf-8", reasonPhrase(400));
        }
        return false;
    }

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Expects exactly method, target and version, as in "GET /a HTTP/1.1"; trimming has taken off
    // the '\r' that the split at '\n' leaves.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        m_buffers.remove(socket);
        answer(socket, 400, "text/plain; charset=utf-8", reasonPhrase(400));
        return false;
    }

    QMap<QByteArray, QByteArray> headers;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Lower-case names make the lookups below independent of the client's spelling. If a
        // header is repeated, the last value wins.
        headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }

    // Bodies are measured by Content-Length alone, so a chunked one is refused as soon as its
    // headers are in.
    if (headers.contains("transfer-encoding")) {
        m_buffers.remove(socket);
        answer(socket, 411, "text/plain; charset=utf-8", reasonPhrase(411));
        return false;
    }
    bool lengthOk = true;
    const qint64 length =
        headers.contains("content-length") ? headers.value("content-length").toLongLong(&lengthOk) : 0;
    // Decided before the body arrives. A number above 16 MiB gets 413; text, a negative number or
    // one too big for qint64 gets 400. A missing header counts as length 0.
    if (!lengthOk || length < 0 || length > MaxBodyBytes) {
        m_buffers.remove(socket);
        answer(socket, lengthOk && length > MaxBodyBytes ? 413 : 400, "text/plain; charset=utf-8",
               reasonPhrase(lengthOk && length > MaxBodyBytes ? 413 : 400));
        return false;
    }
    const int bodyStart = headerEnd + 4;
    // With headerEnd 100 and length 20 the body starts at 104, so 124 bytes must be there; until
    // then the buffer stays and the next readyRead tries again.
    if (buffer.size() - bodyStart < length)
        return false;

    const QByteArray target = requestLine.at(1);
    const int queryAt = target.indexOf('?');
    request->method = requestLine.at(0);
    // The target is cut at '?' before decoding, so an encoded "%3F" stays part of the path.
    request->path = QString::fromUtf8(QByteArray::fromPercentEncoding(queryAt < 0 ? target : target.left(queryAt)));
    request->query = queryAt < 0 ? QString() : QString::fromUtf8(target.mid(queryAt + 1));
    request->queryItems = decodePairs(queryAt < 0 ? QByteArray() : target.mid(queryAt + 1));
    request->headers = headers;
    // Bytes beyond the announced length are dropped. The cast to int fits because length was
    // limited above.
    request->body = buffer.mid(bodyStart, int(length));
    // Lowered for the comparison only: decodeMultipart gets the header as sent, because the case
    // of a boundary matters.
    if (headers.value("content-type").toLower().startsWith("application/x-www-form-urlencoded"))
        request->form = decodePairs(request->body);
    else if (headers.value("content-type").toLower().startsWith("multipart/form-data"))
        request->parts = decodeMultipart(headers.value("content-type"), request->body);
    return true;
}

void LoopbackHttpServer::answer(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
                                const QByteArray &location)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!location.isEmpty())
        response += "Location: " + location + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    // Counts bytes, not characters, which is why bodies are encoded before they get here.
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    response += body;
    socket->write(response);
    // Closes once the pending bytes are written, so the response is not cut off; the disconnected
    // handler then disposes of the socket.
    socket->disconnectFromHost();
}
