// A program that is killed while it writes its playback history: writes entry after entry to
// the given database until it is stopped. Entry n is "movie:<n mod 50>" at n seconds, titled n.
#include "history_store.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    HistoryStore store(QString::fromLocal8Bit(argv[1]), 40);
    for (int n = 1;; ++n) {
        HistoryEntry entry{QStringLiteral("walker@tv"),
                           QStringLiteral("movie:%1").arg(n % 50),
                           QString::number(n),
                           double(n),
                           100000.0,
                           {},
                           false,
                           {}};
        QCoro::waitFor(store.save(entry));
        if (n == 20) {
            std::puts("writing"); // the test kills from here on
            std::fflush(stdout);
        }
    }
}
