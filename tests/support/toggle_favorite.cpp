// Another running copy of the program, as far as favourites go: toggles one channel id among an
// account's favourites in the given lists file and exits.
#include "own_list_store.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    OwnListStore store(QString::fromLocal8Bit(argv[1]));
    const QString id = QString::fromLocal8Bit(argv[3]);
    OwnListStore::Change toggle = [id](OwnLists& lists) {
        if (lists.favorites.removeIf([&](const OwnEntry& e) { return e.item.id == id; }) == 0)
            lists.favorites.append({{id, {}, QStringLiteral("Channel ") + id}, false});
        return true;
    };
    try {
        QCoro::waitFor(store.update(QString::fromLocal8Bit(argv[2]), toggle));
    } catch (const OwnListFailure&) {
        return 1;
    }
    return 0;
}
