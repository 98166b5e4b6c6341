#pragma once

#include "provider_record.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

// One provider record as pages hand it to one another (a series to its details page): a QML
// value type, cheap to copy, that shares one record of its own.
class RecordValue {
    Q_GADGET
    QML_VALUE_TYPE(providerRecord)
public:
    RecordValue() = default;
    explicit RecordValue(const ProviderRecord& record)
        : m_record(std::make_shared<const ProviderRecord>(ownedCopy(record))) {}

    bool isValid() const { return bool(m_record); }
    // The empty record for an invalid value.
    const ProviderRecord& record() const {
        static const ProviderRecord empty;
        return m_record ? *m_record : empty;
    }

    bool operator==(const RecordValue& other) const { return m_record == other.m_record; }

private:
    std::shared_ptr<const ProviderRecord> m_record;
};
