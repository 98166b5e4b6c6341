#ifndef ZELVO_BENCH_GUIDE_H
#define ZELVO_BENCH_GUIDE_H

#include "await.h"
#include "guide_keeper.h"
#include "guide_maker.h"

#include <QStringList>

// `name`'s number among the arguments, `fallback` without one.
inline int option(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// A guide of `channelCount` channels ("ch<n>.demo") × `days` days of hour-long programmes from
// `from`, written straight into the store: what the ingest would leave there.
inline void writeGuide(GuideStore& store, int channelCount, int days, qint64 from) {
    GuideWriter writer(store.pendingPath());
    const qint64 length = 3600;
    for (int c = 0; c < channelCount; ++c)
        for (qint64 s = 0; s < days * 86400 / length; ++s) {
            const qint64 start = from + s * length;
            const GuideProgramme programme{
                QStringLiteral("ch%1.demo").arg(c), start, start + length,
                GuideMaker::title(c, (start % 86400) / length), QStringLiteral("Opis emisije")};
            if (!writer.add(programme))
                qFatal("the guide could not be written");
        }
    if (!writer.commit())
        qFatal("the guide could not be committed");
    await(store.install());
}

#endif
