#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

class PreferenceStore;
class QQmlEngine;
class QJSEngine;

// The settings page's preferences as every page and the player read them: one object per run
// over the run's preference store, so that a choice made on the settings page reaches whatever
// shows or plays next. The five first switches are on, "Start with last channel" is off, the
// subtitle language is "auto" and the live TV buffer 30 minutes until stored otherwise.
class ZelvoSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool autoplay READ autoplay NOTIFY autoplayChanged)
    Q_PROPERTY(bool resume READ resume NOTIFY resumeChanged)
    Q_PROPERTY(bool hardwareDecoding READ hardwareDecoding NOTIFY hardwareDecodingChanged)
    Q_PROPERTY(bool providerSubtitles READ providerSubtitles NOTIFY providerSubtitlesChanged)
    Q_PROPERTY(bool clock READ clock NOTIFY clockChanged)
    Q_PROPERTY(bool lastChannel READ lastChannel NOTIFY lastChannelChanged)
    // Minutes of a live channel kept on disk behind the picture: 0 (off), 10, 30 or 60.
    Q_PROPERTY(int liveBuffer READ liveBuffer NOTIFY liveBufferChanged)
    Q_PROPERTY(QVariantList liveBufferChoices READ liveBufferChoices CONSTANT)
    Q_PROPERTY(QString subtitleLanguage READ subtitleLanguage NOTIFY subtitleLanguageChanged)
    // The subtitle languages offered, as [{code, name}], in the settings page's order.
    Q_PROPERTY(QVariantList subtitleLanguages READ subtitleLanguageChoices CONSTANT)
    // Where recordings are written: the folder chosen, else "ZELVO recordings" in the system's
    // Videos folder.
    Q_PROPERTY(QString recordingsFolder READ recordingsFolder NOTIFY recordingsFolderChanged)
    Q_PROPERTY(
        QUrl recordingsFolderAddress READ recordingsFolderAddress NOTIFY recordingsFolderChanged)
    // Minutes a scheduled recording starts before its programme (1 by default) and ends after
    // it (2), and the choices of each as [{code: minutes, name}].
    Q_PROPERTY(int recordEarly READ recordEarly NOTIFY recordingMarginsChanged)
    Q_PROPERTY(int recordLate READ recordLate NOTIFY recordingMarginsChanged)
    Q_PROPERTY(QVariantList recordEarlyChoices READ recordEarlyChoices CONSTANT)
    Q_PROPERTY(QVariantList recordLateChoices READ recordLateChoices CONSTANT)
public:
    // Over a store of the tests' own; null: the run's shared store.
    explicit ZelvoSettings(PreferenceStore* preferences, QObject* parent = nullptr);

    // The run's settings, loading from the run's store at first use.
    static ZelvoSettings* shared();
    // What QML's `ZelvoSettings` is: the run's.
    static ZelvoSettings* create(QQmlEngine*, QJSEngine*);

    bool autoplay() const { return m_values[0]; }
    bool resume() const { return m_values[1]; }
    bool hardwareDecoding() const { return m_values[2]; }
    bool providerSubtitles() const { return m_values[3]; }
    bool clock() const { return m_values[4]; }
    // With a remembered account, the program signs in and plays the live channel watched last.
    bool lastChannel() const { return m_values[5]; }
    int liveBuffer() const { return m_liveBuffer; }
    // The live buffer's choices, as [{code: minutes, name}], in the settings page's order.
    QVariantList liveBufferChoices() const;
    // As toggle(), for one of the choices' minutes; another is ignored.
    Q_INVOKABLE void chooseLiveBuffer(int minutes);
    // One of subtitleLanguages()' codes.
    const QString& subtitleLanguage() const { return m_subtitleLanguage; }
    // By the stored name ("autoplay", "resume", "hardware", "subtitles", "clock",
    // "lastChannel").
    bool value(const QString& name) const;

    // Reads them all; they change together once all are in. A read that fails leaves them.
    QCoro::Task<> load();
    // Once a load has ended, whether or not it read them: what needs the stored values before
    // it acts (signing in at start) waits for this.
    bool loaded() const { return m_loaded; }
    QCoro::Task<> whenLoaded();
    // Flips the named switch at once; its write follows and is not waited for (a failed write
    // leaves what is stored as it was and says nothing).
    Q_INVOKABLE void toggle(const QString& name);
    QVariantList subtitleLanguageChoices() const;
    // As toggle(), for one of subtitleLanguages()' codes; another is ignored.
    Q_INVOKABLE void chooseSubtitleLanguage(const QString& code);
    const QString& recordingsFolder() const { return m_recordingsFolder; }
    QUrl recordingsFolderAddress() const { return QUrl::fromLocalFile(m_recordingsFolder); }
    static QString defaultRecordingsFolder();
    // A local folder, as a folder dialog gives it; anything else is ignored. Empty: the
    // default again.
    Q_INVOKABLE void chooseRecordingsFolder(const QUrl& folder);
    int recordEarly() const { return m_recordEarly; }
    int recordLate() const { return m_recordLate; }
    QVariantList recordEarlyChoices() const;
    QVariantList recordLateChoices() const;
    // One of the choices' minutes; another is ignored.
    Q_INVOKABLE void chooseRecordEarly(int minutes);
    Q_INVOKABLE void chooseRecordLate(int minutes);

signals:
    void autoplayChanged();
    void resumeChanged();
    void hardwareDecodingChanged();
    void providerSubtitlesChanged();
    void clockChanged();
    void lastChannelChanged();
    void subtitleLanguageChanged();
    void liveBufferChanged();
    void recordingsFolderChanged();
    void recordingMarginsChanged();
    // Any of them.
    void changed();

private:
    void apply(int index, bool on);
    void setSubtitleLanguage(const QString& code);
    void setLiveBuffer(int minutes);
    void setRecordingsFolder(const QString& folder);
    void setRecordingMargins(int early, int late);

    PreferenceStore* m_preferences;
    bool m_values[6] = {true, true, true, true, true, false};
    QString m_subtitleLanguage;
    int m_liveBuffer = 30;
    QString m_recordingsFolder = defaultRecordingsFolder();
    int m_recordEarly = 1;
    int m_recordLate = 2;
    bool m_loaded = false;
};
