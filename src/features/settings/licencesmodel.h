#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The licence page's list: every entry of the licence registry, in registration order, as
// {label, text}. Read when the page opens.
class LicencesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit LicencesModel(QObject* parent = nullptr);

    QVariantList entries() const { return m_entries; }
    QString versionText() const;

private:
    QVariantList m_entries;
};
