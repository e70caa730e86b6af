// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP control against a scripted server: what goes over the wire, what comes back, and how everything that can go
// wrong ends.
#include "platform/clsDisk.h"
#include "platform/clsEventLoop.h"
#include "platform/modPlatformImpl.h"
#include "platform/network/clsCurlHTTPControl.h"
#include "support/authority.h"
#include "support/faults.h"
#include "support/scripted_server.h"
#include "support/suite_report.h"
#include "support/table.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

/// Stands before the C library's: names that end in ".silent" are never answered, ".absent" do not exist.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    const QByteArray name(node);
    if (name.endsWith(".silent"))
        pause();
    if (name.endsWith(".absent"))
        return EAI_NONAME;
    using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace
{
const QString Lines = u"Accept: */*\r\nAccept-Language: en-us\r\nAccept-Encoding: gzip, deflate\r\nUser-Agent: T\r\n"_s;

const QByteArray Ok = "HTTP/1.1 200 OK\r\n";

/// A control with somebody who listens.
class Client : public clsHTTPEvents
{
public:
    std::unique_ptr<clsDisk> disk = modPlatformImpl::MakeDisk();
    std::unique_ptr<clsEventLoop> loop = modPlatformImpl::MakeEventLoop();
    clsCurlHTTPControl control;
    QTemporaryDir folder;
    QString file = folder.filePath(u"page.tmp"_s);
    QStringList events;
    clsHTTPControl::Limits limits;

    explicit Client(int simultaneous = 1, int timeoutSeconds = 20, milliseconds shareFor = 10s)
        : control(*disk, shareFor)
    {
        limits.simultaneousDownloads = simultaneous;
        limits.timeoutSeconds = timeoutSeconds;
        control.SetLimits(limits);
        control.SetEvents(this);
    }
    ~Client() override { control.SetEvents(nullptr); }

    void ServerActive(bool active) override { events << (active ? u"active"_s : u"inactive"_s); }
    void TransferComplete() override { events << u"complete"_s; }
    void ConnectionClosed() override { events << u"closed"_s; }
    void Error(int code) override { events << u"error %1"_s.arg(code); }

    clsPageRequest Request(const QString& url, int port = 80, const QString& proxy = {}) const
    {
        return {url, port, proxy, Lines + u"Host: "_s + control.HostOf(url, port, proxy) + u"\r\n"_s};
    }
    /// Whether the last page asked for was written to its file.
    bool Wrote() const { return QFile::exists(file); }
    /// Asks for a page and waits for its end. @return 0 or the error's number, -1 when neither came.
    int Get(const clsPageRequest& request)
    {
        events.clear();
        QFile::remove(file);
        control.Connect(request, file);
        const auto error = [this] { return events.filter(u"error"_s).value(0); };
        const auto ended = [&] { return events.contains(u"complete"_s) || !error().isEmpty(); };
        const auto outcome = loop->Wait(ended, 30s);
        control.FinishTransfer();
        control.Disconnect();
        return outcome == clsEventLoop::Outcome::Done ? error().mid(6).toInt() : -1;
    }
    int Get(const QString& url) { return Get(Request(url)); }
    QString Link() const { return control.Hyperlinks().Count() ? control.Hyperlinks().Item(0).written : QString(); }
    /// Lets the loop turn for a while.
    bool Idle(milliseconds time) const
    {
        return loop->Wait([] { return false; }, time) == clsEventLoop::Outcome::TimedOut;
    }
    /// The pages of these addresses are to be read ahead.
    void Predict(const QStringList& urls)
    {
        control.ReadAhead([this, urls, at = 0]() mutable -> std::optional<clsPageRequest> {
            return at < urls.size() ? std::optional(Request(urls[at++])) : std::nullopt;
        });
    }
};

serverReply Linked(const QByteArray& name)
{
    return serverReply::Page("<a href='" + name + "'>");
}
serverReply LinkedToItself(const serverRequest& request)
{
    return Linked(request.target);
}

/// The server's addresses of "/slow0", "/slow1" and so on.
QStringList Urls(const scriptedServer& server, int count, const QString& path = u"/"_s)
{
    QStringList urls;
    for (int i = 0; i < count; ++i)
        urls << server.Url(path + QString::number(i));
    return urls;
}
} // namespace

class tst_http : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Were these heeded, every test here would fail.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "ALL_PROXY"})
            qputenv(name, "http://127.0.0.1:9");
        qputenv("no_proxy", "");
    }

    void RequestBytes()
    {
        scriptedServer server;
        server.AnswerOthers([](const serverRequest& request) {
            return request.method == "CONNECT" ? serverReply::Page("", "", "403 No") : Linked("x");
        });
        Client client;
        const auto sent = [&](const clsPageRequest& request, int code = 0) {
            server.Forget();
            client.control.CloseAll();
            return client.Get(request) == code ? server.Requests().value(0).raw : QByteArray("another end");
        };
        const QByteArray lines = Lines.toLatin1() + "Host: ";
        const QByteArray host = "127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n\r\n";
        QCOMPARE(sent(client.Request(server.Url(u"/a b/\u00FC?q=%20 \u20AC#part"_s))),
                 "GET /a%20b/%C3%BC?q=%20%20%E2%82%AC HTTP/1.1\r\n" + lines + host);
        // A port handed over serves addresses that name none; a user name in an address is not sent.
        QCOMPARE(sent(client.Request(u"http://me:secret@127.0.0.1"_s, server.Port())),
                 "GET / HTTP/1.1\r\n" + lines + host);

        const QString proxy = u"127.0.0.1:%1"_s.arg(server.Port());
        QCOMPARE(sent(client.Request(u"http://far.absent/x"_s, 1, proxy)),
                 "GET http://far.absent/x HTTP/1.1\r\n" + lines + "far.absent\r\n\r\n");
        QVERIFY(sent(client.Request(u"http://far.absent:81/y"_s, server.Port(), u"127.0.0.1"_s))
                    .startsWith("GET http://far.absent:81/y HTTP/1.1\r\n"));
        const QByteArray tunnel = sent(client.Request(u"https://far.absent/z"_s, 1, proxy), 403);
        QVERIFY(tunnel.startsWith("CONNECT far.absent:443 ") && !tunnel.contains("Proxy-Connection"));
    }

    void HostOf()
    {
        Client client;
        const auto host = [&](const QString& url, int port, const QString& proxy = {}) {
            return client.control.HostOf(url, port, proxy);
        };
        QCOMPARE(host(u"http://WWW.X.example/a"_s, 80), u"www.x.example"_s);
        QCOMPARE(host(u"http://x.example"_s, 8080), u"x.example:8080"_s);        // the port handed over
        QCOMPARE(host(u"HTTPS://x.example"_s, 8080), u"x.example"_s);            // is none for https
        QCOMPARE(host(u"http://x.example"_s, 8080, u"proxy"_s), u"x.example"_s); // and is the proxy's
        QCOMPARE(host(u"http://b\u00FCcher.example/"_s, 80), u"xn--bcher-kva.example"_s);
        QCOMPARE(host(u"http://[::1]:81/"_s, 80), u"[::1]:81"_s);
        for (const char* bad : {"", "www.x.example", "ftp://x.example/", "file:///etc/passwd", "http:///x",
                                "http://x y/", "http://x:65536/", "http://[x]/", "http://x\r\nHost: y/"}) {
            QCOMPARE(host(QLatin1StringView(bad), 80), QString());
            QCOMPARE(client.Get(QLatin1StringView(bad)), 49);
            QCOMPARE(client.events, QStringList{u"error 49"_s}); // never begun, so nothing to close
        }
    }

    void Bodies_data()
    {
        const testTable<serverReply, QByteArray> row; // answer, body
        const QByteArray page = "<a href=" + QByteArray(3000, 'x') + ">";
        const QByteArray most(4 * 1024 * 1024, 'x');
        const QByteArray chunked = Ok + "Transfer-Encoding: chunked\r\n\r\n";
        const auto packed = [](const QByteArray& name, const QByteArray& bytes) {
            return serverReply::Page(bytes, "Content-Encoding: " + name + "\r\n");
        };
        row("plain", serverReply::Page(page), page);
        row("until the end", serverReply::Bytes("HTTP/1.0 200 OK\r\n\r\n" + page).Close(), page);
        row("chunks", serverReply::Bytes(chunked + serverBody::Chunked(page, 7)), page);
        row("gzip", packed("gzip", serverBody::Gzip(page)), page);
        row("bare deflate", packed("deflate", serverBody::Deflate(page, true)), page);
        row("too long", serverReply::Page(most + "<a href=x>"), most);
        row("endless", serverReply::Bytes(Ok + "\r\n").Endless(QByteArray(65536, 'x')), most);
        row("gzip bomb", packed("gzip", serverBody::Gzip(QByteArray(64 * 1024 * 1024, 'x'))), most);
    }
    void Bodies()
    {
        const auto [reply, body] = testRow<serverReply, QByteArray>();
        scriptedServer server;
        server.Answer("/", reply);
        Client client;
        QCOMPARE(client.Get(server.Url()), 0);
        QVERIFY(client.disk->ReadFile(client.file) == body);
        QCOMPARE(client.events, QStringList({u"active"_s, u"complete"_s, u"inactive"_s, u"closed"_s}));
        QCOMPARE(client.Link().size(), body.size() == 3009 ? 3000 : 0);
    }

    void Failures_data()
    {
        const testTable<serverReply, int> row; // answer, number
        const auto bytes = [](const QByteArray& text) { return serverReply::Bytes(text); };
        row("reset when connected", serverReply().Reset(), 54);
        row("reset when asked", serverReply().Reset(), 54);
        row("reset in the headers", bytes(Ok).Pause(50ms).Reset(), 54);
        row("reset in the body", bytes(Ok + "Content-Length: 9\r\n\r\nxx").Pause(50ms).Reset(), 54);
        row("closed", serverReply().Close(), 952);
        row("closed too early", bytes(Ok + "Content-Length: 9\r\n\r\nxx").Close(), 918);
        row("bad chunk", bytes(Ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nxx"), 956);
        row("not what it says", serverReply::Page("plain", "Content-Encoding: gzip\r\n"), 961);
        row("endless headers", bytes(Ok).Endless("X: y\r\n"), 908);
        row("endless line", bytes(Ok + "X: ").Endless(QByteArray(4096, 'y')), 927);
        row("endless hints", serverReply().Endless("HTTP/1.1 103 Early Hints\r\nX: y\r\n\r\n"), 908);
        row("silent", serverReply().Silent(), 501);
        row("silent in the headers", bytes(Ok).Silent(), 501);
        row("silent in the body", bytes(Ok + "Content-Length: 9\r\n\r\nxx").Silent(), 501);
        row("dripping", serverReply().Drip(Ok + QByteArray(500, 'x'), 1, 20ms), 501);
        row("not found", serverReply::Page("gone", "", "404 Not Found"), 404);
        row("not found, endless", bytes("HTTP/1.1 403 No\r\n\r\n").Endless("x"), 403);
        row("a 501 is none of ours", serverReply::Page("", "", "501 Not Implemented"), 500);
        row("redirected for ever", serverReply::Redirect("/"), 947);
        row("redirected to a file", serverReply::Redirect("file:///etc/passwd"), 49);
    }
    void Failures()
    {
        const auto [reply, code] = testRow<serverReply, int>();
        scriptedServer server;
        if (QByteArray(QTest::currentDataTag()).endsWith("when connected"))
            server.Greet(reply);
        server.Answer("/", reply);
        Client client(1, code == 501 ? 1 : 20);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client.Get(server.Url()), code);
        QCOMPARE(client.events, QStringList({u"active"_s, u"inactive"_s, u"error %1"_s.arg(code), u"closed"_s}));
        QVERIFY(!client.Wrote());
        if (code == 501)
            QVERIFY2(timer.elapsed() >= 950 && timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    void FailsToConnect()
    {
        Client client;
        quint16 closed = 0;
        {
            const scriptedServer server;
            closed = server.Port();
        }
        QCOMPARE(client.Get(u"http://127.0.0.1:%1/"_s.arg(closed)), 61);
        QCOMPARE(client.Get(u"http://nobody.absent/"_s), 1001);
        QCOMPARE(client.Get(client.Request(u"http://x/"_s, 80, u"nobody.absent"_s)), 1001);
        QCOMPARE(client.Get(client.Request(u"http://x/"_s, 80, u"no proxy"_s)), 49);
        Client hasty(1, 1);
        QCOMPARE(hasty.Get(u"http://nobody.silent/"_s), 60);
        scriptedServer server;
        server.Answer("/", Linked("x"));
        const fullDisk full(0);
        QCOMPARE(client.Get(server.Url()), 923);
    }

    void Redirects()
    {
        scriptedServer other;
        scriptedServer server;
        other.Answer("/end%20here?x", Linked("relative"));
        server.Answer("/", serverReply::Redirect(other.Url(u"/end here?x#part"_s).toUtf8(), "308 Go"));
        Client client;
        QCOMPARE(client.Get(server.Url()), 0);
        QCOMPARE(client.control.Hyperlinks().Item(0).resolved, other.Url(u"/relative"_s));
        QCOMPARE(other.Requests().value(0).host, "127.0.0.1:" + QByteArray::number(other.Port()));

        // Ten are followed, and their time is summed.
        for (int i = 1; i <= 10; ++i)
            server.Answer("/n" + QByteArray::number(i), serverReply::Redirect("/n" + QByteArray::number(i - 1)));
        server.Answer("/n0", Linked("there"));
        QCOMPARE(client.Get(server.Url(u"/n10"_s)), 0);
        server.Answer("/n11", serverReply::Redirect("/n10"));
        QCOMPARE(client.Get(server.Url(u"/n11"_s)), 947);
        Client hasty(1, 1);
        server.AnswerOthers([](const serverRequest& r) { return serverReply::Redirect(r.target + "x").After(300ms); });
        QCOMPARE(hasty.Get(server.Url(u"/slow"_s)), 501);
        QVERIFY(server.Count("/slowxxx") == 1);

        // What stands in a redirect is of no interest, however much or broken; a status without a place to go is a
        // page.
        const QByteArray away = "HTTP/1.1 302 F\r\nLocation: /n0\r\n";
        server.Answer("/big", serverReply::Bytes(away + "\r\n").Endless("x"));
        server.Answer("/nowhere", serverReply::Page("<a href=here>", "", "302 Found"));
        for (const auto& [page, link] : {std::pair(u"/big"_s, u"there"_s), {u"/nowhere"_s, u"here"_s}}) {
            QCOMPARE(client.Get(server.Url(page)), 0);
            QCOMPARE(client.Link(), link);
        }
    }

    void Certificates()
    {
        scriptedServer::Options options;
        options.certificate = m_authority.Read(u"good.pem"_s);
        options.key = m_authority.Read(u"good.key"_s);
        scriptedServer server(options);
        server.Answer("/", Linked("safe"));
        scriptedServer plain;
        plain.Answer("/", serverReply::Redirect(server.Url().toUtf8()));
        Client client;
        QCOMPARE(client.Get(server.Url()), 960);
        QCOMPARE(client.Get(plain.Url()), 960);
        client.limits.caFile = m_authority.CaFile();
        client.control.SetLimits(client.limits);
        QCOMPARE(client.Get(server.Url()), 0);
        QCOMPARE(client.Link(), u"safe"_s);
        QCOMPARE(server.Requests().value(0).host, "127.0.0.1:" + QByteArray::number(server.Port()));
        QCOMPARE(client.Get(u"https://a.localhost:%1/"_s.arg(server.Port())), 960); // not the certificate's name
        plain.Greet(serverReply::Bytes("HTTP/1.1 400 Bad Request\r\n\r\n").Close());
        QCOMPARE(client.Get(u"https://127.0.0.1:%1/"_s.arg(plain.Port())), 935);
        client.limits.caFile = u"/no/such/file"_s;
        client.control.SetLimits(client.limits);
        QCOMPARE(client.Get(server.Url()), 977);
    }

    void OtherHosts()
    {
        scriptedServer::Options options;
        options.address = QHostAddress(QHostAddress::LocalHostIPv6);
        scriptedServer server(options);
        server.Answer("/", Linked("six"));
        Client client;
        QCOMPARE(client.Get(server.Url()), 0);
        QCOMPARE(server.Requests().first().host, "[::1]:" + QByteArray::number(server.Port()));
        QCOMPARE(client.Get(u"http://www.caf\u00E9.localhost:%1/"_s.arg(server.Port())), 0);
        QCOMPARE(server.Requests().last().host, "www.xn--caf-dma.localhost:" + QByteArray::number(server.Port()));
    }

    /// The slowest page stands first: all are fetched at once, though but four of a host, and none is handed out before
    /// its turn.
    void ReadAheadKeepsTheOrder()
    {
        scriptedServer::Options options;
        options.address = QHostAddress(QHostAddress::Any);
        scriptedServer server(options);
        server.AnswerOthers([](const serverRequest& request) {
            return LinkedToItself(request).After(request.target == "/0" ? 400ms : 60ms);
        });
        QStringList urls;
        for (int i = 0; i < 40; ++i)
            urls << u"http://127.0.0.%1:%2/%3"_s.arg(1 + i % 4).arg(server.Port()).arg(i);
        Client client(32);
        client.Predict(urls);
        for (int i = 0; i < urls.size(); ++i) {
            QCOMPARE(client.Get(urls[i]), 0);
            QCOMPARE(client.Link(), u"/%1"_s.arg(i));
            QCOMPARE(client.disk->ReadFile(client.file), "<a href='/" + QByteArray::number(i) + "'>");
        }
        QCOMPARE(server.Requests().size(), 40);
        QCOMPARE(server.PeakRequests(), 4 * 4);
    }

    /// One download serves whoever asks while it is under way or fresh, written once; later it is fetched anew.
    void Sharing()
    {
        scriptedServer server;
        server.Answer("/own", Linked("own").After(100ms));
        server.AnswerOthers(LinkedToItself);
        Client client(4, 20, 400ms);
        const QString a = server.Url(u"/a"_s);
        const QString own = server.Url(u"/own"_s);
        client.Predict({a, own, server.Url(u"/b"_s), own, own + u"#part"_s});
        QString written;
        for (const QString& url : {a, own, server.Url(u"/b"_s), own, own + u"#part"_s, own}) { // the last: unpredicted
            QCOMPARE(client.Get(url), 0);
            written += client.Wrote() ? u'x' : u'-';
        }
        QCOMPARE(written, u"xxx---"_s);
        QCOMPARE(client.Link(), u"own"_s);
        QCOMPARE(server.Count("/own"), 1);

        QVERIFY(client.Idle(450ms));
        QCOMPARE(client.Get(own), 0);
        QCOMPARE(server.Count("/own"), 2);
        client.control.CloseAll();
        QCOMPARE(client.Get(own), 0);
        QCOMPARE(server.Count("/own"), 3); // a new run sees the page anew
    }

    /// Predictions that do not come true cost nothing but their fetching; what was not predicted comes at once, even
    /// when all connections are taken by predictions.
    void WrongPredictions()
    {
        scriptedServer server;
        server.AnswerOthers([](const serverRequest& r) {
            return r.target.startsWith("/slow") ? serverReply().Silent() : LinkedToItself(r);
        });
        Client client(4);
        const QStringList urls = Urls(server, 8, u"/slow"_s);
        client.Predict(urls);
        QTRY_COMPARE(server.Requests().size(), 4);
        QCOMPARE(client.Get(server.Url(u"/other"_s)), 0);
        QCOMPARE(client.Link(), u"/other"_s);
        client.control.ReadAhead({});
        QTRY_VERIFY(server.OpenConnections() <= 1); // one may be kept for the next request
        client.Predict(urls.mid(0, 3) + QStringList{server.Url(u"/last"_s)});
        QCOMPARE(client.Get(server.Url(u"/last"_s)), 0);
        QTRY_VERIFY(server.OpenConnections() <= 1);
    }

    /// A name server that never answers holds up nobody who does not wait for it.
    void StopsAtOnce()
    {
        scriptedServer server;
        server.AnswerOthers([](const serverRequest&) { return serverReply().Silent(); });
        QElapsedTimer timer;
        {
            Client client(8);
            QStringList urls;
            for (int i = 0; i < 20; ++i)
                urls << u"http://nobody.silent:%1/%2"_s.arg(server.Port()).arg(i);
            client.Predict(urls);
            client.control.Connect(client.Request(urls[0]), client.file);
            QVERIFY(client.Idle(200ms));
            timer.start();
            client.control.CloseAll();
            client.control.Disconnect();
            QCOMPARE(client.events, QStringList({u"active"_s, u"inactive"_s, u"closed"_s}));
        }
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
        QTRY_COMPARE(server.OpenConnections(), 0);
    }

    void ReadingAheadIsBounded()
    {
        scriptedServer server;
        server.AnswerOthers([](const serverRequest&) { return serverReply::Page(QByteArray(4'000'000, 'x')); });
        Client client(8);
        const QStringList urls = Urls(server, 32);
        client.Predict(urls);
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() >= 17, 30'000);
        QVERIFY(client.Idle(700ms));
        QVERIFY2(server.Requests().size() <= 17 + 8, qPrintable(QString::number(server.Requests().size())));
        for (const QString& url : urls)
            QCOMPARE(client.Get(url), 0);
        QCOMPARE(server.Requests().size(), 32);
    }

    /// Answers put together at random: each page ends once, in one way or the other, and the next one is none the
    /// worse.
    void WhateverTheServerSays()
    {
        const int pages = suiteReport::Long() ? 20'000 : 400;
        // The first four are likely beginnings.
        static const QList<QByteArray> pieces =
            QByteArray("HTTP/1.1 200 OK\r\n|HTTP/1.0 200\r\n|HTTP/1.1 302 Found\r\n|HTTP/1.1 100 Continue\r\n\r\n|"
                       "HTTP/2 999 x\r\n|HTTP/1.1 0\r\n|Content-Length: 20\r\n|Content-Length: -1\r\n|"
                       "Content-Length: 99999999999999999999\r\n|Transfer-Encoding: chunked\r\n|"
                       "Content-Encoding: gzip\r\n|Content-Encoding: deflate, gzip\r\n|Location: /next\r\n|"
                       "Location: \r\n|Location: //\xFF/\r\n|Content-Type: text/html; charset=\r\n|"
                       "Content-Type: x; charset=utf-16\r\n|Connection: close\r\n| folded\r\n|: nothing\r\n|\r\n|"
                       "\r\n|\n|\r|5\r\n|ffffffffffffffff\r\n|0\r\n\r\n|<a href=x>")
                .split('|')
            << QByteArray("\0\x1F\x8B\x08\xFF", 5) << serverBody::Gzip("<a href=y>") << QByteArray(20, 'z');
        scriptedServer server;
        server.AnswerOthers([](const serverRequest& request) {
            QRandomGenerator random(suiteReport::Seed() + request.target.mid(1).toUInt());
            QByteArray answer = random.bounded(4) ? pieces[random.bounded(4)] : QByteArray();
            for (int i = random.bounded(1, 12); i > 0; --i)
                answer += pieces[random.bounded(pieces.size())];
            serverReply reply = serverReply::Bytes(answer);
            if (random.bounded(20) == 0)
                return reply.Silent();
            return random.bounded(4) == 0 ? reply.Pause(milliseconds(random.bounded(5))).Reset() : reply.Close();
        });
        server.Answer("/good", Linked("good"));
        Client client(32, 1);
        client.limits.perHostConnections = 16;
        client.control.SetLimits(client.limits);
        QStringList urls = Urls(server, pages);
        for (int i = 49; i < pages; i += 50)
            urls[i] = server.Url(u"/good"_s);
        client.Predict(urls);
        int complete = 0;
        for (const QString& url : urls) {
            const int code = client.Get(url);
            QVERIFY2(code >= 0, qPrintable(url));
            QCOMPARE(client.events.filter(QRegularExpression(u"complete|error"_s)).size(), 1);
            complete += code == 0;
            if (url.endsWith(u"/good"))
                QCOMPARE(client.Link(), u"good"_s);
        }
        QVERIFY(complete > pages / 20);
        suiteReport::Report(u"fuzz (answers)"_s, u"%1 answers, %2 of them pages, 0 faults"_s.arg(pages).arg(complete));
    }

    void EventLoopWaits()
    {
        using Outcome = clsEventLoop::Outcome;
        const auto loop = modPlatformImpl::MakeEventLoop();
        const auto wait = [&](milliseconds limit, bool done = false) {
            return loop->Wait([done] { return done; }, limit);
        };
        QElapsedTimer timer;
        timer.start();
        QVERIFY(wait(60ms) == Outcome::TimedOut);
        QVERIFY(timer.elapsed() >= 60);
        // An inner wait that outlasts the outer one's deadline does not lose it.
        Outcome inner = Outcome::Ending;
        QTimer::singleShot(10, this, [&] { inner = wait(150ms); });
        timer.restart();
        QVERIFY(wait(50ms) == Outcome::TimedOut && inner == Outcome::TimedOut);
        QVERIFY(timer.elapsed() < 1000);
        // The end of the program ends both, the inner one first.
        QTimer::singleShot(10, this, [&] { inner = wait(0ms); });
        QTimer::singleShot(50, this, [&] { loop->Interrupt(); });
        QVERIFY(wait(0ms) == Outcome::Ending && inner == Outcome::Ending);
        QVERIFY(wait(0ms, true) == Outcome::Ending);
        loop->Resume();
        QVERIFY(wait(0ms, true) == Outcome::Done);
    }

private:
    testAuthority m_authority;
};

QTEST_GUILESS_MAIN(tst_http)
#include "tst_http.moc"
