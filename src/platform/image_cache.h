#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

// Every image the program shows from the network (posters, channel logos) goes through one disk
// cache in the application's cache folder, so a second visit shows them without the network.
class ImageCache : public QQmlNetworkAccessManagerFactory {
public:
    // Gives `engine` its network access through the cache; the cache outlives every engine.
    static void install(QQmlEngine& engine);
    // The cache's folder.
    static QString directory();
    // Empties the cache; false when something of it could not be removed.
    static bool clear();

    QNetworkAccessManager* create(QObject* parent) override;
};
