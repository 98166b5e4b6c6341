/*
 * Builds the rows of a diagnostics page (account, server, stream, program) and the plain-text
 * report made from the same kind of rows. The small helpers turn each raw value into one line of
 * text, with a fixed wording for what is absent; diagnosticsRows puts their results in display
 * order. The screen state calls it on refresh, which runs when the session or navigator changes,
 * keeps the result in m_rows and signals the view. Rows of one section must stay next to each
 * other, since both the view's list and the report find headings by comparing a row's section with
 * the one before.
 */
#include "diagnostics_screen.h"

#include "playback_gate.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString notGiven = u"Not given"_s;

// A provider's or the engine's text on one line: a report line holds one value.
QString oneLine(QString text) {
    // Static, so the pattern is compiled once. A whole run of control characters becomes one
    // space: a CR and LF pair between two words leaves a single space, and text made only of such
    // characters ends up as "Not given".
    static const QRegularExpression controls(u"[\\x{0}-\\x{1f}\\x{7f}]+"_s);
    text = text.replace(controls, u" "_s).trimmed();
    return text.isEmpty() ? notGiven : text;
}

// A missing field and a null one read alike.
QString given(const ProviderRecord& record, std::string_view key) {
    const boost::json::value* value = recordValue(record, key);
    return value && !value->is_null() ? textForm(*value) : QString();
}

QString field(const ProviderRecord& record, std::string_view key) {
    return oneLine(given(record, key));
}

// The account's end, given as seconds since the epoch and shown in `zone`. Text that is not a
// whole number is shown as the provider wrote it.
QString expiry(const ProviderRecord& userInfo, const QTimeZone& zone) {
    const QString text = given(userInfo, "exp_date").trimmed();
    bool number = false;
    // A failed parse returns 0 as well, so the flag is what tells unreadable text from a real 0
    // meaning no end.
    const qint64 seconds = text.toLongLong(&number);
    // Providers write an account without an end as null, empty or 0.
    if (text.isEmpty() || (number && seconds == 0))
        return u"Never"_s;
    if (!number)
        return oneLine(text);
    return QDateTime::fromSecsSinceEpoch(seconds, zone).toString(u"yyyy-MM-dd HH:mm"_s);
}

// Reads 1/0 and true/false in any letter case. Anything else is shown as it came, though
// lower-cased, and an empty value as "Not given".
QString yesNo(const ProviderRecord& record, std::string_view key) {
    const QString text = given(record, key).trimmed().toLower();
    if (text == u"1" || text == u"true")
        return u"Yes"_s;
    if (text == u"0" || text == u"false")
        return u"No"_s;
    return oneLine(text);
}

// Shows the two largest units and drops the rest: 125 gives "2 min 5 s", 3725 gives "1 h 2 min".
// Expects a value that is not negative, as a negative one would fall into the seconds branch.
QString duration(qint64 seconds) {
    if (seconds < 60)
        return u"%1 s"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1 min %2 s"_s.arg(seconds / 60).arg(seconds % 60);
    return u"%1 h %2 min"_s.arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// A positive number means the server's clock is ahead. The sign moves into the wording, so
// duration gets a positive number: -125 reads "The server is 2 min 5 s behind".
QString clockDifference(const std::optional<qint64>& ahead) {
    if (!ahead)
        return notGiven;
    // A second either way is the answer's own travel and rounding.
    if (std::llabs(*ahead) <= 1)
        return u"None"_s;
    return *ahead > 0 ? u"The server is %1 ahead"_s.arg(duration(*ahead))
                      : u"The server is %1 behind"_s.arg(duration(-*ahead));
}

// Scheme, host and port only: the credentials travel in paths and queries, never here.
QString serverAddress(const ZelvoCredentials& credentials) {
    const QUrl url(credentials.server());
    // A server written without a scheme parses as a path and leaves the host empty, so it ends
    // here too.
    if (!url.isValid() || url.host().isEmpty())
        return notGiven;
    return url
        .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                  QUrl::RemoveFragment)
        .toString();
}

// Cuts trailing zeros, and the point if nothing follows it: with 3 decimals, 25 gives "25" and
// 29.97 gives "29.97". `decimals` must be at least 1, because without a point the pattern would
// eat the zeros of the number itself, turning 100 into 1.
QString number(double value, int decimals) {
    return QLocale::c().toString(value, 'f', decimals).remove(QRegularExpression(u"\\.?0+$"_s));
}

// Bits per second to rounded kilobits: "128000" gives "128 kbit/s". Returns an empty string, not
// "Not given", so that addStream can leave out the missing half.
QString bitRate(const QString& bits) {
    bool readable = false;
    const double value = bits.toDouble(&readable);
    if (!readable || value <= 0)
        return {};
    return u"%1 kbit/s"_s.arg(std::lround(value / 1000));
}

QString channels(const QString& count) {
    if (count == u"1")
        return u"1 (mono)"_s;
    if (count == u"2")
        return u"2 (stereo)"_s;
    return oneLine(count);
}

// An empty value counts as software decoding, like "no"; other text is taken as the name of the
// hardware method.
QString decoderName(const QString& hwdec) {
    if (hwdec.isEmpty() || hwdec == u"no")
        return u"Software"_s;
    return u"Hardware (%1)"_s.arg(oneLine(hwdec));
}

void addStream(QList<DiagnosticsRow>& rows, const StreamFacts& stream) {
    const QString section = u"Stream"_s;
    // One row stands in for the whole section, so its heading still appears.
    if (stream.empty()) {
        rows.append({section, u"Stream"_s, u"Nothing played yet"_s});
        return;
    }
    using F = StreamFacts;
    const auto fact = [&stream](F::Fact which) { return oneLine(stream.value(which)); };
    rows.append({section, u"Container"_s, fact(F::container)});
    rows.append({section, u"Video codec"_s, fact(F::videoCodec)});
    const QString width = stream.value(F::width), height = stream.value(F::height);
    rows.append({section, u"Resolution"_s,
                 width.isEmpty() || height.isEmpty() ? notGiven : width + u"×"_s + height});
    // Empty text fails to parse, so a missing rate and a zero one both read "Not given".
    bool readable = false;
    const double fps = stream.value(F::frameRate).toDouble(&readable);
    rows.append(
        {section, u"Frame rate"_s, readable && fps > 0 ? number(fps, 3) + u" fps"_s : notGiven});
    rows.append({section, u"Audio codec"_s, fact(F::audioCodec)});
    rows.append({section, u"Audio channels"_s, channels(stream.value(F::audioChannels))});
    // Either rate may be missing: both give "5000 kbit/s video · 128 kbit/s audio", one gives its
    // part alone, without the separator.
    QStringList rates;
    if (const QString video = bitRate(stream.value(F::videoBitrate)); !video.isEmpty())
        rates << video + u" video"_s;
    if (const QString audio = bitRate(stream.value(F::audioBitrate)); !audio.isEmpty())
        rates << audio + u" audio"_s;
    rows.append({section, u"Bit rate"_s, rates.isEmpty() ? notGiven : rates.join(u" · "_s)});
    rows.append({section, u"Decoder"_s, decoderName(stream.value(F::decoder))});
    rows.append({section, u"Dropped frames"_s, fact(F::droppedFrames)});
}
} // namespace

// The order of the appends is the order shown and copied. `held` is passed in by the caller, so
// nothing here needs the playback gate.
QList<DiagnosticsRow> diagnosticsRows(const ZelvoSession& session, const StreamFacts& stream,
                                      const EngineVersions& engine, const QTimeZone& zone,
                                      int held) {
    QList<DiagnosticsRow> rows;
    const ProviderRecord& user = session.userInfo();
    const QString account = u"Account"_s;
    rows.append({account, u"Status"_s, field(user, "status")});
    rows.append({account, u"Expires"_s, expiry(user, zone)});
    // With only one of the two counts known, the other shows as "?"; with neither, the row reads
    // "Not given".
    const QString active = given(user, "active_cons"), most = given(user, "max_connections");
    rows.append({account, u"Connections"_s,
                 active.isEmpty() && most.isEmpty()
                     ? notGiven
                     : u"%1 active of %2"_s.arg(active.isEmpty() ? u"?"_s : oneLine(active),
                                                most.isEmpty() ? u"?"_s : oneLine(most))});
    // The provider's count above is its own; this is the program's, against what it reads
    // the account to allow.
    rows.append(
        {account, u"Streams held"_s, u"%1 of %2 allowed"_s.arg(held).arg(session.streamBudget())});
    rows.append({account, u"Trial"_s, yesNo(user, "is_trial")});

    const QString server = u"Server"_s;
    rows.append({server, u"Address"_s, serverAddress(session.credentials())});
    rows.append({server, u"Time zone"_s, field(session.serverInfo(), "timezone")});
    rows.append({server, u"Clock difference"_s, clockDifference(session.clockAheadSeconds())});

    addStream(rows, stream);

    const QString program = u"Program"_s;
    rows.append({program, u"Version"_s, oneLine(QCoreApplication::applicationVersion())});
    rows.append({program, u"Qt"_s, oneLine(QString::fromLatin1(qVersion()))});
    rows.append({program, u"Engine"_s, oneLine(engine.engine)});
    rows.append({program, u"Decoding library"_s, oneLine(engine.decoding)});
    return rows;
}

QString diagnosticsReport(const QList<DiagnosticsRow>& rows) {
    QString report;
    QString section;
    for (const DiagnosticsRow& row : rows) {
        // A new section starts: a blank line parts it from the one before, but none goes above the
        // first.
        if (row.section != section) {
            if (!report.isEmpty())
                report += u'\n';
            section = row.section;
            report += section + u'\n';
        }
        report += u"  "_s + row.label + u": "_s + row.value + u'\n';
    }
    return report;
}

DiagnosticsScreenState::DiagnosticsScreenState(QObject* parent) : QObject(parent) {
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(4000);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.clear();
        emit noticeChanged();
    });
}

void DiagnosticsScreenState::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    refresh();
}

// Session and navigator may be set in either order: refresh does nothing until the session is
// valid, and whichever comes later builds the rows again with both.
void DiagnosticsScreenState::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    emit sessionChanged();
    refresh();
}

QVariantList DiagnosticsScreenState::rows() const {
    QVariantList list;
    QString section;
    for (const DiagnosticsRow& row : m_rows) {
        // "first" marks the row that opens a section, so the view can tell where a heading
        // belongs.
        list << QVariantMap{{u"section"_s, row.section},
                            {u"first"_s, row.section != section},
                            {u"label"_s, row.label},
                            {u"value"_s, row.value}};
        section = row.section;
    }
    return list;
}

// Takes a snapshot: the stream's facts and the count of held streams are read now and stay as they
// are until the next call. Without a valid session the rows are left untouched.
void DiagnosticsScreenState::refresh() {
    if (!m_session.isValid())
        return;
    // Without a gate the count of held streams is shown as 0.
    const PlaybackGate* gate = PlaybackGate::of(m_navigator);
    m_rows = diagnosticsRows(m_session.session(), StreamFacts::latest(), EngineVersions::known(),
                             QTimeZone::systemTimeZone(), gate ? gate->streamsHeld() : 0);
    emit rowsChanged();
}

void DiagnosticsScreenState::_copyReport() {
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(report());
    m_notice = u"Report copied"_s;
    emit noticeChanged();
    // Starting a running timer begins its interval again, so a second copy keeps the notice up for
    // the full 4 seconds.
    m_noticeTimer.start();
}
