#include "fake_provider.h"
#include "live_tv_screen.h"
#include "shell_screen.h"
#include "window_harness.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

constexpr int categoryCount = 12;

// Names as a reseller's panel writes them: prefixes, several scripts, decorations.
QString channelName(int i) {
    static const char16_t* const first[] = {u"Balkan", u"Adria",  u"Sport", u"News",
                                            u"Кино",   u"Ελλάδα", u"Arena", u"BALKAN A",
                                            u"Dečji",  u"Музыка", u"Nova",  u"Al Jazeera"};
    static const char16_t* const second[] = {u"Action", u"Drama", u"Live", u"HD", u"ᴴᴰ", u"Plus"};
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf16(first[i % 12]), QString::fromUtf16(second[(i / 12) % 6]))
        .arg(i);
}

int categoryOf(int i) {
    return i % categoryCount + 1;
}

QByteArray channelsJson(int count, int onlyCategory = 0) {
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        if (onlyCategory && categoryOf(i) != onlyCategory)
            continue;
        if (json.size() > 1)
            json += ',';
        QString name = channelName(i);
        json += QStringLiteral(R"({"num":%1,"name":"%2","stream_type":"live","stream_id":%1,)"
                               R"("stream_icon":"","epg_channel_id":null,"category_id":"%3",)"
                               R"("tv_archive":%4})")
                    .arg(i)
                    .arg(name)
                    .arg(categoryOf(i))
                    .arg(i % 3 == 0 ? 1 : 0)
                    .toUtf8();
    }
    return json + "]";
}

FakeProvider::Reply json(QByteArray body, std::chrono::milliseconds delay = {}) {
    FakeProvider::Reply r;
    r.body = std::move(body);
    r.delay = delay;
    return r;
}

} // namespace

// The live page in the real window with a real-size channel list, worked as a fast user works it:
// keys typed while lists are replaced, modes switched without waiting, hearts and rows clicked
// while the list under them changes. It checks what is shown, not how fast.
class TestLiveStress : public QObject, WindowHarness {
    Q_OBJECT
    std::unique_ptr<FakeProvider> provider;
    QStringList names; // every channel's name, by stream id

    QQuickItem* channelList() { return item(QStringLiteral("channelList")); }

    // One key, then whatever the window does before a person's next key: its events and one
    // polish of the views, which asks the models for the rows now in view.
    void key(QChar c) {
        QTest::keyClick(window, c.unicode());
        settle();
    }
    void key(Qt::Key k) {
        QTest::keyClick(window, k);
        settle();
    }
    void settle() {
        QCoreApplication::processEvents();
        if (QQuickTest::qIsPolishScheduled(window))
            QVERIFY(QQuickTest::qWaitForPolish(window));
    }
    void type(const QString& text) {
        for (const QChar c : text)
            key(c);
    }
    // The n-th row in view, as the view has placed it: asked of the view, since among the list's
    // children a row still being made for the cache buffer may stand at the top unplaced.
    QQuickItem* visibleRow(int n) {
        QQuickItem* list = channelList();
        const qreal top = list->property("contentY").toReal();
        qreal y = top;
        QQuickItem* row = nullptr;
        for (int i = 0; i <= n; ++i) {
            row = nullptr;
            QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, row),
                                      Q_ARG(qreal, 1.0), Q_ARG(qreal, y));
            if (!row || !row->isVisible() || row->y() >= top + list->height())
                return nullptr;
            y = row->y() + row->height();
        }
        return row;
    }

    // Every row in view shows a channel of the current list that matches the query, and the
    // list holds exactly the channels it should.
    void checkShownRows(const QList<int>& listIds) {
        const QString query = live()->channelQuery().toLower();
        int expected = 0;
        for (const int id : listIds)
            expected += names[id].toLower().contains(query);
        QCOMPARE(live()->channelModel()->rowCount(), expected);
        QTRY_COMPARE(channelList()->property("count").toInt(), expected);
        QVERIFY(QQuickTest::qWaitForPolish(window));
        int shown = 0;
        while (QQuickItem* row = visibleRow(shown)) {
            const QString name = row->property("name").toString();
            QVERIFY2(name.toLower().contains(query),
                     qPrintable(name + QStringLiteral(" / ") + query));
            const int index = row->property("index").toInt();
            QVERIFY(index >= 0 && index < expected);
            const QModelIndex modelIndex = live()->channelModel()->index(index);
            QCOMPARE(live()->channelModel()->data(modelIndex, Qt::UserRole).toString(), name);
            ++shown;
        }
        QCOMPARE(shown > 0, expected > 0);
    }
    QList<int> idsWhere(const std::function<bool(int)>& keep) const {
        QList<int> ids;
        for (int i = 0; i < names.size(); ++i)
            if (keep(i))
                ids << i;
        return ids;
    }
    QList<int> favoriteIds() {
        return idsWhere([this](int i) {
            return live()->favoriteKeys().contains(QStringLiteral("live:%1").arg(i));
        });
    }
    void waitForList() {
        QTRY_VERIFY_WITH_TIMEOUT(!live()->loading(), 60000);
        settle();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZELVO"),
                         QStringLiteral("ZELVO IPTV Player"));
        stored.clear();
        stored.sync();
        // A row asked for at the wrong moment shows up as a QML warning first.
        failOnWarnings();
    }

    void fastUser_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("12k channels") << 12000;
        QTest::newRow("100k channels") << 100000;
    }
    void fastUser() {
        QFETCH(int, count);
        names.clear();
        for (int i = 0; i < count; ++i)
            names << channelName(i);

        provider = std::make_unique<FakeProvider>();
        provider->on("", json(R"({"user_info":{"auth":1,"username":"demo"}})"));
        QByteArray categories = "[";
        for (int c = 1; c <= categoryCount; ++c)
            categories += QStringLiteral(R"(%1{"category_id":"%2","category_name":"Group %2"})")
                              .arg(c > 1 ? QStringLiteral(",") : QString())
                              .arg(c)
                              .toUtf8();
        provider->on("get_live_categories", json(categories + "]"));
        provider->on("get_live_streams", json(channelsJson(count)));
        // A category answer comes late, so that lists are replaced while the user types.
        for (int c = 1; c <= 3; ++c)
            provider->on("get_live_streams?category_id=" + QByteArray::number(c),
                         json(channelsJson(count, c), std::chrono::milliseconds(150 * c)));
        provider->on("get_short_epg", json(R"({"epg_listings":[]})"));

        STEP(start());
        STEP(signIn(provider->baseUrl(), QStringLiteral("demo"), QStringLiteral("demo")));
        waitForList();

        QAbstractItemModelTester channelTester(
            live()->channelModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester categoryTester(
            live()->categoryModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<int> everyId = idsWhere([](int) { return true; });
        checkShownRows(everyId);

        // One key at a time, then the whole query taken back.
        click(item(QStringLiteral("channelSearch")));
        for (const QChar c : QStringLiteral("balkan a")) {
            key(c);
            checkShownRows(everyId);
        }
        for (int i = 0; i < 8; ++i)
            key(Qt::Key_Backspace);
        checkShownRows(everyId);

        // A category is chosen and the next query typed while its list is on its way.
        click(item(QStringLiteral("category0")));
        settle();
        click(item(QStringLiteral("channelSearch")));
        type(QStringLiteral("sport"));
        waitForList();
        checkShownRows(idsWhere([](int i) { return categoryOf(i) == 1; }));

        // Modes switched faster than their lists arrive.
        click(item(QStringLiteral("category1")));
        settle();
        click(item(QStringLiteral("allChannels")));
        settle();
        click(item(QStringLiteral("favorites")));
        settle();
        click(item(QStringLiteral("category2")));
        settle();
        click(item(QStringLiteral("allChannels")));
        waitForList();
        checkShownRows(everyId);

        // Hearts toggled while the search narrows the list, and rows clicked as it changes.
        for (int n = 0; n < 4; ++n) {
            QQuickItem* row = visibleRow(n);
            QVERIFY(row);
            click(findItem(row, QStringLiteral("heart")));
            settle();
        }
        QTRY_COMPARE(live()->favoriteCount(), 4);

        // Rows clicked as the search replaces the list, a category chosen right after a click
        // and typed into while its list is on its way (the list is hidden meanwhile).
        click(item(QStringLiteral("channelSearch")));
        for (int i = 0; i < 5; ++i) {
            key(Qt::Key_Backspace);
            click(visibleRow(i % 3));
            click(item(QStringLiteral("channelSearch")));
        }
        click(item(QStringLiteral("category2")));
        click(item(QStringLiteral("channelSearch")));
        type(QStringLiteral("1"));
        waitForList();
        checkShownRows(idsWhere([](int i) { return categoryOf(i) == 3; }));
        click(visibleRow(0));
        click(item(QStringLiteral("allChannels")));
        click(item(QStringLiteral("channelSearch")));
        type(QStringLiteral("2"));
        waitForList();
        click(visibleRow(2));
        click(item(QStringLiteral("channelSearch")));
        type(QStringLiteral("3"));
        click(visibleRow(1));
        checkShownRows(everyId);

        // The favourites hold exactly the channels whose hearts were set.
        click(item(QStringLiteral("channelSearch")));
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Backspace);
        click(item(QStringLiteral("favorites")));
        settle();
        QCOMPARE(favoriteIds().size(), 4);
        checkShownRows(favoriteIds());
        click(findItem(visibleRow(0), QStringLiteral("heart")));
        QTRY_COMPARE(live()->favoriteCount(), 3);
        settle();
        checkShownRows(favoriteIds());

        stop();
        provider.reset();
    }
};

QTEST_MAIN(TestLiveStress)
#include "tst_live_stress.moc"
