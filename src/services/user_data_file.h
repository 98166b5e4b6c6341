#pragma once

#include "failures.h"
#include "history_store.h"
#include "own_list_store.h"
#include "recording_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

class PreferenceStore;

// A preference as the file carries it: a switch, or a text as the preference store keeps it
// (a language code, a number of minutes).
using UserSetting = std::variant<bool, QString>;

// One account's own data, as exported and imported: nothing in it says whose it is, and no
// secret is part of it.
struct UserData {
    OwnLists lists;
    QList<HistoryEntry> history;      // `account` empty
    QList<Reminder> reminders;        // `id` and `account` empty
    QList<RecordingEntry> recordings; // the scheduled ones; `id` and `account` empty
    // By the stored name without "zelvo." (see `userSettingNames`).
    QMap<QString, UserSetting> settings;
};

// How many of each kind a file holds, as the import asks about it.
struct UserDataCounts {
    int favorites = 0;
    int groups = 0;
    int hidden = 0; // channels and categories
    int history = 0;
    int reminders = 0;
    int recordings = 0;
    int settings = 0;
};
UserDataCounts countsOf(const UserData& data);

// The preferences that travel in the file.
const QStringList& userSettingNames();

// Why a file is not taken; its text says so to the user and that nothing changed.
class UserDataRefused : public ZelvoFailure {
public:
    enum class Reason { unreadable, tooLarge, damaged, foreign, newer };
    UserDataRefused(Reason reason, QString text) : ZelvoFailure(std::move(text)), reason(reason) {}
    Reason reason;
};

// A store that could not be read or written, or a file that could not be written; the text is
// the user's.
class UserDataFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};

// The file: UTF-8 JSON, an object whose "format" is `marker` and whose "version" is at most
// `version`.
namespace UserDataFile {

inline constexpr char marker[] = "zelvo-user-data";
inline constexpr int version = 1;
// Far beyond what one account makes (5,000 history entries are some 5 MB with their records),
// and small enough to read whole.
inline constexpr qint64 maxBytes = 64 * 1024 * 1024;
// The format nests six levels; a deeper file is no file of ours.
inline constexpr std::size_t maxDepth = 32;

QByteArray write(const UserData& data, const QDateTime& exported);
// The whole file checked before anything is handed back. Throws UserDataRefused.
UserData parse(const QByteArray& bytes);

// Off the UI thread. Written to a temporary file and renamed, so a failed write leaves no half
// file. Throws UserDataFailure.
QCoro::Task<> save(QString path, UserData data, QDateTime exported);
// Throws UserDataRefused.
QCoro::Task<UserData> load(QString path);

} // namespace UserDataFile

enum class ImportMode { add, replace };

// The reminders and scheduled recordings of `data` whose time has passed at `now` (a reminder's
// start, a recording's end: one on now is still recorded from then on) are taken out; how many
// of each.
struct PassedCounts {
    int reminders = 0;
    int recordings = 0;
};
PassedCounts dropPassed(UserData& data, const QDateTime& now);

// What the account holds after importing `file` over `here`. Adding: the lists are joined by
// item id, what is here first and in its order; of an item in both histories the one left later
// stays; a reminder or a recording already here is not added again; the file's settings win.
// Replacing: the file's data alone, but a list of favourites once taken in from the old
// preferences is never taken in again.
UserData combined(const UserData& here, const UserData& file, ImportMode mode);

// Reads and writes an account's data in the stores it lives in; an import is put in whole or not
// at all.
class UserDataTransfer {
public:
    struct Stores {
        OwnListStore* lists;
        HistoryStore* history;
        RecordingStore* recordings;
        PreferenceStore* preferences; // null: the run's
    };
    explicit UserDataTransfer(Stores stores) : m_stores(stores) {}

    // The account's data. `password` is the signed-in one: a provider record kept with the
    // history that carries it (a stream address) is left out. Throws UserDataFailure.
    QCoro::Task<UserData> collect(QString account, QString password) const;
    // Imports `file` (already parsed) into the account: what is there is read first and kept;
    // when one store cannot be written, those written before get back what they held. Gives how
    // many reminders and recordings were left out as passed. Throws UserDataFailure.
    QCoro::Task<PassedCounts> apply(QString account, UserData file, ImportMode mode,
                                    QDateTime now) const;

private:
    Stores m_stores;
};
