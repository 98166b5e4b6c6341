#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

// A real HTTP server on 127.0.0.1 (a free port) on threads of its own, so it keeps answering
// while the code under test waits. A test programs the reply per API action (or per path for
// anything else) and reads back the requests it got.
class FakeProvider {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8"; // empty: no header
        QByteArray body;
        std::chrono::milliseconds delay{0}; // before answering; cut short when the server stops
        bool held = false;                  // answer only after release()
        int redirects = 0;                  // 302 hops before the answer
        bool endless = false;               // the body repeats forever (until the client leaves)
        QByteArray contentEncoding;         // e.g. "gzip" for a body given compressed
        // A live channel: the body (media of `liveSeconds`) is sent in a loop, no faster than
        // it plays, for as long as the client stays; the first connection to it is cut after
        // `cutFirstAfter` when that is set.
        double liveSeconds = 0;
        std::chrono::milliseconds cutFirstAfter{0};
        // With `liveSeconds`: an item on demand, sent once at that pace (ranges answered).
        bool once = false;
        bool ranges = true; // false: sent without a length, so a cut cannot be resumed by a range
        // The headers, then the connection closes.
        bool dropped = false;
    };

    struct Request {
        QByteArray path;  // e.g. "/player_api.php"
        QByteArray query; // raw, as sent
        QByteArray acceptEncoding;
    };

    // One connection that carried a stream (any answer but the API's), in microseconds since
    // the provider started; `closed` is -1 while it is open.
    struct StreamConnection {
        QByteArray path;
        qint64 opened = 0;
        qint64 closed = -1;
    };

    FakeProvider();
    ~FakeProvider();
    FakeProvider(const FakeProvider&) = delete;
    FakeProvider& operator=(const FakeProvider&) = delete;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // `key` is the "action" of a player_api.php request ("" for the sign-in, which has none),
    // optionally narrowed by one of its other parameters ("get_short_epg?stream_id=7"), or, for any
    // other address, its path; a path ending in '*' answers every path it begins
    // ("/timeshift/u/p/*": any programme's catch-up). Unprogrammed requests get a 404.
    void on(const QByteArray& key, Reply reply);
    // Lets every held reply go, and every reply held later on.
    void release();
    // From now on every API request (and, for the stream kinds, every programmed stream) gets
    // the broken or hostile answer of `kind` (tools/hostile); "" ends it. `elsewhere` is the
    // server "redirect-away" sends the client to.
    void setHostile(const QByteArray& kind, const QString& elsewhere = {});

    QList<Request> requests() const;
    QList<StreamConnection> streamConnections() const;
    // The most stream connections that the client held open at one time.
    int mostStreamsAtOnce() const;
    // Requests whose reply has not been sent yet.
    int pending() const;

    // A captured answer of tests/fixtures/provider-answers.
    static QByteArray fixture(const QString& name);
    // A reply that serves the file at `path` as `contentType`.
    static Reply file(const QString& path, const QByteArray& contentType);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
