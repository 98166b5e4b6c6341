/*
 * Keeps the preferences in memory and writes each choice through to the store without waiting for
 * it. load() reads everything into locals and applies it only when all of it has arrived;
 * whenLoaded() lets others wait for that. Each toggle or choice goes the same way: refuse what is
 * not valid, set the member through a private setter that signals only a real change, emit
 * changed(), then store. The switches share one array, addressed by their place in the table of
 * names.
 */
#include "zelvo_settings.h"

#include "app_settings.h"
#include "signal_wait.h"
#include "subtitle_language.h"

#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {
// The stored names, in the order of the values, and what each is when nothing is stored.
const std::array<QString, 6> names = {u"autoplay"_s,  u"resume"_s, u"hardware"_s,
                                      u"subtitles"_s, u"clock"_s,  u"lastChannel"_s};
// The place of a name is its index here, in m_values, in the accessors of the header and in
// apply()'s switch, so a new switch goes at the end and into each of them.
constexpr std::array<bool, 6> defaults = {true, true, true, true, true, false};

const QString liveBufferName = u"liveBuffer"_s;
// Each default below has to be among its choices: storedMinutes() returns the fallback without
// checking it.
constexpr std::array<int, 4> liveBufferMinutes = {0, 10, 30, 60};
constexpr int defaultLiveBuffer = 30;
// How long before its programme a scheduled recording starts, and after it ends.
const QString recordEarlyName = u"recordEarly"_s;
constexpr std::array<int, 5> recordEarlyMinutes = {0, 1, 2, 5, 10};
constexpr int defaultRecordEarly = 1;
const QString recordLateName = u"recordLate"_s;
constexpr std::array<int, 6> recordLateMinutes = {0, 2, 5, 10, 15, 30};
constexpr int defaultRecordLate = 2;

template <size_t n> bool offeredMinutes(const std::array<int, n>& choices, int minutes) {
    return std::find(choices.begin(), choices.end(), minutes) != choices.end();
}

// A stored number of minutes; a damaged one, or one no longer offered, reads as `fallback`.
template <size_t n>
int storedMinutes(const QString& text, const std::array<int, n>& choices, int fallback) {
    // toInt() gives 0 for text that is no number, and 0 is an offered choice, so the flag is
    // needed: for the live buffer "abc" reads as 30 and not as off, "15" as 30 too, "10" as 10.
    bool number = false;
    const int minutes = text.toInt(&number);
    return number && offeredMinutes(choices, minutes) ? minutes : fallback;
}

// As the settings page offers them: [{code: minutes, name}], `none` for 0.
template <size_t n> QVariantList minuteChoices(const std::array<int, n>& choices, QString none) {
    QVariantList offered;
    // 0 becomes `none`, 1 becomes "1 minute" and 5 becomes "5 minutes".
    for (const int minutes : choices)
        offered << QVariantMap{{u"code"_s, minutes},
                               {u"name"_s, minutes == 0   ? none
                                           : minutes == 1 ? u"1 minute"_s
                                                          : u"%1 minutes"_s.arg(minutes)}};
    return offered;
}

const QString subtitleLanguageName = u"subtitleLanguage"_s;
const QString recordingsFolderName = u"recordingsFolder"_s;
const QString automatic = u"auto"_s;

bool offered(const QString& code) {
    for (const SubtitleLanguage& language : subtitleLanguages())
        if (language.code == code)
            return true;
    return false;
}

// -1 for an unknown name, which value() answers with false and toggle() ignores.
int indexOf(const QString& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    return -1;
}

// Not waited for; a failed write leaves the stored value as it was and says nothing.
QCoro::Task<> store(PreferenceStore* preferences, QString name, bool value) {
    try {
        co_await AppSettings(preferences).setBoolean(name, value);
    } catch (...) {
    }
}

// Name and value are taken as copies because the write may still run after the caller has
// returned.
QCoro::Task<> storeText(PreferenceStore* preferences, QString name, QString value) {
    try {
        co_await AppSettings(preferences).setText(name, value);
    } catch (...) {
    }
}
} // namespace

ZelvoSettings::ZelvoSettings(PreferenceStore* preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_subtitleLanguage(automatic) {}

ZelvoSettings* ZelvoSettings::shared() {
    // Made once, at the first call, and never deleted. The load is only started here: until it
    // ends the members hold their defaults, and whoever needs the stored values awaits
    // whenLoaded().
    static ZelvoSettings* const settings = [] {
        auto* made = new ZelvoSettings(nullptr);
        made->load();
        return made;
    }();
    return settings;
}

ZelvoSettings* ZelvoSettings::create(QQmlEngine*, QJSEngine*) {
    ZelvoSettings* settings = shared();
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership); // outlives every engine
    return settings;
}

bool ZelvoSettings::value(const QString& name) const {
    const int index = indexOf(name);
    return index >= 0 && m_values[index];
}

QCoro::Task<> ZelvoSettings::load() {
    QPointer<ZelvoSettings> self(this);
    AppSettings settings(m_preferences);
    // A QCoro task starts running when it is called, so all the reads are under way before the
    // first is awaited.
    std::array<QCoro::Task<bool>, names.size()> reads = {
        settings.boolean(names[0], defaults[0]), settings.boolean(names[1], defaults[1]),
        settings.boolean(names[2], defaults[2]), settings.boolean(names[3], defaults[3]),
        settings.boolean(names[4], defaults[4]), settings.boolean(names[5], defaults[5])};
    QCoro::Task<QString> languageRead = settings.text(subtitleLanguageName, automatic);
    QCoro::Task<QString> bufferRead =
        settings.text(liveBufferName, QString::number(defaultLiveBuffer));
    QCoro::Task<QString> folderRead = settings.text(recordingsFolderName, QString());
    QCoro::Task<QString> earlyRead =
        settings.text(recordEarlyName, QString::number(defaultRecordEarly));
    QCoro::Task<QString> lateRead =
        settings.text(recordLateName, QString::number(defaultRecordLate));
    // Gathered in locals first, so a read that fails halfway leaves every member as it was.
    std::array<bool, names.size()> values{};
    QString language;
    QString buffer;
    QString folder;
    QString early;
    QString late;
    try {
        for (size_t i = 0; i < names.size(); ++i)
            values[i] = co_await std::move(reads[i]);
        language = co_await std::move(languageRead);
        buffer = co_await std::move(bufferRead);
        folder = co_await std::move(folderRead);
        early = co_await std::move(earlyRead);
        late = co_await std::move(lateRead);
    } catch (...) {
        // A failed load counts as ended too; without the flag and the signal whenLoaded() would go
        // on waiting.
        if (self) {
            m_loaded = true;
            emit changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Set ahead of the signals below, since a waiter in whenLoaded() tests it when changed()
    // arrives.
    m_loaded = true;
    for (size_t i = 0; i < names.size(); ++i)
        apply(int(i), values[i]);
    // A code no longer offered, or a damaged value, reads as the default.
    setSubtitleLanguage(offered(language) ? language : automatic);
    setLiveBuffer(storedMinutes(buffer, liveBufferMinutes, defaultLiveBuffer));
    setRecordingMargins(storedMinutes(early, recordEarlyMinutes, defaultRecordEarly),
                        storedMinutes(late, recordLateMinutes, defaultRecordLate));
    // Only an absolute folder is one: anything else stored reads as the default.
    setRecordingsFolder(QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder)
                                                     : defaultRecordingsFolder());
    emit changed();
}

QString ZelvoSettings::defaultRecordingsFolder() {
    // A Videos folder of /home/user/Videos gives "/home/user/Videos/ZELVO recordings"; where the
    // system names none, the home folder stands in. The folder is not created here.
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath();
    return QDir(videos).filePath(u"ZELVO recordings"_s);
}

void ZelvoSettings::chooseRecordingsFolder(const QUrl& folder) {
    // An empty address is let through, as it asks for the default.
    if (!folder.isEmpty() && (!folder.isLocalFile() || !QDir::isAbsolutePath(folder.toLocalFile())))
        return;
    const QString path =
        folder.isEmpty() ? defaultRecordingsFolder() : QDir::cleanPath(folder.toLocalFile());
    setRecordingsFolder(path);
    emit changed();
    // The default is stored as empty text, not as its path, so that a later run works it out anew
    // and follows a Videos folder that has moved.
    storeText(m_preferences, recordingsFolderName,
              path == defaultRecordingsFolder() ? QString() : path);
}

void ZelvoSettings::setRecordingsFolder(const QString& folder) {
    if (m_recordingsFolder == folder)
        return;
    m_recordingsFolder = folder;
    emit recordingsFolderChanged();
}

QCoro::Task<> ZelvoSettings::whenLoaded() {
    QPointer<ZelvoSettings> self(this);
    // A loop, because changed() is also emitted for choices made before the load has ended.
    while (self && !m_loaded)
        co_await nextEmission(this, &ZelvoSettings::changed);
}

void ZelvoSettings::toggle(const QString& name) {
    const int index = indexOf(name);
    if (index < 0)
        return;
    apply(index, !m_values[index]);
    emit changed();
    // Read after apply(), so this is the new value.
    store(m_preferences, name, m_values[index]);
}

QVariantList ZelvoSettings::subtitleLanguageChoices() const {
    QVariantList choices;
    for (const SubtitleLanguage& language : subtitleLanguages())
        choices << QVariantMap{{u"code"_s, language.code}, {u"name"_s, language.label}};
    return choices;
}

void ZelvoSettings::chooseSubtitleLanguage(const QString& code) {
    if (!offered(code))
        return;
    setSubtitleLanguage(code);
    emit changed();
    storeText(m_preferences, subtitleLanguageName, code);
}

QVariantList ZelvoSettings::liveBufferChoices() const {
    return minuteChoices(liveBufferMinutes, u"Off"_s);
}

QVariantList ZelvoSettings::recordEarlyChoices() const {
    return minuteChoices(recordEarlyMinutes, u"At its start"_s);
}

QVariantList ZelvoSettings::recordLateChoices() const {
    return minuteChoices(recordLateMinutes, u"At its end"_s);
}

void ZelvoSettings::chooseRecordEarly(int minutes) {
    if (!offeredMinutes(recordEarlyMinutes, minutes))
        return;
    // The other margin is passed as it stands, since both are set, compared and signalled
    // together.
    setRecordingMargins(minutes, m_recordLate);
    emit changed();
    storeText(m_preferences, recordEarlyName, QString::number(minutes));
}

void ZelvoSettings::chooseRecordLate(int minutes) {
    if (!offeredMinutes(recordLateMinutes, minutes))
        return;
    setRecordingMargins(m_recordEarly, minutes);
    emit changed();
    storeText(m_preferences, recordLateName, QString::number(minutes));
}

// One signal serves both margins, so a load that changes both tells its listeners once, with both
// already set.
void ZelvoSettings::setRecordingMargins(int early, int late) {
    if (m_recordEarly == early && m_recordLate == late)
        return;
    m_recordEarly = early;
    m_recordLate = late;
    emit recordingMarginsChanged();
}

void ZelvoSettings::chooseLiveBuffer(int minutes) {
    // 0 passes, being the offered choice for no buffer, while a number between the choices, such
    // as 20, is ignored.
    if (!offeredMinutes(liveBufferMinutes, minutes))
        return;
    setLiveBuffer(minutes);
    emit changed();
    storeText(m_preferences, liveBufferName, QString::number(minutes));
}

void ZelvoSettings::setLiveBuffer(int minutes) {
    if (m_liveBuffer == minutes)
        return;
    m_liveBuffer = minutes;
    emit liveBufferChanged();
}

// The code is not checked here; load() and chooseSubtitleLanguage() do that before they call.
void ZelvoSettings::setSubtitleLanguage(const QString& code) {
    if (m_subtitleLanguage == code)
        return;
    m_subtitleLanguage = code;
    emit subtitleLanguageChanged();
}

void ZelvoSettings::apply(int index, bool on) {
    if (m_values[index] == on)
        return;
    m_values[index] = on;
    // The cases are places in `names`; a value with no case would change with only changed() to
    // tell of it.
    switch (index) {
    case 0:
        emit autoplayChanged();
        break;
    case 1:
        emit resumeChanged();
        break;
    case 2:
        emit hardwareDecodingChanged();
        break;
    case 3:
        emit providerSubtitlesChanged();
        break;
    case 4:
        emit clockChanged();
        break;
    case 5:
        emit lastChannelChanged();
        break;
    }
}
