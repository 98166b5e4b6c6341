// Another running copy of the program, as far as favourites go: toggles one key in the given
// preference file and exits.
#include "favorite_store.h"
#include "preference_store.h"

#include <QCoreApplication>

#include <QCoro/QCoroTask>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    PreferenceStore prefs(QString::fromLocal8Bit(argv[1]));
    QCoro::waitFor(FavoriteStore(&prefs).toggle(QString::fromLocal8Bit(argv[2])));
    return 0;
}
