// One start of the program in small: the playback engine loads on a worker thread (as it does
// once the sign-in page is on screen) while the secret store makes its first calls on the UI
// thread (a remembered sign-in being read, or a quick sign-in saving it). Exits 0 when both
// are done; a crash or an abort is the fault the test looks for.
#include "await.h"
#include "crypto_setup.h"
#include "media_layer.h"
#include "secret_store.h"

#include <QCoreApplication>
#include <QThread>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    initialiseMediaLayer();
    // The program closed while a secret-store call runs (a keyring prompt left open) and the
    // engine's load waits for it: the process ends all the same.
    if (application.arguments().contains(u"--end-during-a-call")) {
        await(CryptoSetup::secretCallBegins());
        prepareMediaEngineInBackground();
        QThread::msleep(300); // the worker is waiting by now (nothing shows when it is)
        return 0;
    }
    prepareMediaEngineInBackground();
    SecretStore secrets;
    try {
        await(secrets.write(QStringLiteral("zelvo.race"), QStringLiteral("race-7q")));
        if (await(secrets.read(QStringLiteral("zelvo.race"))) != u"race-7q")
            return 2;
        await(secrets.remove(QStringLiteral("zelvo.race")));
    } catch (...) {
        return 3;
    }
    prepareMediaEngine(); // waits for the worker's load
    return 0;
}
