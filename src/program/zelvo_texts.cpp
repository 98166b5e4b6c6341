/*
 * Gives QML the labels from zelvoText() and turns zelvoLanguages() into a list of maps with code
 * and name, in the same order.
 */
#include "zelvo_texts.h"

#include "app_settings.h"

QString ZelvoTexts::text(const QString& language, const QString& key) const {
    return zelvoText(language, key);
}

QVariantList ZelvoTexts::languages() const {
    QVariantList list;
    for (const auto& l : zelvoLanguages())
        list.append(
            QVariantMap{{QStringLiteral("code"), l.code}, {QStringLiteral("name"), l.name}});
    return list;
}
