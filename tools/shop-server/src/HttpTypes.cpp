/*
 * Turns what the library delivers into a Request (path, query, urlencoded form and multipart
 * parts) and builds Replies, including ones read from files. decodeRequest() is the entry point:
 * it cuts the target down to a path and a query, parses the body by its media type, and derives
 * the route key from the path and the merged parameters. Files for replies go through a
 * process-wide cache keyed by path. The cache shares a ReplyFile while the file is unchanged and
 * caps how many descriptors stay open; past that cap, a file is reopened and checked for each
 * block it serves.
 */
#include "HttpTypes.h"

#include <QFile>
#include <QJsonDocument>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace shopserver {

namespace {

QString decodeComponent(QByteArray text, bool plusIsSpace)
{
    // '+' is replaced before percent-decoding, so a literal plus sent as %2B survives: "a+b%2B"
    // gives "a b+".
    if (plusIsSpace)
        text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

HeaderList parseHeaderLines(const QByteArray& text)
{
    HeaderList headers;
    for (const QByteArray& line : text.split('\n')) {
        // Lines are split on LF and a trailing CR is dropped, so CRLF and bare LF both work; a
        // line with no colon, or one that starts with a colon, is skipped.
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        const int colon = trimmed.indexOf(':');
        if (colon <= 0)
            continue;
        // Names are lowercased here; findHeader() relies on that, and repeated names stay as
        // separate entries in order.
        headers.append({trimmed.left(colon).trimmed().toLower(), trimmed.mid(colon + 1).trimmed()});
    }
    return headers;
}

// Returns the first match only, and an empty array both for a missing header and for an empty
// value.
QByteArray findHeader(const HeaderList& headers, const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    for (const auto& [key, value] : headers) {
        if (key == lower)
            return value;
    }
    return {};
}

} // namespace

QByteArray Request::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

bool Request::hasParam(const QString& key) const
{
    return form.contains(key) || query.contains(key);
}

QString Request::param(const QString& key) const
{
    const auto it = form.constFind(key);
    // A form value takes precedence over a query value of the same key.
    return it != form.constEnd() ? *it : query.value(key);
}

Params Request::params() const
{
    // Starts from the query and inserts each form entry over it; param() likewise looks in the
    // form first.
    Params all = query;
    for (auto it = form.constBegin(); it != form.constEnd(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

// The pointer points into `parts`, so it stays valid only while this Request and its parts are
// left unchanged.
const Part* Request::file(const QString& name) const
{
    for (const Part& part : parts) {
        if (part.isFile && part.name == name)
            return &part;
    }
    return nullptr;
}

bool Request::isMultipart() const
{
    return header("content-type").trimmed().toLower().startsWith("multipart/form-data");
}

Reply Reply::json(const QJsonObject& object, int status)
{
    return jsonText(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

Reply Reply::json(const QJsonArray& array, int status)
{
    return jsonText(QJsonDocument(array).toJson(QJsonDocument::Compact), status);
}

Reply Reply::jsonText(const QByteArray& text, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = text;
    return reply;
}

Reply Reply::raw(const QByteArray& body, const QByteArray& contentType, int status)
{
    Reply reply;
    reply.status = status;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

namespace {

// Files kept open while answers of them are under way; past that, a file
// is opened for each block, so that readers of many pictures cannot take
// the descriptors the connections and the state need.
constexpr int kMaxHeldFiles = 64;

// Open files by path, while a reply of them is under way.
struct OpenFiles {
    // byPath and the held check in open() use the mutex; held is atomic because ~ReplyFile
    // decrements it without taking the lock.
    std::mutex mutex;
    // Weak pointers, so the cache never keeps a file open by itself: an entry expires when its
    // last reply goes.
    std::map<QString, std::weak_ptr<const ReplyFile>> byPath;
    std::atomic<int> held = 0;
};

OpenFiles& openFiles()
{
    static OpenFiles files;
    return files;
}

qint64 modifiedNs(const struct stat& info)
{
    // Packs the modification time into one number of nanoseconds so that a single comparison can
    // tell whether the file changed.
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

} // namespace

std::shared_ptr<const ReplyFile> ReplyFile::open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    // stat() first rejects anything but a regular file and gives the identity to compare with a
    // cached entry.
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    OpenFiles& files = openFiles();
    std::lock_guard lock(files.mutex);
    if (auto it = files.byPath.find(path); it != files.byPath.end()) {
        // The same file, unchanged since it was opened: share it.
        if (auto open = it->second.lock(); open && open->m_device == quint64(info.st_dev)
                                           && open->m_inode == quint64(info.st_ino) && open->m_size == info.st_size
                                           && open->m_modifiedNs == modifiedNs(info))
            return open;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // fstat() again on the open descriptor: the path may name a different file than at the stat()
    // above, and what is recorded must describe what was opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<ReplyFile> file(new ReplyFile);
    // Below kMaxHeldFiles the descriptor is kept for the file's lifetime. Past that, only the
    // encoded name is kept, and read() opens the file anew for each block.
    if (files.held < kMaxHeldFiles) {
        file->m_fd = fd;
        ++files.held;
    } else {
        ::close(fd);
        file->m_name = name;
    }
    file->m_size = info.st_size;
    file->m_device = info.st_dev;
    file->m_inode = info.st_ino;
    file->m_modifiedNs = modifiedNs(info);
    files.byPath[path] = file;
    // Forget files no reply holds any more, now and then.
    if (files.byPath.size() > 64) {
        // Pruning runs only when the map has grown past 64 entries, and it removes only entries
        // whose file no reply holds.
        for (auto it = files.byPath.begin(); it != files.byPath.end();)
            it = it->second.expired() ? files.byPath.erase(it) : std::next(it);
    }
    return file;
}

ReplyFile::~ReplyFile()
{
    // Only a file that held a descriptor counts against `held`; name-only files have m_fd below 0.
    if (m_fd >= 0) {
        ::close(m_fd);
        --openFiles().held;
    }
}

qint64 ReplyFile::read(qint64 offset, char* data, qint64 max) const
{
    int fd = m_fd;
    if (fd < 0) {
        // Opened for this block: it must still be the file the answer began with.
        fd = ::open(m_name.constData(), O_RDONLY | O_CLOEXEC);
        struct stat info = {};
        if (fd < 0)
            return -1;
        if (::fstat(fd, &info) != 0 || quint64(info.st_dev) != m_device || quint64(info.st_ino) != m_inode) {
            ::close(fd);
            return -1;
        }
    }
    ssize_t n;
    do {
        // pread() leaves the descriptor's offset alone, so replies sharing one held descriptor can
        // read at their own offsets. It is retried when interrupted and returns 0 at the end and
        // -1 on error.
        n = ::pread(fd, data, size_t(max), off_t(offset));
    } while (n < 0 && errno == EINTR);
    if (fd != m_fd)
        ::close(fd);
    return n;
}

QByteArray ReplyFile::readAll() const
{
    // Sized to the length recorded at open; if the file is shorter now, or a read fails, the loop
    // stops and the array is cut to the bytes actually read.
    QByteArray bytes(m_size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        const qint64 n = read(done, bytes.data() + done, m_size - done);
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

std::optional<Reply> Reply::fromFile(const QString& path, const QByteArray& contentType, int status)
{
    std::shared_ptr<const ReplyFile> file = ReplyFile::open(path);
    // Null when the path is not a regular file or cannot be opened, which the caller sees as
    // nullopt.
    if (!file)
        return std::nullopt;
    Reply reply = raw({}, contentType, status);
    reply.file = std::move(file);
    return reply;
}

Reply Reply::closed()
{
    Reply reply;
    reply.closeConnection = true;
    return reply;
}

Reply Reply::held() const
{
    Reply copy = *this;
    // Only the copy is marked; the Reply it came from is left as it was.
    copy.hold = true;
    return copy;
}

Params parseUrlEncoded(const QByteArray& text)
{
    Params params;
    // -1 means no field limit, so the result of this call is always complete.
    parseUrlEncoded(text, -1, &params);
    return params;
}

bool parseUrlEncoded(const QByteArray& text, int maxFields, Params* params)
{
    // Walked in place: a split would first copy every field of a large body.
    int fields = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('&', start);
        if (end < 0)
            end = text.size();
        // Empty segments, as in "a=1&&b=2", are skipped and do not count toward maxFields.
        if (end > start) {
            // With maxFields 2, "a=1&b=2&c=3" inserts a and b and returns false on c; what came
            // before the limit stays in params.
            if (maxFields >= 0 && ++fields > maxFields)
                return false;
            const QByteArrayView pair(text.constData() + start, end - start);
            // Only the first '=' splits the pair: "a=b=c" gives name a and value "b=c", and a
            // field with no '=' gets an empty value.
            const qsizetype eq = pair.indexOf('=');
            const QByteArrayView name = eq < 0 ? pair : pair.first(eq);
            const QByteArrayView value = eq < 0 ? QByteArrayView() : pair.sliced(eq + 1);
            params->insert(decodeComponent(name.toByteArray(), true), decodeComponent(value.toByteArray(), true));
        }
        start = end + 1;
    }
    return true;
}

QByteArray headerParameter(const QByteArray& headerValue, const QByteArray& parameter, bool* found)
{
    if (found)
        *found = false;
    // Walk "type; a=1; b="x;y"" keeping quoted text whole.
    const QByteArray wanted = parameter.toLower();
    // Starts at the first ';', so the media type before it is never taken for a parameter.
    int i = headerValue.indexOf(';');
    while (i >= 0 && i < headerValue.size()) {
        ++i; // past ';'
        while (i < headerValue.size() && (headerValue[i] == ' ' || headerValue[i] == '\t'))
            ++i;
        const int nameStart = i;
        while (i < headerValue.size() && headerValue[i] != '=' && headerValue[i] != ';')
            ++i;
        // Names are matched case-insensitively and exactly, so asking for "name" never matches
        // "filename".
        const QByteArray name = headerValue.mid(nameStart, i - nameStart).trimmed().toLower();
        QByteArray value;
        if (i < headerValue.size() && headerValue[i] == '=') {
            ++i;
            while (i < headerValue.size() && headerValue[i] == ' ')
                ++i;
            // A quoted value may hold ';' and backslash escapes; anything after the closing quote,
            // up to the next ';', is skipped.
            if (i < headerValue.size() && headerValue[i] == '"') {
                ++i;
                while (i < headerValue.size() && headerValue[i] != '"') {
                    if (headerValue[i] == '\\' && i + 1 < headerValue.size())
                        ++i;
                    value.append(headerValue[i]);
                    ++i;
                }
                if (i < headerValue.size())
                    ++i; // closing quote
                while (i < headerValue.size() && headerValue[i] != ';')
                    ++i;
            } else {
                const int valueStart = i;
                while (i < headerValue.size() && headerValue[i] != ';')
                    ++i;
                value = headerValue.mid(valueStart, i - valueStart).trimmed();
            }
        }
        // The first match wins. A parameter with no '=' counts as found with an empty value:
        // `form-data; name="a;b"; filename=x.png` gives "a;b" for name and "x.png" for filename.
        if (name == wanted) {
            if (found)
                *found = true;
            return value;
        }
        if (i >= headerValue.size() || headerValue[i] != ';')
            break;
    }
    return {};
}

namespace {

enum class Split { Done, Malformed, OverLimits };

Split splitMultipart(const QByteArray& body, const QByteArray& boundary, QList<Part>* parts)
{
    if (boundary.isEmpty())
        return Split::Malformed;
    const QByteArray delimiter = "--" + boundary;
    // Every delimiter after the first must follow CRLF; that CRLF belongs to the delimiter, so it
    // is not part of the data before it.
    const QByteArray inner = "\r\n" + delimiter;

    // A delimiter counts only when followed by "--", blanks or CRLF, so file
    // bytes that merely contain "--boundary" do not split a part.
    auto isDelimiterEnd = [&](qsizetype at) {
        // Right after the boundary, "--" marks the close delimiter; end of body, CR, LF, space or
        // tab mark an ordinary one.
        if (at + 1 < body.size() && body[at] == '-' && body[at + 1] == '-')
            return true;
        return at >= body.size() || body[at] == '\r' || body[at] == '\n' || body[at] == ' ' || body[at] == '\t';
    };
    auto findInner = [&](qsizetype from) -> qsizetype {
        for (qsizetype at = body.indexOf(inner, from); at >= 0; at = body.indexOf(inner, at + 1)) {
            if (isDelimiterEnd(at + inner.size()))
                return at;
        }
        return -1;
    };

    qsizetype pos;
    // Text before the first delimiter, the preamble, is skipped when the body does not begin with
    // one.
    if (body.startsWith(delimiter) && isDelimiterEnd(delimiter.size())) {
        pos = delimiter.size();
    } else {
        const qsizetype first = findInner(0);
        if (first < 0)
            return Split::Malformed;
        pos = first + inner.size();
    }

    while (true) {
        // With boundary "b", "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--b--"
        // gives one part, x with data "1", and ends here at the final "--".
        if (body.mid(pos, 2) == "--")
            return Split::Done; // close delimiter
        // Checked before another part is read, so a body with one more part than kMaxParts is
        // OverLimits, not merely cut short.
        if (parts->size() >= kMaxParts)
            return Split::OverLimits;
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t'))
            ++pos;
        // After any blanks, the delimiter line must end in CRLF; a bare LF here is Malformed,
        // though isDelimiterEnd() accepts it.
        if (body.mid(pos, 2) != "\r\n")
            return Split::Malformed;
        pos += 2;
        const qsizetype next = findInner(pos);
        // No later delimiter means the body ends inside this part, with no close delimiter.
        if (next < 0)
            return Split::Malformed; // truncated
        // Read in place: the part's data is the only copy made of it.
        const QByteArrayView text(body.constData() + pos, next - pos);
        QByteArrayView headerText;
        QByteArrayView data;
        // A part that begins with CRLF has no headers and starts its data right after it.
        if (text.startsWith("\r\n")) {
            data = text.sliced(2);
        } else {
            const qsizetype end = text.indexOf("\r\n\r\n");
            if (end < 0)
                return text.size() > kMaxPartHeaderBytes ? Split::OverLimits : Split::Malformed;
            headerText = text.first(end);
            data = text.sliced(end + 4);
        }
        if (headerText.size() > kMaxPartHeaderBytes)
            return Split::OverLimits;
        Part part;
        part.headers = parseHeaderLines(headerText.toByteArray());
        part.data = data.toByteArray();
        part.contentType = findHeader(part.headers, "content-type");
        const QByteArray disposition = findHeader(part.headers, "content-disposition");
        part.name = QString::fromUtf8(headerParameter(disposition, "name"));
        bool hasFileName = false;
        part.fileName = QString::fromUtf8(headerParameter(disposition, "filename", &hasFileName));
        // Any filename parameter makes the part a file, even an empty one, and a file part never
        // enters the form.
        part.isFile = hasFileName;
        parts->append(part);
        // Moves just past the delimiter, where the next pass finds either "--" or the padding and
        // CRLF before another part.
        pos = next + inner.size();
    }
}

} // namespace

bool parseMultipart(const QByteArray& body, const QByteArray& boundary, QList<Part>* parts)
{
    // True only when the close delimiter was reached; on false, `parts` still holds whatever was
    // split before the stop.
    return splitMultipart(body, boundary, parts) == Split::Done;
}

QString normalizedPath(const QByteArray& targetPath)
{
    // Decoding comes first, without '+' as space, so an encoded slash also merges: "a//b%2F%2Fc"
    // gives "/a/b/c", and an empty target gives "/".
    QString path = decodeComponent(targetPath, false);
    QString merged;
    merged.reserve(path.size() + 1);
    for (const QChar c : path) {
        if (c == u'/' && merged.endsWith(u'/'))
            continue;
        merged.append(c);
    }
    if (!merged.startsWith(u'/'))
        merged.prepend(u'/');
    return merged;
}

bool decodeRequest(Request* request)
{
    QByteArray target = request->target;
    // Absolute form ("http://host/path"), as sent through proxies.
    const qsizetype scheme = target.indexOf("://");
    if (scheme > 0 && scheme < target.indexOf('/')) {
        const qsizetype slash = target.indexOf('/', scheme + 3);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype hash = target.indexOf('#');
    if (hash >= 0)
        target.truncate(hash);
    const qsizetype question = target.indexOf('?');
    // Only the first '?' splits; the query may itself contain more of them.
    request->rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    request->path = normalizedPath(question < 0 ? target : target.left(question));
    request->query = parseUrlEncoded(request->rawQuery);

    // Cleared here, so the form and parts hold only what this call decodes from the current body.
    request->form.clear();
    request->parts.clear();
    const QByteArray contentType = request->header("content-type").trimmed();
    // The media type is compared in lower case, without its parameters; any other type leaves form
    // and parts empty.
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    bool withinLimits = true;
    if (mediaType == "application/x-www-form-urlencoded") {
        withinLimits = parseUrlEncoded(request->body, kMaxFormFields, &request->form);
    } else if (mediaType == "multipart/form-data") {
        // A malformed body keeps the parts before the fault; one past the
        // limits is refused whole.
        withinLimits = splitMultipart(request->body, headerParameter(contentType, "boundary"), &request->parts)
                       != Split::OverLimits;
        // Named parts that are not files become form fields; file parts stay in parts only.
        for (const Part& part : std::as_const(request->parts)) {
            if (!part.isFile && !part.name.isEmpty())
                request->form.insert(part.name, QString::fromUtf8(part.data));
        }
    }
    // Computed from the merged parameters, so a form field named app or act counts as well as one
    // in the query.
    request->routeKey = routeKeyFor(request->path, request->params());
    return withinLimits;
}

QString routeKey(const QString& app, const QString& act)
{
    // With act empty the key is app alone; otherwise it is "app/act".
    return act.isEmpty() ? app : app + u'/' + act;
}

QString routeKeyFor(const QString& path, const Params& params)
{
    // Without a non-empty app, this path is its own key.
    if (path == QLatin1String("/plugins/appapi/index.php")) {
        const QString app = params.value(QStringLiteral("app"));
        if (!app.isEmpty())
            return routeKey(app, params.value(QStringLiteral("act")));
        return path;
    }
    static const QString apiPrefix = QStringLiteral("/index.php/Api/");
    if (path.startsWith(apiPrefix)) {
        QString rest = path.mid(apiPrefix.size());
        // Trailing slashes are dropped: "/index.php/Api/Goods/list/" gives "Goods/list", while the
        // bare prefix falls through to the path itself.
        while (rest.endsWith(u'/'))
            rest.chop(1);
        if (!rest.isEmpty())
            return rest;
    }
    return path;
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Every status not listed here gets the generic phrase "Status".
    default: return "Status";
    }
}

} // namespace shopserver
