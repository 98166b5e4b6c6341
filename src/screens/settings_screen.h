#pragma once

#include "app_settings.h"
#include "credential_store.h"
#include "navigator.h"
#include "own_list_store.h"
#include "session_value.h"
#include "user_data_file.h"
#include "zelvo_settings.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

class GuideKeeper;
class HistoryStore;
class PreferenceStore;
class RecordingStore;

// The settings page's state: the five switches, the notice, and the page's actions (language,
// exporting and importing the user's data, clearing local data, sign-out). The language shown is
// the shell's, never kept here.
class SettingsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(bool _autoplay READ autoplay NOTIFY switchesChanged)
    Q_PROPERTY(bool _resume READ resume NOTIFY switchesChanged)
    Q_PROPERTY(bool _hardware READ hardware NOTIFY switchesChanged)
    Q_PROPERTY(bool _subtitles READ subtitles NOTIFY switchesChanged)
    Q_PROPERTY(bool _clock READ clock NOTIFY switchesChanged)
    Q_PROPERTY(bool _lastChannel READ lastChannel NOTIFY switchesChanged)
    Q_PROPERTY(QString _notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool _busy READ busy NOTIFY busyChanged)
    // Whose hidden categories and channels the page lists.
    Q_PROPERTY(SessionValue session READ session WRITE setSession NOTIFY sessionChanged)
    // What the account hid: {name, kind ("Category" or "Channel"), missing}, categories first.
    // A missing one the provider offers no more.
    Q_PROPERTY(QVariantList _hidden READ hidden NOTIFY hiddenChanged)
    // The favourites and grouped channels the provider offers no more (nothing matched them
    // since), to remove: {name, kind ("Favorite" or "Group <name>")}.
    Q_PROPERTY(QVariantList _gone READ gone NOTIFY hiddenChanged)
    // Which of the data actions runs while the page is busy: "export", "import", or empty.
    Q_PROPERTY(QString _dataAction READ dataAction NOTIFY busyChanged)
    // What a file chosen for import holds, while the page asks to add or to replace: the count
    // of each kind (favorites, groups, hidden, history, reminders, recordings, settings), `lines`
    // saying them, and `passed` saying what will be left out as past; empty otherwise.
    Q_PROPERTY(QVariantMap _importPreview READ importPreview NOTIFY importPreviewChanged)
    Q_PROPERTY(QStringList _importLines READ importLines NOTIFY importPreviewChanged)
    Q_PROPERTY(QString _importPassed READ importPassed NOTIFY importPreviewChanged)
public:
    explicit SettingsScreenState(QObject* parent = nullptr);

    // Stores of the tests' own; the program uses the run's shared preference store and vault.
    void setStores(PreferenceStore* preferences, CredentialStore credentials);
    void setHistoryStore(HistoryStore* history) { m_history = history; }
    void setGuideKeeper(GuideKeeper* guide) { m_guide = guide; }
    void setOwnListStore(OwnListStore* store) { m_ownLists = store; }
    void setRecordingStore(RecordingStore* store) { m_recordings = store; }

    const SessionValue& session() const { return m_session; }
    void setSession(const SessionValue& session);
    const QVariantList& hidden() const { return m_hidden; }
    const QVariantList& gone() const { return m_gone; }

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    bool autoplay() const { return m_settings->autoplay(); }
    bool resume() const { return m_settings->resume(); }
    bool hardware() const { return m_settings->hardwareDecoding(); }
    bool subtitles() const { return m_settings->providerSubtitles(); }
    bool clock() const { return m_settings->clock(); }
    bool lastChannel() const { return m_settings->lastChannel(); }
    const QString& notice() const { return m_notice; }
    bool busy() const { return m_busy; }
    const QString& dataAction() const { return m_dataAction; }
    const QVariantMap& importPreview() const { return m_importPreview; }
    QStringList importLines() const {
        return m_importPreview.value(QStringLiteral("lines")).toStringList();
    }
    QString importPassed() const {
        return m_importPreview.value(QStringLiteral("passed")).toString();
    }

    void classBegin() override {}
    void componentComplete() override { load(); }

    // Reads the five switches together; applies them in one change when all are in.
    QCoro::Task<> load() { return m_settings->load(); }
    // Flips the named switch at once; its write follows and is not waited for.
    Q_INVOKABLE void _toggle(const QString& name) { m_settings->toggle(name); }
    // The running task of each action, for tests; the view calls the invokables.
    QCoro::Task<> chooseLanguage(QString code);
    QCoro::Task<> clearLocalCache();
    QCoro::Task<> logout();
    Q_INVOKABLE void _chooseLanguage(const QString& code) { chooseLanguage(code); }
    Q_INVOKABLE void _clearLocalCache() { clearLocalCache(); }
    Q_INVOKABLE void _logout() { logout(); }
    // Writes the account's data to the file at `path`.
    QCoro::Task<> exportData(QString path);
    // Reads the file at `path` and, when it is one to import, shows what it holds; a file that is
    // not is refused with a notice saying why.
    QCoro::Task<> readImport(QString path);
    // Imports the file shown, adding to what is here or replacing it.
    QCoro::Task<> applyImport(bool replace);
    // The file dialogs' choices, as local files.
    Q_INVOKABLE void _exportData(const QUrl& file);
    Q_INVOKABLE void _readImport(const QUrl& file);
    Q_INVOKABLE void _applyImport(bool replace) { applyImport(replace); }
    Q_INVOKABLE void _cancelImport();
    // Shows the `index`th of `_hidden` again (a missing one is removed from the list).
    QCoro::Task<> showAgain(int index);
    Q_INVOKABLE void _showAgain(int index) { showAgain(index); }
    // Takes the `index`th of `_gone` out of its list.
    QCoro::Task<> removeGone(int index);
    Q_INVOKABLE void _removeGone(int index) { removeGone(index); }
    QCoro::Task<> readHidden();
    // The diagnostics page, over this one.
    Q_INVOKABLE void _openDiagnostics(const SessionValue& session);

signals:
    void navigatorChanged();
    void switchesChanged();
    void noticeChanged();
    void busyChanged();
    void sessionChanged();
    void hiddenChanged();
    void importPreviewChanged();
    // The chosen language is stored: the shell takes it as its own.
    void languageChosen(const QString& code);
    // A choice has been settled, stored or not: the drop-down shows the shell's language again.
    void languageChoiceSettled();

private:
    void setBusy(bool on);
    void setDataAction(const QString& action);
    void setImport(std::optional<UserData> data);
    UserDataTransfer transfer() const;
    void showNotice(const QString& text);
    OwnListStore* ownListStore() const { return m_ownLists ? m_ownLists : &OwnListStore::shared(); }

    QPointer<Navigator> m_navigator;
    PreferenceStore* m_preferences = nullptr;
    HistoryStore* m_history = nullptr;      // none: the run's
    GuideKeeper* m_guide = nullptr;         // none: the run's
    OwnListStore* m_ownLists = nullptr;     // none: the run's
    RecordingStore* m_recordings = nullptr; // none: the run's
    SessionValue m_session;
    QVariantList m_hidden;
    // As listed: the kind of a category ("live", "movie", "series"), empty for a channel.
    QList<std::pair<QString, OwnEntry>> m_hiddenEntries;
    QVariantList m_gone;
    // As listed: the group's name, or none for a favourite; the entry's id.
    QList<std::pair<std::optional<QString>, QString>> m_goneEntries;
    CredentialStore m_credentials;
    QPointer<ZelvoSettings> m_settings;
    QString m_notice;
    QTimer m_noticeTimer;
    bool m_busy = false;
    QString m_dataAction;
    std::optional<UserData> m_import; // read, waiting for add or replace
    QVariantMap m_importPreview;
};
