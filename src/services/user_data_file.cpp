/*
 * Turns a user's lists, history, reminders, scheduled recordings and chosen settings into one JSON
 * file and back, and carries them between that file and the stores. For an export, collect gathers
 * a UserData from the stores and save writes it out. For an import, load reads and parse checks
 * the whole file before any store is touched; apply then drops what has passed, combines the rest
 * with what is here and writes the stores in a fixed order. When one write fails, the stores
 * written before it get back what was read at the start.
 */
#include "user_data_file.h"

#include "preference_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
namespace json = boost::json;
using Reason = UserDataRefused::Reason;

namespace {

// What of the preferences travels, by name (each kept as "zelvo." + name): the settings page's
// switches, its choices of subtitle language, live buffer and recording margins, and the label
// language. Nothing else, by design: not the user name, any password or the vault's entry, the
// parental PIN's hash and its wrong tries (a file is no way around the PIN), the recordings
// folder (a folder of the machine it was chosen on), the channel watched last (a trace of use,
// not a choice) nor the favourites kept before the own lists (the lists carry them).
enum class SettingKind { onOff, code, minutes };
// The kind decides how the value is kept in the preferences (a bool for onOff, a text for the
// others) and which check wellFormed makes. Export, parsing and import all walk settingSpecs, so a
// new setting of a known kind needs only its line there and a larger array size.
struct SettingSpec {
    QString name;
    SettingKind kind;
};
// "lastChannel" is an onOff value here: wellFormed accepts only a bool for it, so no channel can
// travel under that name.
const std::array<SettingSpec, 11> settingSpecs = {{
    {u"autoplay"_s, SettingKind::onOff},
    {u"resume"_s, SettingKind::onOff},
    {u"hardware"_s, SettingKind::onOff},
    {u"subtitles"_s, SettingKind::onOff},
    {u"clock"_s, SettingKind::onOff},
    {u"lastChannel"_s, SettingKind::onOff},
    {u"language"_s, SettingKind::code},
    {u"subtitleLanguage"_s, SettingKind::code},
    {u"liveBuffer"_s, SettingKind::minutes},
    {u"recordEarly"_s, SettingKind::minutes},
    {u"recordLate"_s, SettingKind::minutes},
}};
// One day, the upper bound for each setting counted in minutes.
constexpr int mostMinutes = 24 * 60;

QString storedKey(const QString& name) {
    return u"zelvo."_s + name;
}

bool isCode(const QString& text) {
    static const QRegularExpression code(u"^[A-Za-z0-9_-]{1,32}$"_s);
    return code.match(text).hasMatch();
}

// Accepts only the form QString::number would write, so that one number has one text: "0", "15"
// and "1440" pass; "015" and "+15" fail the comparison at the end, "1441" the range, and "" the
// conversion.
bool isMinutes(const QString& text) {
    bool number = false;
    const int minutes = text.toInt(&number);
    return number && minutes >= 0 && minutes <= mostMinutes && QString::number(minutes) == text;
}

// A value of the kind's form; one that no setting of the kind could hold is none.
std::optional<UserSetting> wellFormed(SettingKind kind, const UserSetting& value) {
    // True when exactly one side is about a bool, that is, when kind and value do not fit. The
    // std::get<QString> calls below rely on it: for code and minutes a bool has been turned away
    // here.
    if ((kind == SettingKind::onOff) != std::holds_alternative<bool>(value))
        return std::nullopt;
    if (kind == SettingKind::code && !isCode(std::get<QString>(value)))
        return std::nullopt;
    if (kind == SettingKind::minutes && !isMinutes(std::get<QString>(value)))
        return std::nullopt;
    return value;
}

// What is stored under each name, whatever its form: what an import puts back when it fails.
QMap<QString, UserSetting> storedSettings(const PreferenceStore& prefs) {
    QMap<QString, UserSetting> stored;
    // A setting never stored gets no entry, so that apply can tell an unset switch from one set to
    // off.
    for (const SettingSpec& spec : settingSpecs) {
        if (spec.kind == SettingKind::onOff) {
            if (const std::optional<bool> on = prefs.boolean(storedKey(spec.name)))
                stored.insert(spec.name, *on);
        } else if (const std::optional<QString> text = prefs.text(storedKey(spec.name))) {
            stored.insert(spec.name, *text);
        }
    }
    return stored;
}

// Written in UTC, so the file means the same moment in another time zone: 21:00 at two hours ahead
// of UTC becomes 19:00:00.000Z.
QString isoTime(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// The view owns nothing: `bytes` must stay alive and unchanged as long as the view is used. That
// is why callers keep the toUtf8() result in a variable, or use the view within the same
// expression.
json::string_view utf8View(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

json::string text(const QString& value) {
    const QByteArray bytes = value.toUtf8();
    return json::string(utf8View(bytes));
}

// JSON has no form for infinity or NaN, and Fields::amount refuses numbers that are not finite.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

// The own lists' JSON form as the file holds it; it nests a few levels only.
json::value fromQt(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return finiteOrZero(value.toDouble());
    case QJsonValue::String:
        return text(value.toString());
    case QJsonValue::Array: {
        json::array array;
        for (const QJsonValue& element : value.toArray())
            array.push_back(fromQt(element));
        return array;
    }
    case QJsonValue::Object: {
        json::object object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it) {
            const QByteArray key = it.key().toUtf8();
            object[utf8View(key)] = fromQt(it.value());
        }
        return object;
    }
    // Null and undefined both become JSON null.
    default:
        return nullptr;
    }
}

QString qtText(const json::string& value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Bounded by the parser's depth limit.
QJsonValue toQt(const json::value& value) {
    switch (value.kind()) {
    case json::kind::bool_:
        return value.get_bool();
    case json::kind::int64:
        // Whole numbers go on as doubles, which hold them exactly up to 2^53; larger ones may be
        // rounded.
        return double(value.get_int64());
    case json::kind::uint64:
        return double(value.get_uint64());
    case json::kind::double_:
        return value.get_double();
    case json::kind::string:
        return qtText(value.get_string());
    case json::kind::array: {
        QJsonArray array;
        for (const json::value& element : value.get_array())
            array.append(toQt(element));
        return array;
    }
    case json::kind::object: {
        QJsonObject object;
        for (const auto& member : value.get_object())
            object.insert(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())),
                          toQt(member.value()));
        return object;
    }
    // Leaves the switch for the return below it. There is no default, so a compiler can warn of a
    // kind not handled.
    case json::kind::null:
        break;
    }
    return QJsonValue::Null;
}

const QString nothingChanged = u"Nothing was changed."_s;

[[noreturn]] void refuse(Reason reason) {
    switch (reason) {
    case Reason::unreadable:
        throw UserDataRefused(reason, u"The file could not be read. "_s + nothingChanged);
    case Reason::tooLarge:
        throw UserDataRefused(reason,
                              u"This file is too large to be ZELVO data (over %1 MB). "_s.arg(
                                  UserDataFile::maxBytes / (1024 * 1024)) +
                                  nothingChanged);
    case Reason::damaged:
        throw UserDataRefused(reason, u"This file is damaged: it cannot be read as ZELVO data. "_s +
                                          nothingChanged);
    case Reason::foreign:
        throw UserDataRefused(reason, u"This is not a ZELVO data file: it was made by another "
                                      u"program. "_s +
                                          nothingChanged);
    case Reason::newer:
        throw UserDataRefused(reason, u"This file was made by a newer version of ZELVO IPTV "
                                      u"Player: update the program to import it. "_s +
                                          nothingChanged);
    }
    // Reached only by a value that is none of the enumerators; a [[noreturn]] function must not
    // run to its end.
    throw UserDataRefused(reason, nothingChanged);
}

[[noreturn]] void damaged() {
    refuse(Reason::damaged);
}

// The members of a file's object, each checked for its kind; anything else is a damaged file.
class Fields {
public:
    // Keeps a pointer into `value` and copies nothing, so the parsed document must outlive this
    // object. In parse it does, as `value` lives to the end of the function.
    explicit Fields(const json::value& value) {
        if (!value.is_object())
            damaged();
        m_object = &value.get_object();
    }
    // `required` concerns only a missing key. A key that is there with something other than a
    // string is damage even for an optional member.
    QString text(json::string_view key, bool required = true) const {
        const json::value* value = m_object->if_contains(key);
        if (!value) {
            if (required)
                damaged();
            return {};
        }
        if (!value->is_string())
            damaged();
        return qtText(value->get_string());
    }
    // A whole, finite number at or above zero.
    double amount(json::string_view key) const {
        const json::value* value = m_object->if_contains(key);
        if (!value || !value->is_number())
            damaged();
        // Integers and fractions alike become a double: 90 and 90.5 pass, -1 does not.
        const double number = value->to_number<double>();
        if (!std::isfinite(number) || number < 0)
            damaged();
        return number;
    }
    // A missing key is already refused by text, and an empty or malformed time by the check for
    // validity.
    QDateTime time(json::string_view key) const {
        const QDateTime at = QDateTime::fromString(text(key), Qt::ISODateWithMs);
        if (!at.isValid())
            damaged();
        return at;
    }
    // An array; none is an empty one.
    const json::array& list(json::string_view key) const {
        // The result is a reference, so the empty list has to be an object that outlives the call.
        static const json::array none;
        const json::value* value = m_object->if_contains(key);
        if (!value)
            return none;
        if (!value->is_array())
            damaged();
        return value->get_array();
    }
    // Null when the key is missing. The kind is not checked, which is left to the caller.
    const json::value* find(json::string_view key) const { return m_object->if_contains(key); }

private:
    const json::object* m_object = nullptr;
};

// Id and account are left out: an entry from a file has neither, and comparing them would let each
// import add the same reminders again.
bool sameReminder(const Reminder& a, const Reminder& b) {
    return a.channelId == b.channelId && a.channel == b.channel && a.title == b.title &&
           a.start == b.start;
}

// The end counts as well, so the same programme planned once to 21:00 and once to 21:10 is two
// recordings.
bool sameRecording(const RecordingEntry& a, const RecordingEntry& b) {
    return a.channelId == b.channelId && a.channel == b.channel && a.title == b.title &&
           a.start == b.start && a.end == b.end;
}

// `list` with those of `more` it does not hold yet, in their order.
template <typename T, typename Same>
QList<T> joined(QList<T> list, const QList<T>& more, Same same) {
    // Compared with the growing list, so duplicates within `more` are dropped too: [A] with [B, A,
    // B] gives [A, B]. Duplicates already in `list` stay.
    for (const T& item : more)
        if (std::none_of(list.begin(), list.end(), [&](const T& kept) { return same(kept, item); }))
            list.append(item);
    return list;
}

// When both sides hold an item, the entry from here stays as it is, and the file's version of it
// is dropped.
QList<OwnEntry> joinedEntries(const QList<OwnEntry>& here, const QList<OwnEntry>& file) {
    return joined(here, file,
                  [](const OwnEntry& a, const OwnEntry& b) { return a.item.id == b.item.id; });
}

QHash<QString, QList<OwnEntry>> joinedPerKind(const QHash<QString, QList<OwnEntry>>& here,
                                              const QHash<QString, QList<OwnEntry>>& file) {
    QHash<QString, QList<OwnEntry>> lists = here;
    // value() gives an empty list for a kind that only the file has, so its entries are taken over
    // whole, less their duplicates.
    for (auto it = file.begin(); it != file.end(); ++it)
        lists[it.key()] = joinedEntries(lists.value(it.key()), it.value());
    return lists;
}

OwnLists joinedLists(const OwnLists& here, const OwnLists& file) {
    OwnLists lists = here;
    lists.favorites = joinedEntries(here.favorites, file.favorites);
    lists.hiddenChannels = joinedEntries(here.hiddenChannels, file.hiddenChannels);
    lists.hiddenCategories = joinedPerKind(here.hiddenCategories, file.hiddenCategories);
    lists.categoryOrder = joinedPerKind(here.categoryOrder, file.categoryOrder);
    for (const OwnGroup& group : file.groups) {
        // Groups are matched by name, so the file's "News" adds its channels to the "News" here.
        // The search is made anew for each group, both because append may move the groups in
        // memory and so that a name occurring twice in the file ends up in one group.
        auto same = std::find_if(lists.groups.begin(), lists.groups.end(),
                                 [&](const OwnGroup& kept) { return kept.name == group.name; });
        if (same == lists.groups.end())
            lists.groups.append(group);
        else
            same->channels = joinedEntries(same->channels, group.channels);
    }
    // A list sorted here keeps its sort; the file adds the sorts of the others.
    for (auto it = file.sorts.begin(); it != file.sorts.end(); ++it)
        if (!lists.sorts.contains(it.key()))
            lists.sorts.insert(it.key(), it.value());
    // Set on either side, it stays set; joining never clears it.
    lists.favoritesAdopted = here.favoritesAdopted || file.favoritesAdopted;
    return lists;
}

// Of each item the entry left last.
QList<HistoryEntry> latestPerItem(const QList<HistoryEntry>& entries) {
    QList<HistoryEntry> latest;
    // Item to its index in `latest`, so one pass is enough. An item keeps the place of its first
    // entry: A at 10:00, B, then A at 11:00 gives A at 11:00, B.
    QHash<QString, qsizetype> at;
    for (const HistoryEntry& entry : entries) {
        const auto found = at.constFind(entry.item);
        if (found == at.cend()) {
            at.insert(entry.item, latest.size());
            latest.append(entry);
        } else if (entry.watched > latest[*found].watched) {
            latest[*found] = entry;
        }
    }
    return latest;
}

// Whether `text` carries `password` as a stream address does: a whole path segment or query
// value, or a whole JSON text (a shorter password inside an id or a name is no sign of it).
bool carries(const QByteArray& text, const QString& password) {
    // Without this an empty password would be found at the first place looked at.
    if (password.isEmpty())
        return false;
    // What may stand just before and just after the password for it to count as a whole part. The
    // start and the end of the text count as well.
    static const QByteArray before = "/=\":";
    static const QByteArray after = "/&\"\\.?#";
    // Looked for as typed and percent-encoded, since an address may hold "p%40ss" for "p@ss".
    for (const QByteArray& form : {password.toUtf8(), QUrl::toPercentEncoding(password)}) {
        // Goes on after a hit inside a longer word. With "abc" in "/xabc/abc/7.ts", the hit at 2
        // follows an "x" and does not count; the one at 6 stands between two slashes and does.
        for (qsizetype at = text.indexOf(form); at >= 0; at = text.indexOf(form, at + 1)) {
            const qsizetype end = at + form.size();
            if ((at == 0 || before.contains(text[at - 1])) &&
                (end == text.size() || after.contains(text[end])))
                return true;
        }
    }
    return false;
}

QString nothingExported(const QString& why) {
    return u"Nothing was exported: "_s + why;
}

QString nothingImported(const QString& why) {
    return u"Nothing was imported: "_s + why;
}

} // namespace

// In the order of settingSpecs, built at the first call. apply goes through these names, so a
// preference outside the table is never compared or changed by an import.
const QStringList& userSettingNames() {
    static const QStringList names = [] {
        QStringList all;
        for (const SettingSpec& spec : settingSpecs)
            all.append(spec.name);
        return all;
    }();
    return names;
}

UserDataCounts countsOf(const UserData& data) {
    UserDataCounts counts;
    counts.favorites = int(data.lists.favorites.size());
    counts.groups = int(data.lists.groups.size());
    counts.hidden = int(data.lists.hiddenChannels.size());
    // Hidden channels and the hidden categories of each kind make one number: 3 channels and
    // categories of 2 and 1 give 6.
    for (const QList<OwnEntry>& hidden : data.lists.hiddenCategories)
        counts.hidden += int(hidden.size());
    counts.history = int(data.history.size());
    counts.reminders = int(data.reminders.size());
    counts.recordings = int(data.recordings.size());
    counts.settings = int(data.settings.size());
    return counts;
}

// Builds the document that parse reads, and the two must change together. Ids and accounts are not
// written: they belong to the store here, and the importing side gives its own.
QByteArray UserDataFile::write(const UserData& data, const QDateTime& exported) {
    json::array history;
    for (const HistoryEntry& entry : data.history) {
        json::object object{{"item", text(entry.item)},
                            {"title", text(entry.title)},
                            {"position", finiteOrZero(entry.position)},
                            {"duration", finiteOrZero(entry.duration)},
                            {"watched", text(isoTime(entry.watched))}};
        // Left out when empty, which is why parse reads it as optional.
        if (!entry.source.isEmpty())
            object["source"] = json::string(utf8View(entry.source));
        history.push_back(std::move(object));
    }
    json::array reminders;
    for (const Reminder& reminder : data.reminders)
        reminders.push_back(json::object{{"channelId", text(reminder.channelId)},
                                         {"channel", text(reminder.channel)},
                                         {"title", text(reminder.title)},
                                         {"start", text(isoTime(reminder.start))}});
    json::array recordings;
    for (const RecordingEntry& entry : data.recordings)
        recordings.push_back(json::object{{"channelId", text(entry.channelId)},
                                          {"channel", text(entry.channel)},
                                          {"title", text(entry.title)},
                                          {"start", text(isoTime(entry.start))},
                                          {"end", text(isoTime(entry.end))}});
    json::object settings;
    for (const SettingSpec& spec : settingSpecs) {
        const auto found = data.settings.constFind(spec.name);
        // A setting not in the data is left out of the file rather than written with a default, so
        // a joining import leaves it alone.
        if (found == data.settings.cend())
            continue;
        const QByteArray key = spec.name.toUtf8();
        // The stored form decides first, then the kind: a bool stays a bool, the minutes "15"
        // become the number 15, and a code stays a text.
        if (const bool* on = std::get_if<bool>(&*found))
            settings[utf8View(key)] = *on;
        else if (spec.kind == SettingKind::minutes)
            settings[utf8View(key)] = std::get<QString>(*found).toInt();
        else
            settings[utf8View(key)] = text(std::get<QString>(*found));
    }
    const json::object file{
        {"format", marker},
        {"version", version},
        {"exported", text(isoTime(exported))},
        {"lists", fromQt(data.lists.toJson())},
        {"history", std::move(history)},
        {"reminders", std::move(reminders)},
        {"recordings", std::move(recordings)},
        {"settings", std::move(settings)},
    };
    const std::string written = json::serialize(file);
    return QByteArray(written.data(), qsizetype(written.size()));
}

// Checks from the outside in, so that the user gets the most fitting reason: size, JSON, format,
// version, and only then the contents. One bad member refuses the whole file, so the caller never
// gets half of one.
UserData UserDataFile::parse(const QByteArray& bytes) {
    if (bytes.size() > maxBytes)
        refuse(Reason::tooLarge);
    json::parse_options options;
    options.max_depth = maxDepth;
    boost::system::error_code error;
    // With an error code the parser reports bad JSON there instead of throwing its own exception,
    // and it becomes our refusal.
    const json::value value = json::parse(utf8View(bytes), error, {}, options);
    if (error)
        damaged();
    // JSON of another program: no object, or none that names our format.
    if (!value.is_object())
        refuse(Reason::foreign);
    const json::value* format = value.get_object().if_contains("format");
    if (!format || !format->is_string() || format->get_string() != marker)
        refuse(Reason::foreign);
    const json::value* made = value.get_object().if_contains("version");
    if (!made || (!made->is_int64() && !made->is_uint64()))
        damaged();
    // The parser gives a uint64 only for a number too large for an int64, which is beyond our
    // version in any case. It has to be tested first, as get_int64 may be called only on an int64.
    // So 0 and -1 are damaged, and version + 1 is newer.
    if (made->is_uint64() || made->get_int64() > version)
        refuse(Reason::newer);
    if (made->get_int64() < 1)
        damaged();

    const Fields file(value);
    UserData data;
    // Without "lists" the lists stay as a new UserData has them.
    if (const json::value* lists = file.find("lists")) {
        if (!lists->is_object())
            damaged();
        try {
            // toObject would turn something other than an object into an empty one without a word,
            // hence the check before it. OwnListFailure becomes a refusal here, since callers of
            // parse expect only that type.
            data.lists = OwnLists::fromJson(toQt(*lists).toObject());
        } catch (const OwnListFailure&) {
            damaged();
        }
    }
    QList<HistoryEntry> history;
    for (const json::value& element : file.list("history")) {
        const Fields entry(element);
        HistoryEntry read;
        read.item = entry.text("item");
        if (read.item.isEmpty())
            damaged();
        read.title = entry.text("title");
        read.position = entry.amount("position");
        read.duration = entry.amount("duration");
        read.watched = entry.time("watched");
        read.source = entry.text("source", false).toUtf8();
        history.append(std::move(read));
    }
    // The file may hold an item more than once; from here on each has one entry.
    data.history = latestPerItem(history);
    for (const json::value& element : file.list("reminders")) {
        const Fields entry(element);
        // Id 0 and an empty account mean not yet stored; replaceSchedule fills in both when it
        // writes.
        Reminder read{0,
                      {},
                      entry.text("channelId"),
                      entry.text("channel"),
                      entry.text("title"),
                      entry.time("start")};
        if (read.channelId.isEmpty())
            damaged();
        // Joined one at a time, which drops a reminder the file lists twice.
        data.reminders = joined(data.reminders, {read}, sameReminder);
    }
    for (const json::value& element : file.list("recordings")) {
        const Fields entry(element);
        RecordingEntry read{.channelId = entry.text("channelId"),
                            .channel = entry.text("channel"),
                            .title = entry.text("title"),
                            .start = entry.time("start"),
                            .end = entry.time("end"),
                            .state = RecordingEntry::State::scheduled};
        // The end must come after the start; a recording of no length is refused too.
        if (read.channelId.isEmpty() || read.end <= read.start)
            damaged();
        data.recordings = joined(data.recordings, {read}, sameRecording);
    }
    if (const json::value* settings = file.find("settings")) {
        if (!settings->is_object())
            damaged();
        // A name not among ours is passed over: no other preference is ever written from a file.
        for (const SettingSpec& spec : settingSpecs) {
            // The bytes made by toUtf8() live to the end of this statement, long enough for the
            // lookup.
            const json::value* stored =
                settings->get_object().if_contains(utf8View(spec.name.toUtf8()));
            if (!stored)
                continue;
            // Stays empty when the JSON kind does not suit the setting, such as a number for a
            // code, a fraction like 15.5, or null. The check after the branches then refuses the
            // file.
            std::optional<UserSetting> setting;
            if (stored->is_bool())
                setting = wellFormed(spec.kind, stored->get_bool());
            else if (stored->is_string())
                setting = wellFormed(spec.kind, qtText(stored->get_string()));
            else if (stored->is_int64() && spec.kind == SettingKind::minutes)
                setting = wellFormed(spec.kind, QString::number(stored->get_int64()));
            if (!setting)
                damaged();
            // Minutes are numbers in the file and texts in the preferences.
            if (spec.kind == SettingKind::minutes && !stored->is_int64())
                damaged();
            // Kept in the form of the preferences: the number 15 is now the text "15", so apply
            // can compare it directly with what is stored.
            data.settings.insert(spec.name, *setting);
        }
    }
    return data;
}

QCoro::Task<> UserDataFile::save(QString path, UserData data, QDateTime exported) {
    // The data is moved into the job, and turning it into JSON happens on the worker thread as
    // well.
    QFuture<bool> saved = QtConcurrent::run([path, data = std::move(data), exported] {
        // QSaveFile writes beside the target and puts the result in its place only on commit, so a
        // failed export leaves a file already there as it was.
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(write(data, exported)) >= 0 &&
               file.commit();
    });
    if (!co_await saved)
        throw UserDataFailure(nothingExported(u"the file could not be written there."_s));
}

QCoro::Task<UserData> UserDataFile::load(QString path) {
    // The refusal, as a value: an exception does not cross the worker thread here.
    using Read = std::variant<UserData, UserDataRefused>;
    QFuture<Read> read = QtConcurrent::run([path]() -> Read {
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                refuse(Reason::unreadable);
            // Spares reading a file that is plainly too large. The size can change after this, so
            // parse checks the bytes really read: the one extra byte asked for below is what lets
            // it notice.
            if (file.size() > maxBytes)
                refuse(Reason::tooLarge);
            // Read to one byte beyond the bound: a file that grows meanwhile is still bounded.
            const QByteArray bytes = file.read(maxBytes + 1);
            if (file.error() != QFileDevice::NoError)
                refuse(Reason::unreadable);
            return parse(bytes);
        } catch (const UserDataRefused& refused) {
            return refused;
        }
    });
    Read result = co_await read;
    // Thrown again here, in the awaiting coroutine, with the reason the worker found.
    if (auto* refused = std::get_if<UserDataRefused>(&result))
        throw *refused;
    co_return std::get<UserData>(std::move(result));
}

// A reminder is passed once its start has come, a recording only once its end has. At 20:30 a
// programme from 20:00 to 21:00 loses its reminder but keeps its recording.
PassedCounts dropPassed(UserData& data, const QDateTime& now) {
    PassedCounts passed;
    passed.reminders = int(
        data.reminders.removeIf([&](const Reminder& reminder) { return reminder.start <= now; }));
    passed.recordings = int(
        data.recordings.removeIf([&](const RecordingEntry& entry) { return entry.end <= now; }));
    return passed;
}

// Computes what the stores should hold after the import and writes nothing. With replace it is the
// file's data, so a setting the file lacks is missing in the result and apply removes it.
// Otherwise nothing from here is lost except older history entries and settings that the file
// gives too.
UserData combined(const UserData& here, const UserData& file, ImportMode mode) {
    if (mode == ImportMode::replace) {
        UserData data = file;
        data.lists.favoritesAdopted = here.lists.favoritesAdopted || file.lists.favoritesAdopted;
        return data;
    }
    UserData data;
    data.lists = joinedLists(here.lists, file.lists);
    // What is here comes first, so at equal times latestPerItem keeps the entry from here.
    data.history = latestPerItem(here.history + file.history);
    data.reminders = joined(here.reminders, file.reminders, sameReminder);
    data.recordings = joined(here.recordings, file.recordings, sameRecording);
    data.settings = here.settings;
    // For settings the file wins, unlike for list entries: insert overwrites names present on both
    // sides. With language "en" here and "de" in the file the result is "de", while a setting only
    // here stays.
    data.settings.insert(file.settings);
    return data;
}

// Reads the stores one after another and gives up at the first that cannot be read, so an export
// never lacks a part without saying so. The password is used only to find it in stream addresses.
QCoro::Task<UserData> UserDataTransfer::collect(QString account, QString password) const {
    UserData data;
    try {
        data.lists = co_await m_stores.lists->read(account);
    } catch (const OwnListFailure&) {
        throw UserDataFailure(nothingExported(u"your lists could not be read."_s));
    }
    try {
        data.history = co_await m_stores.history->all(account);
    } catch (const HistoryFailure&) {
        throw UserDataFailure(nothingExported(u"the playback history could not be read."_s));
    }
    RecordingSchedule schedule;
    try {
        schedule = co_await m_stores.recordings->schedule(account);
    } catch (const RecordingStoreFailure&) {
        throw UserDataFailure(
            nothingExported(u"the reminders and scheduled recordings could not be read."_s));
    }
    for (HistoryEntry& entry : data.history) {
        entry.account.clear();
        // Only the address is dropped, so the entry keeps its title, position and time.
        if (carries(entry.source, password))
            entry.source.clear(); // the page finds it again by its id, as one never opened
    }
    for (Reminder& reminder : schedule.reminders) {
        reminder.id = 0;
        reminder.account.clear();
    }
    for (RecordingEntry& entry : schedule.recordings) {
        entry.id = 0;
        entry.account.clear();
    }
    data.reminders = std::move(schedule.reminders);
    data.recordings = std::move(schedule.recordings);
    const PreferenceStore* prefs = co_await PreferenceStore::obtain(m_stores.preferences);
    for (const auto& [name, value] : storedSettings(*prefs).asKeyValueRange()) {
        // Found for each name, because storedSettings takes its names from this same table; hence
        // no check against end().
        const auto spec = std::find_if(settingSpecs.begin(), settingSpecs.end(),
                                       [&](const SettingSpec& s) { return s.name == name; });
        // A damaged value reads as the default here: the file leaves it out as well.
        if (wellFormed(spec->kind, value))
            data.settings.insert(name, value);
    }
    co_return data;
}

// Reads what is here, works out the target, writes the four parts in turn and, if one fails, puts
// the earlier ones back. A return means that all four were written; a failure is thrown as
// UserDataFailure, whose text says whether things are as they were.
QCoro::Task<PassedCounts> UserDataTransfer::apply(QString account, UserData file, ImportMode mode,
                                                  QDateTime now) const {
    // All that is here, read first: a store that cannot be read is never written over, and a
    // write that fails is undone from this.
    UserData here;
    RecordingSchedule schedule;
    try {
        here.lists = co_await m_stores.lists->read(account);
        here.history = co_await m_stores.history->all(account);
        schedule = co_await m_stores.recordings->schedule(account);
    } catch (const std::runtime_error& failure) {
        // "Your lists could not be read." and its like
        QString why = QString::fromUtf8(failure.what());
        // The store's sentence goes on after a colon: "Your lists could not be read." becomes
        // "Nothing was imported: your lists could not be read."
        why[0] = why[0].toLower();
        throw UserDataFailure(nothingImported(why));
    }
    // Copied, not moved: `schedule` must stay whole for the undo below.
    here.reminders = schedule.reminders;
    here.recordings = schedule.recordings;
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_stores.preferences);
    here.settings = storedSettings(*prefs);

    // Only the file's entries are dropped, and before combining, so the counts returned tell of
    // the file alone and what is here stays even when its time has passed.
    const PassedCounts passed = dropPassed(file, now);
    const UserData target = combined(here, file, mode);
    QList<std::pair<QString, QVariant>> settings;
    for (const QString& name : userSettingNames()) {
        const std::optional<UserSetting> was =
            here.settings.contains(name) ? std::optional(here.settings[name]) : std::nullopt;
        const std::optional<UserSetting> wanted =
            target.settings.contains(name) ? std::optional(target.settings[name]) : std::nullopt;
        // Only differences are written. With "10" here and "15" in the file one pair is added;
        // with equal values, or none on either side, nothing is.
        if (was == wanted)
            continue;
        // An invalid QVariant stands for no value. This comes up only with replace, since joining
        // keeps each setting that is here.
        if (!wanted)
            settings.append({storedKey(name), QVariant()});
        else if (const bool* on = std::get_if<bool>(&*wanted))
            settings.append({storedKey(name), *on});
        else
            settings.append({storedKey(name), std::get<QString>(*wanted)});
    }

    // In this order; the settings last, as the one write that is not a database's transaction.
    const QStringList parts = {u"your lists"_s, u"the playback history"_s,
                               u"the reminders and scheduled recordings"_s, u"the settings"_s};
    // Made before the co_await: GCC 12 destroys a braced temporary inside one twice.
    RecordingSchedule planned{target.reminders, target.recordings};
    // Counts the finished writes and so is also the index in `parts` of the one that failed. If
    // the history fails, `written` is 1 and parts[1] names it. It must be raised right after each
    // write, and `parts` must keep the order of the writes.
    int written = 0;
    bool failed = false;
    // Takes the place of the whole stored lists, whatever they hold by then, because `target`
    // already contains what is to be kept of them.
    OwnListStore::Change putTarget = [lists = target.lists](OwnLists& stored) {
        stored = lists;
        return true;
    };
    try {
        co_await m_stores.lists->update(account, std::move(putTarget));
        ++written;
        co_await m_stores.history->replace(account, target.history);
        ++written;
        co_await m_stores.recordings->replaceSchedule(account, planned);
        ++written;
        co_await prefs->setAll(settings);
        ++written;
    } catch (const std::exception&) {
        // Only noted here: C++ does not allow co_await inside a catch handler, so the undo has to
        // wait until after it.
        failed = true;
    }
    if (!failed)
        co_return passed;

    // Each store written before the one that failed gets back what it held; the failed one
    // changed nothing.
    QStringList notRestored;
    // The undo goes backwards, and each step has its own try, so one that fails does not keep the
    // others from being put back. The limits follow from the count: more than 2 means the schedule
    // had been written, more than 1 the history, more than 0 the lists.
    if (written > 2) {
        try {
            // `schedule` still has the ids it was read with, and replaceSchedule keeps ids above
            // 0, so the entries come back as the same rows for code that remembers an id.
            co_await m_stores.recordings->replaceSchedule(account, schedule);
        } catch (const RecordingStoreFailure&) {
            notRestored.append(parts[2]);
        }
    }
    if (written > 1) {
        try {
            co_await m_stores.history->replace(account, here.history);
        } catch (const HistoryFailure&) {
            notRestored.append(parts[1]);
        }
    }
    if (written > 0) {
        // The same kind of change as putTarget, this time with the lists read at the start.
        OwnListStore::Change putBack = [lists = here.lists](OwnLists& stored) {
            stored = lists;
            return true;
        };
        try {
            co_await m_stores.lists->update(account, std::move(putBack));
        } catch (const OwnListFailure&) {
            notRestored.append(parts[0]);
        }
    }
    // `written` is at most 3 here, since a count of 4 means that no write failed, so the index
    // stays within the four parts.
    const QString why = parts[written] + u" could not be written"_s;
    if (notRestored.isEmpty())
        throw UserDataFailure(nothingImported(why + u"; everything is as it was."_s));
    // Names the part that failed and then those left changed, latest write first, for example:
    // "The import stopped midway: the settings could not be written, and the playback history and
    // your lists could not be put back as they were."
    throw UserDataFailure((u"The import stopped midway: "_s + why + u", and "_s +
                           notRestored.join(u" and "_s) +
                           u" could not be put back as they were."_s));
}
