#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

#include "kivloopbackhttp_export.h"

class QTcpServer;
class QTcpSocket;

// One field of a multipart/form-data body.
struct LoopbackHttpPart
{
    QString name;
    QString fileName; // empty for a text field
    QByteArray contentType;
    QByteArray body;
};

// One request as the loopback service received it.
struct LoopbackHttpRequest
{
    QByteArray method;
    QString path;                           // decoded, without the query
    QString query;                          // raw, as sent, without the "?"
    QMultiMap<QString, QString> queryItems; // decoded
    QMap<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
    QMultiMap<QString, QString> form; // decoded fields of an url-encoded body
    QList<LoopbackHttpPart> parts;    // fields of a multipart body, in order
};
Q_DECLARE_METATYPE(LoopbackHttpRequest)

// A small HTTP/1.1 service on 127.0.0.1 (port chosen by the system) for tests and the demo:
// canned replies per path, failures on demand, and a record of every request. One request
// per connection; the answer closes it. Paths without a reply get 404. A path is one path with
// or without its leading "/" ("api/x" and "/api/x"), as the HTTP layer joins both to the base.
// A path given with its query ("/api/x.php?action=a") is answered and listed apart from the
// other queries of the path; the path alone answers every query without a reply of its own.
class KIVLOOPBACKHTTP_EXPORT LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>", no trailing slash.
    QUrl baseUrl() const;

    void setReply(const QString &path, const QJsonDocument &body, int status = 200);
    void setReply(const QString &path, const QByteArray &body, int status = 200,
                  const QByteArray &contentType = "application/json");
    // A text/plain answer, to test replies that are not JSON.
    void setTextReply(const QString &path, const QString &text, int status = 200);
    // Answers the path with the status and its reason phrase as plain text.
    void failPath(const QString &path, int status = 500);
    // Answers the path with a redirection to target (a path of this service or an address).
    void redirectPath(const QString &path, const QString &target, int status = 302);
    // Reads requests to the path but never answers them (time-outs), until released.
    void holdPath(const QString &path);
    // Answers the requests held on the path with what the path answers now (a reply set since,
    // or its answerer; a path still held keeps them): a slow service's late answers. The number
    // answered.
    int releaseHeld(const QString &path);
    // Forgets the canned reply, failure or hold of one path, or of every path.
    void clearPath(const QString &path);
    void clearReplies();

    // ---- Answers made for each request ----
    // The JSON body a request to the path is answered with (status 200), made when it comes:
    // for services whose answers follow a state of their own. Replaces a canned reply of the
    // path; clearPath and clearReplies forget it.
    using Answerer = std::function<QByteArray(const LoopbackHttpRequest &)>;
    void setAnswerer(const QString &path, Answerer answerer);

    QList<LoopbackHttpRequest> requests() const { return m_requests; }
    QList<LoopbackHttpRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const LoopbackHttpRequest &request);

private:
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        bool hold = false;
        QByteArray location;
    };

    static QString normalPath(const QString &path);
    // The path and the raw query of a request, as a reply for one query is kept.
    static QString requestKey(const LoopbackHttpRequest &request);

    // A request whose connection waits for its answer.
    struct Held
    {
        QPointer<QTcpSocket> socket;
        LoopbackHttpRequest request;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    // Answers the request as the path says; false when the path holds it.
    bool respond(QTcpSocket *socket, const LoopbackHttpRequest &request);
    // False while the request is incomplete; answers malformed requests itself.
    bool parseRequest(QTcpSocket *socket, QByteArray &buffer, LoopbackHttpRequest *request);
    void answer(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
                const QByteArray &location = QByteArray());

    QTcpServer *m_server;
    QHash<QString, Reply> m_replies;
    QList<LoopbackHttpRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, Answerer> m_answerers;
    QList<Held> m_held;
};
