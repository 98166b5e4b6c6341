#pragma once

#include "xtream_api.h"

#include <QtQml/qqml.h>

// The provider client as QML knows it: the shell makes one and hands it to its pages.
struct XtreamApiType {
    Q_GADGET
    QML_FOREIGN(XtreamApi)
    QML_NAMED_ELEMENT(XtreamApi)
    QML_UNCREATABLE("the shell makes the client")
};
