#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

namespace shopserver {

// Named values of a query or a form; a repeated name keeps its last value.
using Params = QMap<QString, QString>;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct Part {
    QString name;
    QString fileName;        // set when the part is a file
    bool isFile = false;     // the part named a filename (maybe empty)
    QByteArray contentType;  // of the part, as sent
    HeaderList headers;      // names in lower case
    QByteArray data;
};

// One HTTP request as the server received it.
struct Request {
    int index = -1;           // position in the server's log
    QByteArray method;        // "GET", "POST", ...
    QByteArray target;        // request target, exactly as received
    QByteArray httpVersion;   // "HTTP/1.1"
    QString path;             // decoded; runs of "/" taken as one, as web servers do
    QByteArray rawQuery;      // after "?", undecoded
    Params query;             // from the URL
    Params form;              // url-encoded body, or the text parts of a multipart body
    QList<Part> parts;        // every part of a multipart body, in order
    HeaderList headers;       // names in lower case, in order
    QByteArray body;
    QString routeKey;         // see routeKeyFor()
    QString peerAddress;      // the client's address, e.g. "127.0.0.1"

    QByteArray header(const QByteArray& name) const; // case-insensitive; first match
    bool hasParam(const QString& key) const;
    QString param(const QString& key) const; // body value over URL value
    Params params() const;                   // query overlaid with form
    const Part* file(const QString& name) const;
    bool isMultipart() const;
};

// A file a reply's body is read from in blocks, as the client takes them:
// however slowly a client reads, its answer holds a block, not the file.
// Replies of one unchanged file under way at once share one descriptor; at
// most 64 files are held open so, the others opened for each block.
class ReplyFile {
public:
    // Null when `path` is not a regular file that can be read.
    static std::shared_ptr<const ReplyFile> open(const QString& path);
    ~ReplyFile();
    ReplyFile(const ReplyFile&) = delete;
    ReplyFile& operator=(const ReplyFile&) = delete;

    qint64 size() const { return m_size; }
    // Up to `max` bytes from `offset`, from any thread; -1 on an error.
    qint64 read(qint64 offset, char* data, qint64 max) const;
    QByteArray readAll() const; // for tests and small files

private:
    ReplyFile() = default;
    int m_fd = -1;      // -1: opened for each read, from m_name
    QByteArray m_name;
    qint64 m_size = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_modifiedNs = 0;
};

// What the server answers. Build one with the factories.
struct Reply {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    HeaderList headers;            // extra headers
    std::shared_ptr<const ReplyFile> file; // when set, the body, read as it is sent; `body` is unused
    bool hold = false;             // wait until released (test servers only)
    bool closeConnection = false;  // drop the connection without answering

    static Reply json(const QJsonObject& object, int status = 200);
    static Reply json(const QJsonArray& array, int status = 200);
    static Reply jsonText(const QByteArray& text, int status = 200);
    static Reply raw(const QByteArray& body, const QByteArray& contentType = "text/html; charset=utf-8",
                     int status = 200);
    // The file's bytes, read as they are sent; nullopt when it cannot be read.
    static std::optional<Reply> fromFile(const QString& path, const QByteArray& contentType, int status = 200);
    static Reply closed();
    Reply held() const;
};

// What a body may hold once decoded: every field and part header costs a few
// allocations, so their count is bounded as well as the body's bytes.
inline constexpr int kMaxFormFields = 1000;                // of a URL-encoded body
inline constexpr int kMaxParts = 100;                      // of a multipart body
inline constexpr qsizetype kMaxPartHeaderBytes = 8 * 1024; // of one part

// "a=1&b=x+y%20z" -> {a: "1", b: "x y z"}; "+" is a space, as in HTML forms.
// With maxFields, false when the text holds more fields; those before stay.
Params parseUrlEncoded(const QByteArray& text);
bool parseUrlEncoded(const QByteArray& text, int maxFields, Params* params);

// Splits a multipart/form-data body. Returns false when the body is malformed
// or past kMaxParts or kMaxPartHeaderBytes; the parts read so far stay in `parts`.
bool parseMultipart(const QByteArray& body, const QByteArray& boundary, QList<Part>* parts);

// The value of a parameter of a header value: `boundary` of
// "multipart/form-data; boundary=YY", `name` of a Content-Disposition line.
QByteArray headerParameter(const QByteArray& headerValue, const QByteArray& parameter, bool* found = nullptr);

// Decoded path of a request target's path; runs of "/" collapsed to one.
QString normalizedPath(const QByteArray& targetPath);

// Fills path, rawQuery, query, form, parts and routeKey from target, headers
// and body. False when the body holds more fields, parts or part headers than
// the limits above; such a request is refused, not handled.
bool decodeRequest(Request* request);

// Route key of a request:
//   /plugins/appapi/index.php?app=A&act=B -> "A/B" ("A" when there is no act)
//   /index.php/Api/C/D                    -> "C/D" (e.g. "users/rePwd", "Public/uploadVedio")
//   anything else                         -> the decoded path, e.g. "/images/a.png"
QString routeKeyFor(const QString& path, const Params& params);
QString routeKey(const QString& app, const QString& act);

const char* reasonPhrase(int status);

} // namespace shopserver
