#include "await.h"
#include "fake_provider.h"
#include "xtream_api.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <httplib.h>

#include <QTest>
#include <thread>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Distinctive, so that any text that carries it is found.
const QString password = QStringLiteral("Pw-7Hx!q9");

// What a request ended with: "records: N", or the failure's kind and text.
struct Outcome {
    QString kind;
    QString text;
};

template <typename T> Outcome outcomeOf(QCoro::Task<T>&& task) {
    try {
        if constexpr (std::is_same_v<T, ProviderRecords>)
            return {QStringLiteral("records"), QString::number(await(std::move(task)).size())};
        else {
            await(std::move(task));
            return {QStringLiteral("ok"), {}};
        }
    } catch (const XtreamApiException& e) {
        return {QStringLiteral("refused"), e.message()};
    } catch (const TimeoutFailure& e) {
        return {QStringLiteral("time-out"), e.text()};
    } catch (const TransportFailure& e) {
        return {QStringLiteral("transport"), e.text()};
    } catch (const FormatFailure& e) {
        return {QStringLiteral("format"), e.text()};
    }
}

// A size from /proc/self/status ("VmRSS", "VmHWM"), in bytes.
qint64 statusBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
qint64 residentBytes() {
    return statusBytes("VmRSS");
}

// The highest resident size since the last reset: memory held only for a moment counts too.
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
qint64 peakResidentBytes() {
    return statusBytes("VmHWM");
}

} // namespace

// The client against every broken or hostile answer (tools/hostile): each ends in the failure
// or fallback the pages expect, in bounded time and memory, and no text it gives carries the
// password.
class TestHostileAnswers : public QObject {
    Q_OBJECT
    FakeProvider provider;
    FakeProvider elsewhere;
    std::unique_ptr<XtreamApi> api;

    ZelvoCredentials credentials() const {
        return ZelvoCredentials(QStringLiteral("user"), password, provider.baseUrl());
    }

private slots:
    void init() {
        // Short limits, so that the slow and endless kinds end within seconds; long enough that
        // a busy machine reads the endless answer up to its byte limit first.
        api = std::make_unique<XtreamApi>(XtreamApi::TimeLimits{5s, 5s});
        api->setMaximumAnswerBytes(16 << 20);
    }
    void cleanup() {
        api.reset();
        provider.setHostile({});
    }

    void everyKind_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("list");   // what a list action ends with ("a|b": either)
        QTest::addColumn<QString>("signIn"); // what the sign-in ends with
        const QString closed = QStringLiteral("transport: The server closed the connection.");
        const QString notJson = QStringLiteral("format: The server's answer is not valid JSON.");
        const QString malformed = QStringLiteral("refused: Odgovor servera nije ispravan.");
        const QString refused = QStringLiteral("refused: Username ili password nisu ispravni.");
        const QString tooLarge =
            QStringLiteral("format: The server's answer is too large to read.");
        QTest::newRow("truncated") << QByteArray("truncated") << closed << closed;
        // The connection drops after a whole chunk: either the drop or the half answer is seen.
        QTest::newRow("reset") << QByteArray("reset") << closed + u'|' + notJson
                               << closed + u'|' + notJson;
        QTest::newRow("slow") << QByteArray("slow")
                              << "time-out: The server did not answer within 5 seconds."
                              << "time-out: The server did not answer within 5 seconds.";
        QTest::newRow("html") << QByteArray("html") << notJson << notJson;
        QTest::newRow("empty") << QByteArray("empty") << notJson << notJson;
        QTest::newRow("array") << QByteArray("array") << "records: 0" << malformed;
        QTest::newRow("object") << QByteArray("object") << "records: 0" << refused;
        QTest::newRow("number") << QByteArray("number") << "records: 0" << malformed;
        QTest::newRow("invalid UTF-8")
            << QByteArray("invalid-utf8") << "format: The server's answer is not valid UTF-8 text."
            << "format: The server's answer is not valid UTF-8 text.";
        QTest::newRow("BOM") << QByteArray("bom") << "records: 3"
                             << "ok: ";
        QTest::newRow("nesting at the limit") << QByteArray("deep") << "records: 0" << malformed;
        QTest::newRow("nesting past the limit")
            << QByteArray("too-deep") << "format: The server's answer is nested too deeply to read."
            << "format: The server's answer is nested too deeply to read.";
        QTest::newRow("huge length") << QByteArray("huge-length") << tooLarge << tooLarge;
        QTest::newRow("endless") << QByteArray("endless") << tooLarge << tooLarge;
        QTest::newRow("gzip bomb") << QByteArray("gzip-bomb") << tooLarge << tooLarge;
        QTest::newRow("redirect loop")
            << QByteArray("redirect-loop")
            << "transport: The server redirected the request too many times."
            << "transport: The server redirected the request too many times.";
        QTest::newRow("redirect away")
            << QByteArray("redirect-away") << "refused: Učitavanje nije uspjelo (404)."
            << "refused: Server je vratio grešku 404.";
        // The redirect to a local file is not followed: it ends as the status it is.
        QTest::newRow("file location")
            << QByteArray("file-location") << "refused: Učitavanje nije uspjelo (302)."
            << "refused: Server je vratio grešku 302.";
        QTest::newRow("styled") << QByteArray("styled") << "records: 3"
                                << "ok: ";
        // Under the byte limit, but millions of records once decoded.
        const QString tooMany = QStringLiteral(
            "format: The server's answer has more than 2,000,000 items in one list.");
        QTest::newRow("empty records") << QByteArray("empty-records") << tooMany << tooMany;
    }
    void everyKind() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, list);
        QFETCH(QString, signIn);
        provider.setHostile(kind, elsewhere.baseUrl());
        const qint64 before = residentBytes();
        resetPeakResident();
        const Outcome listed = outcomeOf(api->vodStreams(credentials()));
        const Outcome signedIn = outcomeOf(api->login(credentials()));
        const QString listedText = listed.kind + QStringLiteral(": ") + listed.text;
        const QString signedInText = signedIn.kind + QStringLiteral(": ") + signedIn.text;
        QVERIFY2(list.split(u'|').contains(listedText), qPrintable(listedText));
        QVERIFY2(signIn.split(u'|').contains(signedInText), qPrintable(signedInText));
        QVERIFY(!listed.text.contains(password) && !signedIn.text.contains(password));
        // What a request holds, even for a moment, stays near its limit (16 MiB here, and the
        // fake provider's copy of the answer in this same process). The peak, not what is left:
        // what the allocator keeps after a row depends on the machine's load. (Under the address
        // sanitizer freed memory waits in its quarantine and counts as resident.)
#ifndef __SANITIZE_ADDRESS__
        QVERIFY2(peakResidentBytes() - before < (128 << 20),
                 qPrintable(QString::number((peakResidentBytes() - before) >> 20) + u" MiB"_s));
#else
        Q_UNUSED(before)
#endif
        // The other server never saw the password.
        for (const auto& request : elsewhere.requests())
            QVERIFY(!request.query.contains(password.toUtf8()) &&
                    !request.path.contains(password.toUtf8()));
    }

    // A provider on HTTPS that sends the client on to plain HTTP: the client does not follow,
    // and the plain server never sees the password.
    void httpsNeverFallsBackToHttp() {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
        QSKIP("The test server has no TLS in this build (the Windows core build).");
#else
        QTemporaryDir dir;
        const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
        QCOMPARE(QProcess::execute("openssl",
                                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                    "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                    "subjectAltName=IP:127.0.0.1"}),
                 0);
        httplib::SSLServer tls(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
        const std::string plain = provider.baseUrl().toStdString();
        tls.Get(".*", [&plain](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(plain + req.path + "?action=get_vod_streams");
        });
        const int port = tls.bind_to_any_port("127.0.0.1");
        std::thread serving([&tls] { tls.listen_after_bind(); });
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificates(cert);
        QSslConfiguration::setDefaultConfiguration(trusted);

        const int before = int(provider.requests().size());
        const ZelvoCredentials onTls(QStringLiteral("user"), password,
                                     QStringLiteral("https://127.0.0.1:%1").arg(port));
        const Outcome listed = outcomeOf(api->vodStreams(onTls));
        tls.stop();
        serving.join();
        QCOMPARE(
            listed.kind + QStringLiteral(": ") + listed.text,
            QStringLiteral("transport: The server redirected the request to an insecure address."));
        QCOMPARE(int(provider.requests().size()), before);
#endif
    }

    void aCatalogueOf300kItems() {
        provider.setHostile("catalogue-300k");
        api = std::make_unique<XtreamApi>(); // the shipped limits
        const Outcome listed = outcomeOf(api->vodStreams(credentials()));
        QCOMPARE(listed.kind + QStringLiteral(": ") + listed.text,
                 QStringLiteral("records: 300000"));
    }
};

QTEST_GUILESS_MAIN(TestHostileAnswers)
#include "tst_hostile_answers.moc"
